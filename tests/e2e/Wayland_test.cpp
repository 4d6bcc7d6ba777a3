// Kelvo started natively on a Wayland session (Qt's Wayland platform), the
// stand-in game under Wine on XWayland, as most players run them today. What
// Kelvo types reaches the game exactly while the game has the compositor's
// focus; a typed string is held back, with a debug-log line, while another
// native window has it; and nothing at all leaves Kelvo while its own window
// is in front.
#include "WaylandDesktop.h"

#include "automation/sndkey32.h"
#include "platform/linux/LinuxClock.h"
#include "platform/linux/X11Keyboard.h"

// Before Xlib, whose None and Bool macros break GoogleTest's headers.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <thread>

namespace kelvo::test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

// The program in a folder of its own with the key helper beside it, on Qt's
// Wayland platform, following the game's chat log. Its settings have a hunt
// profile "Marker", whose choice ("my plan is Marker") writes the profile to
// the debug log whatever window is in front: a sign that the program has
// read every line before it.
class TNativeKelvo {
public:
  explicit TNativeKelvo(TWaylandDesktop& Desktop) : FDir(Desktop.Scratch("kelvo")) {
    fs::create_directories(FDir);
    fs::copy_file(KELVO_GUI_EXE, FDir + "/kelvo");
    fs::copy_file(KELVO_KEYHELPER_EXE, FDir + "/kelvo-keyhelper.exe");
    WriteFile(FDir + "/kelvo.ini", "[Wine]\nCommand=" + std::string(KELVO_WINE) + "\nPrefix=" +
                                       TWineDesktop::Prefix() + "\n[Hunt_Marker]\nHunt=goblin\n");
    std::vector<std::string> Env = TWineDesktop::WineEnv();
    const std::vector<std::string> Session = Desktop.SessionEnv();
    Env.insert(Env.end(), Session.begin(), Session.end());
    // No desktop session: no secret store of the user's, no session bus.
    Env.push_back("DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent");
    Env.push_back("QT_QPA_PLATFORM=wayland");
    FProcess = std::make_unique<TProcess>(
        std::vector<std::string>{FDir + "/kelvo", "--follow", "--print-log", Desktop.ChatLog()},
        Env, FDir, FDir + "/output.txt");
  }
  ~TNativeKelvo() { FProcess->Stop(); }

  std::string Output() const { return ReadFile(FDir + "/output.txt"); }
  size_t Count(const std::string& Text) const {
    const std::string Out = Output();
    size_t N = 0;
    for (size_t P = Out.find(Text); P != std::string::npos; P = Out.find(Text, P + 1))
      ++N;
    return N;
  }
  bool WaitForLog(const std::string& Text, size_t Times, std::chrono::milliseconds Timeout) {
    return WaitUntil([&] { return Count(Text) >= Times; }, Timeout);
  }
  pid_t Pid() const { return FProcess->Pid(); }

private:
  std::string FDir;
  std::unique_ptr<TProcess> FProcess;
};

// The characters that reached the game as WM_CHAR from its Nth key record on.
std::string CharsSince(const std::vector<std::string>& Keys, size_t From) {
  std::string Out;
  for (size_t I = From; I < Keys.size(); ++I) {
    unsigned Ch = 0;
    if (std::sscanf(Keys[I].c_str(), "game WM_CHAR 0x%x", &Ch) == 1)
      Out += static_cast<char>(Ch);
  }
  return Out;
}

std::string Say(const std::string& Text) {
  return "@@You say, \"" + Text + "\"";
}

class Wayland : public ::testing::Test {
protected:
  // The game, then the program, whose window appears in front; then the
  // game in front, and the player asks through the game's chat until the
  // program, following the log by now, answers.
  void SetUp() override {
    if (const std::string Why = WhyNoWaylandDesktop(); !Why.empty())
      GTEST_SKIP() << Why;
    Desktop = std::make_unique<TWaylandDesktop>(TGameFiles{""});
    Kelvo = std::make_unique<TNativeKelvo>(*Desktop);
    ASSERT_TRUE(WaitUntil([&] { return Desktop->FocusPid(Kelvo->Pid()); }, 60s)) << Kelvo->Output();
    // The player turns to the game once the program is up. Turned to it
    // within moments of the window's first showing, the program answered
    // nothing (twice for over a minute) in 3 of about 45 starts, although Qt
    // had been told that its window was no longer active; cause not known.
    ASSERT_TRUE(Kelvo->WaitForLog("Style Profile: Default", 1, 30s)) << Kelvo->Output();
    std::this_thread::sleep_for(1s);
    ASSERT_TRUE(Desktop->FocusGame());
    PlayerDisplay = std::make_unique<TX11Display>(Desktop->XDisplayName());
    PlayerKeys = std::make_unique<TX11Keyboard>(*PlayerDisplay);
    const bool Answered = WaitUntil(
        [&] {
          Type("[esc]'attackstate[cr]");
          return WaitUntil([&] { return Desktop->Input() == "Attackstate 0 style 0"; }, 3s);
        },
        60s);
    ASSERT_TRUE(Answered) << Diagnosis() << "\nfocused: " << Desktop->FocusedPid()
                          << ", XWayland's active window " << Desktop->ActiveWindow();
    Type("[esc]");
  }
  void TearDown() override {
    Kelvo.reset();
    PlayerKeys.reset();
    PlayerDisplay.reset();
    Desktop.reset();
  }
  // Keys as the player types them, through XTest into XWayland's focus.
  void Type(const std::string& Keys) {
    SendKeyString(*PlayerKeys, Clock, Keys, false);
    std::this_thread::sleep_for(200ms);
  }
  // Waits until the game's chat input holds Text, then a little longer for
  // anything doubled or late; false when it never did.
  bool WaitForInput(const std::string& Text) {
    const bool Got = WaitUntil([&] { return Desktop->Input() == Text; }, 20s);
    std::this_thread::sleep_for(500ms);
    return Got;
  }
  std::string Diagnosis() const {
    return "in the chat input: " + Desktop->Input() + "\n" + Kelvo->Output() +
           ::testing::PrintToString(Desktop->Events());
  }

  std::unique_ptr<TWaylandDesktop> Desktop;
  std::unique_ptr<TNativeKelvo> Kelvo;
  TLinuxClock Clock;
  std::unique_ptr<TX11Display> PlayerDisplay;
  std::unique_ptr<TX11Keyboard> PlayerKeys;
};

// A quickbar digit once, and a string that needs Shift, digits and
// punctuation, each key exactly once and in order.
TEST_F(Wayland, WithTheGameInFrontTheDigitAndTypedStringsArriveExactly) {
  const size_t Mark = Desktop->Keys().size();
  Desktop->AppendChat(Say("sendkeys 5"));
  ASSERT_TRUE(Desktop->WaitForEvent("slot 5")) << Diagnosis();
  Desktop->AppendChat(Say("sendkeys [esc]'Typed on Wayland: 42 Keys, Mixed Case."));
  EXPECT_TRUE(WaitForInput("Typed on Wayland: 42 Keys, Mixed Case.")) << Diagnosis();
  EXPECT_EQ(CharsSince(Desktop->Keys(), Mark), "5\x1b'Typed on Wayland: 42 Keys, Mixed Case.")
      << Diagnosis();
}

// Another program in front, a native Wayland one (a terminal) or one
// through XWayland: a typed string would go nowhere or into that program, so
// it is not sent, and the debug log says so once however many are held; the
// quickbar digit still reaches the game behind it. Nothing is typed into the
// other program. Back in the game, the next string arrives alone. The choice
// of the Marker profile shows that Kelvo has read every line before it.
TEST_F(Wayland, WithAnotherProgramInFrontTypedStringsAreHeldAndTheDigitArrives) {
  struct TCase {
    std::string Front;
    char Digit;
  } const Cases[] = {{"a native window", '5'}, {"an XWayland window", '6'}};
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Front);
    if (C.Digit == '5') {
      const pid_t Terminal = Desktop->ShowNativeWindow("A terminal");
      ASSERT_TRUE(Desktop->FocusPid(Terminal));
    } else {
      ASSERT_TRUE(Desktop->ShowXWindowInFront("An X program"));
    }
    const size_t Mark = Desktop->Keys().size();
    const size_t Held = Kelvo->Count("not in front");
    const size_t Read = Kelvo->Count("Style Profile: Marker");
    Desktop->AppendChat(Say("sendkeys [esc]'Not for " + C.Front));
    Desktop->AppendChat(Say(std::string("sendkeys ") + C.Digit));
    Desktop->AppendChat(Say("sendkeys [esc]'Still not for " + C.Front));
    Desktop->AppendChat(Say("my plan is Marker"));
    ASSERT_TRUE(Kelvo->WaitForLog("Style Profile: Marker", Read + 1, 20s)) << Diagnosis();
    EXPECT_TRUE(Desktop->WaitForEvent(std::string("slot ") + C.Digit)) << Diagnosis();
    EXPECT_EQ(Kelvo->Count("not in front"), Held + 1) << Kelvo->Output();

    ASSERT_TRUE(Desktop->FocusGame());
    Desktop->AppendChat(Say("sendkeys [esc]'Back from " + C.Front));
    EXPECT_TRUE(WaitForInput("Back from " + C.Front)) << Diagnosis();
    EXPECT_EQ(CharsSince(Desktop->Keys(), Mark), C.Digit + ("\x1b'Back from " + C.Front))
        << Diagnosis();
    Type("[esc]"); // the player closes the chat input again
  }
  EXPECT_EQ(Desktop->XKeyPresses(), 0) << "typed into the XWayland window";
  for (const std::string& Event : Desktop->NativeKeys())
    EXPECT_THAT(Event, Not(HasSubstr("key"))) << "typed into the native window";
}

// Kelvo's own window in front: the player is working in it, so neither a
// typed string nor the quickbar digit goes out. The choice of the Marker
// profile shows that Kelvo has read both before the game comes to the front.
TEST_F(Wayland, WithKelvoInFrontNothingIsSentTheDigitIncluded) {
  ASSERT_TRUE(Desktop->FocusPid(Kelvo->Pid()));
  const size_t Mark = Desktop->Keys().size();
  const size_t Read = Kelvo->Count("Style Profile: Marker");

  Desktop->AppendChat(Say("sendkeys 5"));
  Desktop->AppendChat(Say("sendkeys [esc]'Kelvo was in front"));
  Desktop->AppendChat(Say("my plan is Marker"));
  ASSERT_TRUE(Kelvo->WaitForLog("Style Profile: Marker", Read + 1, 20s)) << Diagnosis();
  EXPECT_EQ(Desktop->FocusedPid(), Kelvo->Pid());

  ASSERT_TRUE(Desktop->FocusGame());
  Desktop->AppendChat(Say("sendkeys 7"));
  ASSERT_TRUE(Desktop->WaitForEvent("slot 7")) << Diagnosis();
  std::this_thread::sleep_for(500ms);
  EXPECT_EQ(CharsSince(Desktop->Keys(), Mark), "7") << Diagnosis();
}

} // namespace
} // namespace kelvo::test
