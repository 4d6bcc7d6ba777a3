// The program itself, following the stand-in game's chat log under Wine
// while the game is in front, as a player would run it: chat commands, the
// hunt assist, the tradeskill progression and the restart after a lost
// connection, each against the game's own answers.
#include "WineDesktop.h"

#include "automation/sndkey32.h"
#include "platform/linux/LinuxClock.h"
#include "platform/linux/X11Keyboard.h"

// Before Xlib, whose None and Bool macros break GoogleTest's headers.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <filesystem>
#include <thread>

namespace kelvo::test {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// The program in a folder of its own, with its settings file and the key
// helper beside it, following the game's chat log.
class TKelvo {
public:
  TKelvo(TWineDesktop& Desktop, const std::string& Ini) : FDir(Desktop.Scratch("kelvo")) {
    fs::create_directories(FDir);
    fs::copy_file(KELVO_GUI_EXE, FDir + "/kelvo");
    fs::copy_file(KELVO_KEYHELPER_EXE, FDir + "/kelvo-keyhelper.exe");
    WriteFile(FDir + "/kelvo.ini", "[Wine]\nCommand=" + std::string(KELVO_WINE) +
                                       "\nPrefix=" + TWineDesktop::Prefix() + "\n" + Ini);
    std::vector<std::string> Env = TWineDesktop::WineEnv();
    // No desktop session: no secret store of the user's, no session bus.
    Env.push_back("DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent");
    Env.push_back("QT_QPA_PLATFORM=xcb");
    FProcess = std::make_unique<TProcess>(
        std::vector<std::string>{FDir + "/kelvo", "--follow", "--print-log", Desktop.ChatLog()},
        Env, FDir, FDir + "/output.txt");
  }
  ~TKelvo() { FProcess->Stop(); }

  std::string Output() const { return ReadFile(FDir + "/output.txt"); }
  size_t Count(const std::string& Text) const {
    const std::string Out = Output();
    size_t N = 0;
    for (size_t P = Out.find(Text); P != std::string::npos; P = Out.find(Text, P + 1))
      ++N;
    return N;
  }
  bool WaitForLog(const std::string& Text, std::chrono::milliseconds Timeout, size_t Times = 1) {
    return WaitUntil([&] { return Count(Text) >= Times; }, Timeout);
  }
  pid_t Pid() const { return FProcess->Pid(); }

private:
  std::string FDir;
  std::unique_ptr<TProcess> FProcess;
};

// The program's window: the client whose _NET_WM_PID is its process.
unsigned long WindowOf(_XDisplay* D, pid_t Pid) {
  const Atom ClientList = XInternAtom(D, "_NET_CLIENT_LIST", False);
  const Atom WmPid = XInternAtom(D, "_NET_WM_PID", False);
  Atom Type = None;
  int Format = 0;
  unsigned long N = 0, After = 0;
  unsigned char* Data = nullptr;
  unsigned long Found = 0;
  if (XGetWindowProperty(D, DefaultRootWindow(D), ClientList, 0, 1024, False, XA_WINDOW, &Type,
                         &Format, &N, &After, &Data) != Success)
    return 0;
  const auto* Windows = reinterpret_cast<const unsigned long*>(Data);
  for (unsigned long I = 0; I < N && !Found; ++I) {
    unsigned char* P = nullptr;
    unsigned long PN = 0;
    if (XGetWindowProperty(D, Windows[I], WmPid, 0, 1, False, XA_CARDINAL, &Type, &Format, &PN,
                           &After, &P) == Success &&
        PN == 1 && static_cast<pid_t>(*reinterpret_cast<const unsigned long*>(P)) == Pid)
      Found = Windows[I];
    if (P)
      XFree(P);
  }
  if (Data)
    XFree(Data);
  return Found;
}

// Lines of the chat log for which the parser raised no event, through
// kelvo-stats --trace; lines the parser consumes silently do not count.
std::vector<std::string> UnrecognisedLines(TWineDesktop& Desktop) {
  const std::string Trace = Desktop.Scratch("trace.txt");
  TProcess Stats({KELVO_STATS_EXE, "--trace", Desktop.ChatLog()}, {}, Desktop.GameDir(), Trace);
  if (Stats.Wait(30s) != 0)
    return {"kelvo-stats failed: " + ReadFile(Trace)};
  std::vector<bool> Seen;
  for (const std::string& L : FileLines(Trace)) {
    const size_t N = std::stoul(L.substr(0, L.find('\t')));
    Seen.resize(std::max(Seen.size(), N + 1));
    Seen[N] = true;
  }
  std::vector<std::string> Out;
  const std::vector<std::string> Lines = FileLines(Desktop.ChatLog());
  for (size_t I = 0; I < Lines.size(); ++I)
    if ((I + 1 >= Seen.size() || !Seen[I + 1]) && Lines[I].find("] You cast a ") != 10)
      Out.push_back(Lines[I]);
  return Out;
}

class Automation : public ::testing::Test {
protected:
  // Starts the game with GameIni and the program with KelvoIni, waits for the
  // program's window, then puts the game in front as the player would.
  // A skip here skips the test's body too (a skip inside Start would not).
  void SetUp() override {
    if (const std::string Why = WhyNoWineDesktop(); !Why.empty())
      GTEST_SKIP() << Why;
    if (std::string(KELVO_GUI_EXE).empty())
      GTEST_SKIP() << "the desktop program is not built (KELVO_BUILD_GUI is off)";
  }
  void Start(const std::string& GameIni, const std::string& KelvoIni) {
    Desktop = std::make_unique<TWineDesktop>(TGameFiles{GameIni});
    Kelvo = std::make_unique<TKelvo>(*Desktop, KelvoIni);
    ASSERT_TRUE(WaitUntil([&] { return WindowOf(Desktop->Display(), Kelvo->Pid()) != 0; }, 30s))
        << Kelvo->Output();
    ASSERT_TRUE(Desktop->Activate(Desktop->GameWindow()));
    // The program reads what the log holds before it follows it, and types
    // nothing for lines read then: ask until it answers. Its window may
    // still take the focus it was given when it appeared.
    const bool Answered = WaitUntil(
        [&] {
          if (Desktop->ActiveWindow() != Desktop->GameWindow())
            Desktop->Activate(Desktop->GameWindow());
          Type("[esc]'attackstate[cr]");
          return WaitUntil([&] { return Desktop->Input().starts_with("Attackstate"); }, 3s);
        },
        40s);
    ASSERT_TRUE(Answered) << Kelvo->Output();
    Type("[esc]");
  }
  // The stand-in's events from the Nth (0-based) "started" on.
  std::vector<std::string> EventsOfRun(int Run) const {
    std::vector<std::string> Out;
    int Seen = -1;
    for (const std::string& E : Desktop->Events()) {
      Seen += E == "started";
      if (Seen == Run)
        Out.push_back(E);
    }
    return Out;
  }
  size_t CountEvents(const std::string& Prefix) const {
    const std::vector<std::string> E = Desktop->Events();
    return static_cast<size_t>(std::count_if(
        E.begin(), E.end(), [&](const std::string& L) { return L.starts_with(Prefix); }));
  }
  // Keys as the player types them, into the window in front.
  void Type(const std::string& Keys) {
    SendKeyString(PlayerKeys, Clock, Keys, false);
    std::this_thread::sleep_for(200ms);
  }

  std::unique_ptr<TWineDesktop> Desktop;
  std::unique_ptr<TKelvo> Kelvo;
  TLinuxClock Clock;
  TX11Display Display;
  TX11Keyboard PlayerKeys{Display};
};

TEST_F(Automation, ChatCommandsLeaveTheirRepliesInTheChatInput) {
  ASSERT_NO_FATAL_FAILURE(Start("", "[Hunt_Fast]\nHunt=goblin\n"));
  struct TCase {
    std::string Said, Reply;
  } const Cases[] = {
      {"hunting *", "Autohunt set to [*]"},
      {"xp", "Experience earned: 0"},
      {"my plan is Fast", "StyleProfile set to [Fast]"},
      {"attackstate", "Attackstate 0 style 0"},
      {"hunt", "Attackstate 1 style 0"}, // no reply of its own: asked after
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Said);
    // Escape closes the chat input that still holds the previous reply.
    Type("[esc]'" + C.Said + "[cr]");
    if (C.Said == "hunt")
      Type("[esc]'attackstate[cr]");
    EXPECT_TRUE(WaitUntil([&] { return Desktop->Input() == C.Reply; }, 20s))
        << "in the chat input: " << Desktop->Input() << "\n"
        << Kelvo->Output() << ::testing::PrintToString(Desktop->Events());
  }
  // A single digit goes to the game as a quickbar key, once: the other 5
  // that reaches the game is the one typed into the chat input.
  Type("[esc]'sendkeys 5[cr]");
  ASSERT_TRUE(Desktop->WaitForEvent("slot 5"));
  std::this_thread::sleep_for(300ms);
  const std::vector<std::string> Keys = Desktop->Keys();
  EXPECT_EQ(std::count_if(Keys.begin(), Keys.end(),
                          [](const std::string& K) { return K.starts_with("game WM_CHAR 0x35"); }),
            2);
  EXPECT_EQ(CountEvents("slot 5"), 1u);
}

// Clicks the left button at X, Y of Window's client area, as the player does.
void ClickAt(_XDisplay* D, unsigned long Window, int X, int Y) {
  int RootX = 0, RootY = 0;
  ::Window Child = 0;
  XTranslateCoordinates(D, Window, DefaultRootWindow(D), X, Y, &RootX, &RootY, &Child);
  XTestFakeMotionEvent(D, -1, RootX, RootY, CurrentTime);
  XTestFakeButtonEvent(D, 1, True, CurrentTime);
  XTestFakeButtonEvent(D, 1, False, CurrentTime);
  XFlush(D);
}

// The Map page's Button1 clicked in the program's own window: the game in
// the background gets its digit once, and the program stays in front.
TEST_F(Automation, Button1TypesItsDigitOnceIntoTheGameBehindTheProgram) {
  ASSERT_NO_FATAL_FAILURE(Start("", ""));
  _XDisplay* D = Desktop->Display();
  const unsigned long Window = WindowOf(D, Kelvo->Pid());
  ASSERT_TRUE(Desktop->Activate(Window));
  // The window opens at its design size: the toolbar's Map button, then
  // Button1 on the Map page (positions as in docs/screenshots/map.png).
  ClickAt(D, Window, 118, 14);
  std::this_thread::sleep_for(500ms);
  const size_t Before = CountEvents("slot 8");
  ClickAt(D, Window, 188, 53);
  ASSERT_TRUE(WaitUntil([&] { return CountEvents("slot 8") > Before; }, 20s))
      << Kelvo->Output() << ::testing::PrintToString(Desktop->Events());
  std::this_thread::sleep_for(500ms);
  EXPECT_EQ(CountEvents("slot 8"), Before + 1);
  EXPECT_EQ(Desktop->ActiveWindow(), Window);
}

// Three whole fights from one examined target on: pull, styles, the kill,
// the loot picked up, the rest and the next search, all from the game's log.
TEST_F(Automation, TheHuntAssistPlaysThreeWholeFights) {
  ASSERT_NO_FATAL_FAILURE(Start("Key1=pull\nKey2=style Backstab\nSwingMs=500\n"
                                "EnemyAttackMs=700\nEnemyHealth=70\nEnemyDamage=2\n",
                                "[HuntAssist]\nProfile=Short\n"
                                "[Hunt_Short]\nHunt=*\nPull=1\nStyleDefault1=2\n"
                                "EnterCombat=[f6]\nMinDamageForRest=0\n"));
  Type("[f8]n"); // the player picks the first target
  ASSERT_TRUE(WaitUntil([&] { return CountEvents("killed ") >= 3; }, 150s))
      << ::testing::PrintToString(Desktop->Events()) << Kelvo->Output();
  ASSERT_TRUE(WaitUntil([&] { return CountEvents("get ") >= 4; }, 10s));

  std::vector<std::string> Fights;
  for (const std::string& E : Desktop->Events())
    if (E.starts_with("killed ") || E.starts_with("get ") || E == "sit" || E == "pull")
      Fights.push_back(E);
  Fights.resize(std::min<size_t>(Fights.size(), 12));
  // The goblin drops two items, the others one; the rest comes after the
  // kill, while the loot is picked up.
  EXPECT_THAT(Fights, ElementsAre("pull", "killed goblin", "sit", "get Rusty Dagger",
                                  "get Bronze Key", "pull", "killed grey wolf", "sit",
                                  "get Wolf Pelt", "pull", "killed forest giant", "sit"));
  EXPECT_GE(CountEvents("performed Backstab"), 1u);
  EXPECT_GE(Kelvo->Count("Combat over, "), 3u);
  EXPECT_GE(CountEvents("quickbar 1"), 3u) << "the combat page before each pull";
  EXPECT_THAT(UnrecognisedLines(*Desktop), ::testing::IsEmpty());
}

// The progression presses the crafting key after each result until the
// target quality, and again after a failure; the player starts the first.
TEST_F(Automation, TheTradeskillProgressionRunsToItsTargetQuality) {
  ASSERT_NO_FATAL_FAILURE(Start("Key9=craft Bronze Sword\nCraftMs=300\nQualities=96,0,98,100,97\n",
                                "[HuntAssist]\nTradeskillProgression=9\n"
                                "TradeskillTargetQuality=100\n"));
  Type("9");
  ASSERT_TRUE(Desktop->WaitForEvent("craft Bronze Sword 100", 30s))
      << ::testing::PrintToString(Desktop->Events()) << Kelvo->Output();
  std::this_thread::sleep_for(1500ms); // a further key would have started a craft
  std::vector<std::string> Crafts;
  for (const std::string& E : Desktop->Events())
    if (E.starts_with("craft"))
      Crafts.push_back(E);
  EXPECT_THAT(Crafts, ElementsAre("crafting Bronze Sword", "craft Bronze Sword 96",
                                  "crafting Bronze Sword", "craft failed Bronze Sword",
                                  "crafting Bronze Sword", "craft Bronze Sword 98",
                                  "crafting Bronze Sword", "craft Bronze Sword 100"));
  EXPECT_THAT(UnrecognisedLines(*Desktop), ::testing::IsEmpty());
}

// A lost connection while hunting: Escape dismisses the game's message, the
// game is started again through Wine after the (shortened) delay, taken
// through its screens with the login keys in order, and the hunt assist
// rests.
TEST_F(Automation, ALostConnectionIsFollowedByARelaunchAndALogin) {
  ASSERT_NO_FATAL_FAILURE(Start("LinkDeadAfterMs=20000\n",
                                "[Hunt_Default]\nHunt=nobody here\n"
                                "[Relaunch]\nDelaySeconds=1\nStartPauseMs=3000\n"
                                "EnterWorldMs=1500\n"));
  // Time enough for a slow machine to start the program before the game
  // loses its connection. The game started again reads this: its login
  // screens and dialogs.
  WriteFile(Desktop->GameDir() + "/camelot.ini", "Login=1\nConduct=1\n");
  Type("[esc]'hunt[cr]");
  ASSERT_FALSE(Desktop->HasEvent("link dead")) << "the program started too slowly";
  ASSERT_TRUE(Desktop->WaitForEvent("link dead", 30s));
  ASSERT_TRUE(Desktop->WaitForEvent("quit", 20s)) << Kelvo->Output();
  EXPECT_EQ(Desktop->Game().Wait(10s), 0) << "the first game ends by itself on Escape";
  ASSERT_TRUE(Kelvo->WaitForLog("Relaunch: done, the hunt assist rests", 90s))
      << Kelvo->Output() << ::testing::PrintToString(Desktop->Events());

  EXPECT_EQ(Kelvo->Count("We went LD!  Restart scheduled for "), 1u);
  EXPECT_THAT(EventsOfRun(1), ElementsAre("started", "splash 1", "splash 2", "password marmoset",
                                          "conduct closed", "eula closed", "world", "sit"))
      << Kelvo->Output() << ::testing::PrintToString(Desktop->Keys());
  // The hunt assist has taken over, resting (state 7).
  Type("[esc]'attackstate[cr]");
  EXPECT_TRUE(WaitUntil([&] { return Desktop->Input() == "Attackstate 7 style 0"; }, 20s))
      << "in the chat input: " << Desktop->Input();
  EXPECT_THAT(UnrecognisedLines(*Desktop), ::testing::IsEmpty());
}

} // namespace
} // namespace kelvo::test
