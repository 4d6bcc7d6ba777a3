/*
 * Drives the engine through timer ticks on a fake platform to check what follows a lost
 * connection: the chat log line is read, Escape is typed, a restart time is set, and a later tick
 * past that time starts the game and types its way in. A test appends lines to a real log file in
 * a temporary folder, moves the clocks with TickAfter and then compares the keys, process starts
 * and logged text. Waits inside a tick only advance the fake clock, so the whole relaunch runs
 * within one call. Wrappers around the fake clock and window system let a test write to the log
 * during a wait and script the window titles seen.
 */
#include "automation/LauncherFiles.h"
#include "automation/MainHandlers.h"
#include "automation/RecordingView.h"
#include "automation/TypedText.h"
#include "common/DateTime.h"
#include "common/IniFile.h"
#include "platform/fake/FakePlatform.h"

#include "TestUtil.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <clocale>
#include <deque>
#include <functional>

namespace kelvo {
namespace {

using test::AppendFile;
using test::TTempDir;
using test::WriteFile;
using ::testing::AllOf;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

// Set as both the game's window and the foreground window, so by handle the game is in front in
// every test; only the scripted titles say otherwise.
constexpr TWindowHandle Game = 9;

// The fake clock, with a hook that runs after each pause (the game writing
// to its log meanwhile).
class TPausingClock final : public TClock {
public:
  // Keeps a reference only, so the wrapped clock has to outlive this one.
  explicit TPausingClock(TFakeClock& Clock) : FClock(Clock) {}
  std::function<void(uint32_t Ms)> OnSleep;
  uint32_t GetTickCount() override { return FClock.GetTickCount(); }
  double Now() override { return FClock.Now(); }
  // The time moves first, so a hook that writes to the log acts at the end of the pause. It gets
  // the length of the pause, by which a test can pick out one wait among several.
  void Sleep(uint32_t Ms) override {
    FClock.Sleep(Ms);
    if (OnSleep)
      OnSleep(Ms);
  }

private:
  TFakeClock& FClock;
};

// The fake window system, with the foreground window's titles scripted: each
// read takes the next.
class TTitledWindows final : public TWindowSystem {
public:
  explicit TTitledWindows(TFakeWindowSystem& Windows) : FWindows(Windows) {}
  // Used up from the front, one per read, so the order has to match the order in which the
  // relaunch looks at the window.
  std::deque<std::string> Titles;
  int TitleReads = 0;
  bool Available() override { return FWindows.Available(); }
  TWindowHandle ForegroundWindow() override { return FWindows.ForegroundWindow(); }
  TWindowHandle FindWindowByClass(const std::string& C) override {
    return FWindows.FindWindowByClass(C);
  }
  void SendKeyMessage(TWindowHandle W, uint32_t Msg, uint32_t WParam, uint32_t LParam) override {
    FWindows.SendKeyMessage(W, Msg, WParam, LParam);
  }
  bool ReadyToType(std::string& Why) override { return FWindows.ReadyToType(Why); }
  // The handle is ignored. With no titles left the game's own title is given, so a test that
  // scripts none still gets its password typed. These reads count in TitleReads too.
  std::string WindowTitle(TWindowHandle) override {
    ++TitleReads;
    if (Titles.empty())
      return "Dark Age of Camelot";
    std::string T = Titles.front();
    Titles.pop_front();
    return T;
  }

private:
  TFakeWindowSystem& FWindows;
};

// Builds the whole engine with the hunt active and a log already being followed, so a test needs
// only Append and TickAfter.
struct TRelaunchFixture {
  // LogName: where the game's log lies, under the test's folder.
  explicit TRelaunchFixture(const std::string& LogName = "chat.log") : LogFile(Dir / LogName) {
    F.Windows.GameWindow = F.Windows.Foreground = Game;
    F.Clock.Tick = 1'000'000;
    // The wall clock starts at 14:03:07, the time stamped on the first lost connection line, so
    // the expected restart times can be worked out from it.
    F.Clock.NowValue = EncodeDate(2026, 12, 13) + EncodeTime(14, 3, 7, 0);
    // Each trace of sent keys is also kept with its time within the tick. The prefix "SendKeys: "
    // has 10 characters, so substr(10) leaves the keys: a space typed after 5 seconds becomes
    // "5000", the separating space and the space itself, "5000  ".
    H.KeySender.OnTrace = [this](const std::string& T) {
      if (T.starts_with("SendKeys: "))
        Sent.push_back(std::to_string(F.Clock.Tick - Start) + " " + T.substr(10));
      Traces.push_back(T);
    };
    // Written before following begins, and following reads only what is added later. This opening
    // line is therefore not taken as a new session, which would set the attack state to 0.
    WriteFile(LogFile, "*** Chat Log Opened: Sun Dec 13 13:00:00 2026\r\n");
    H.FollowLog(LogFile);
    // Any test of a restart needs this: with the state at 0 a lost connection is ignored.
    H.HuntAssist.AttackState = 5;
  }
  void Append(const std::string& Line) { AppendFile(LogFile, Line + "\r\n"); }
  // A tick after Seconds more on the clocks.
  void TickAfter(double Seconds) {
    F.Clock.NowValue += Seconds / SecsPerDay;
    F.Clock.Tick += static_cast<uint32_t>(Seconds * 1000);
    Start = F.Clock.Tick;
    H.CheckTimerTick();
  }
  // Empties the view's record, so each call gives only what was logged since the last one. Calls
  // other than logging are dropped.
  std::vector<std::string> Logged() {
    std::vector<std::string> Out;
    for (const std::string& C : View.Take())
      if (C.starts_with("Log "))
        Out.push_back(C.substr(4));
    return Out;
  }

  // The order of these members matters, as they are built from top to bottom: the folder before
  // the log path in it, the fakes before their wrappers, and all of them before the handlers that
  // hold them.
  TTempDir Dir;
  const std::string LogFile;
  TFakePlatform F;
  TPausingClock Clock{F.Clock};
  TTitledWindows Windows{F.Windows};
  test::TRecordingView View;
  TMainHandlers H{{Clock, F.Keyboard, Windows, F.Random, F.Sound, F.Processes, F.Http},
                  View.Views()};
  uint32_t Start = 0;
  std::vector<std::string> Sent; // "<ms since the tick began> <keys>"
  std::vector<std::string> Traces;
};

TEST(Relaunch, ALostConnectionTypesEscapesAndSchedulesTheRestartFiveMinutesOn) {
  TRelaunchFixture R;
  R.View.Take();
  R.Append("[14:03:07]  Hit ESCAPE to exit.");
  R.TickAfter(0);
  EXPECT_EQ(test::TypedText(R.F.Keys), "[esc][esc][esc]");
  EXPECT_THAT(R.Logged(), ElementsAre("We went LD!  Restart scheduled for 14:08:07"));
  // Times are in days, so 1e-9 allows for about 0.09 ms of rounding.
  EXPECT_NEAR(R.H.Relaunch.RestartAt, EncodeDate(2026, 12, 13) + EncodeTime(14, 8, 7, 0), 1e-9);

  // Not yet at the scheduled second itself; a second line moves it on.
  R.TickAfter(299.5);
  EXPECT_THAT(R.F.Processes.Calls, IsEmpty());
  R.Append("[14:08:06]  Hit ESCAPE to exit.");
  R.TickAfter(0);
  EXPECT_THAT(R.Logged(), ElementsAre("We went LD!  Restart scheduled for 14:13:06"));
  // The second line came 299.5 s after the first and started the 300 s delay again. 299 s on,
  // nothing may start yet; the next 1.5 s make it 300.5 s and the game is started once.
  R.TickAfter(299);
  EXPECT_THAT(R.F.Processes.Calls, IsEmpty());
  R.TickAfter(1.5);
  EXPECT_EQ(R.F.Processes.Calls.size(), 1u);
}

TEST(Relaunch, NothingHappensWhenTheHuntIsIdleOrTheLogIsParsedWhole) {
  TRelaunchFixture R;
  R.H.HuntAssist.AttackState = 0;
  R.Append("[14:03:07]  Hit ESCAPE to exit.");
  R.TickAfter(0);
  // The hunt is active again, so only the whole file flag can hold back the reaction to the next
  // line.
  R.H.HuntAssist.AttackState = 5;
  R.H.ParsingEntireFile = true;
  R.H.Parser->ParseLine("[14:03:08]  Hit ESCAPE to exit.");
  R.H.ParsingEntireFile = false;
  EXPECT_EQ(R.H.Relaunch.RestartAt, 0);
  EXPECT_THAT(R.F.Keys, IsEmpty());
  EXPECT_THAT(R.Logged(), Not(Contains(HasSubstr("LD"))));

  // A parse-all of a log that holds the line schedules nothing either.
  R.Append("[14:03:09]  Hit ESCAPE to exit.");
  R.H.ParseEntireFile(R.LogFile);
  EXPECT_EQ(R.H.Relaunch.RestartAt, 0);
  EXPECT_THAT(R.F.Keys, IsEmpty());
}

TEST(Relaunch, ANewChatLogCancelsTheRestart) {
  TRelaunchFixture R;
  R.Append("[14:03:07]  Hit ESCAPE to exit.");
  R.TickAfter(0);
  // Makes sure a restart was pending; otherwise the zero checked below would prove nothing.
  ASSERT_NE(R.H.Relaunch.RestartAt, 0);
  R.Append("*** Chat Log Opened: Sun Dec 13 14:05:00 2026");
  R.TickAfter(120);
  EXPECT_EQ(R.H.Relaunch.RestartAt, 0);
  // 720 s after the lost connection, well past the 300 s at which the cancelled restart was due.
  R.TickAfter(600);
  EXPECT_THAT(R.F.Processes.Calls, IsEmpty());
}

TEST(Relaunch, StartsTheGameThroughWineStepsThroughItsScreensAndRests) {
  // The session line is expected with an English month name, "13 Dec".
  std::setlocale(LC_TIME, "C");
  TRelaunchFixture R;
  {
    const std::string Ini = R.Dir / "kelvo.ini";
    WriteFile(Ini, "[Wine]\nCommand=/opt/wine/bin/wine\n");
    R.H.Relaunch.LoadSettings(TIniFile(Ini), "/home/p/.wine-daoc");
  }
  R.Append("[14:03:07]  Hit ESCAPE to exit.");
  R.TickAfter(0);
  R.Sent.clear();
  R.View.Take();
  // The game writes to its log while the relaunch waits for it.
  R.Clock.OnSleep = [&R](uint32_t Ms) {
    // 65000 ms is the default wait for entering the world, and no other pause here has that
    // length, so the lines are written once. The session line resets the attack state when it is
    // read, so the relaunch has to read them before it sets the hunt assist to rest; the state of
    // 7 checked below depends on that order.
    if (Ms == 65000) {
      R.Append("*** Chat Log Opened: Sun Dec 13 14:09:30 2026");
      R.Append("[14:09:31] You get 120 experience points.");
    }
  };
  // The first title is read for the password, the other two for the screens after it. The odd
  // capitals show that case does not matter in the match.
  R.Windows.Titles = {"Dark Age of Camelot", "code of CONDUCT", "End User License Agreement"};
  R.TickAfter(301);

  EXPECT_THAT(R.F.Processes.Calls,
              ElementsAre(TFakeProcessLauncher::TCall{"/opt/wine/bin/wine",
                                                      {R.Dir / "camelot.exe"},
                                                      R.Dir.Path().string() + "/",
                                                      {{"WINEPREFIX", "/home/p/.wine-daoc"}}}));
  // Two waits of 5000 ms each end in a space, and the password follows 250 ms later. After 5000 ms
  // more, the conduct and licence screens each get a space and a pause of 1000 ms, giving 17250.
  // Adding 65000 gives 82250 for "l", and 5000 more gives 87250 for "c". A last 5000 and 1000 ms
  // end the tick at 93250.
  EXPECT_THAT(R.Sent, ElementsAre("5000  ", "10000  ", "10250 ********[cr]", "15250  ", "16250  ",
                                  "82250 l", "87250 c"));
  EXPECT_EQ(R.F.Clock.Tick - R.Start, 93250u);
  EXPECT_EQ(R.Windows.TitleReads, 3);
  EXPECT_EQ(test::TypedText(R.F.Keys), "[esc][esc][esc]  marmoset[cr]  lc");
  EXPECT_THAT(
      R.Logged(),
      ElementsAre("Relaunch: starting " + R.Dir / "camelot.exe" + " with /opt/wine/bin/wine",
                  "Relaunch: waiting 5 s for the game's first screen",
                  "Relaunch: waiting 5 s for the game's second screen",
                  "Relaunch: waiting 5 s for the login",
                  "Relaunch: waiting 65 s for the character to enter the world",
                  "Relaunch: waiting 5 s for the game after \"l\"",
                  "Relaunch: waiting 5 s for the game after \"c\"",
                  "Session started: 13 Dec @ 14:09", "Rest time adjusted to 10000 ticks",
                  "Relaunch: done, the hunt assist rests"));
  // Shows that the line written during the wait was parsed within the same tick.
  EXPECT_EQ(R.H.Parser->Experience, 120);
  EXPECT_EQ(R.H.HuntAssist.AttackState, 7);
  EXPECT_EQ(R.H.Relaunch.RestartAt, 0);
  // Rests from now: the first tick after leaves it resting.
  EXPECT_GT(R.H.HuntAssist.RestUntilTick, R.F.Clock.Tick);
}

// A log in a launcher's prefix starts the game through that launcher, unless
// the settings name the Wine command.
TEST(Relaunch, ALaunchersPrefixStartsTheGameThroughTheLauncher) {
  struct TCase {
    const char* Name;
    std::string Log;                                        // under the test's folder
    std::vector<std::pair<std::string, std::string>> Files; // besides the log
    std::string Ini;
    std::string Program; // "$D": the log's folder
    std::vector<std::string> Args;
    bool WithPrefix; // WINEPREFIX given
  };
  const std::string Steam = "home/.local/share/Steam/";
  // Steam's folder is named after the appid read as unsigned: -793147307 + 4294967296 =
  // 3501819989. The id in the steam address is that number times 4294967296 plus 33554432, which
  // gives 15040202329267634176. For the bottle, the name passed on comes from bottle.yml, not from
  // the folder "daoc".
  const std::vector<TCase> Cases = {
      {"a Lutris game",
       "home/Games/daoc/drive_c/Mythic/chat.log",
       {{"home/.config/lutris/games/daoc-1.yml", "game:\n  prefix: ~/Games/daoc\n"}},
       "",
       "lutris",
       {"lutris:rungameid/7"},
       false},
      {"a Lutris game, the Wine command set",
       "home/Games/daoc/drive_c/Mythic/chat.log",
       {{"home/.config/lutris/games/daoc-1.yml", "game:\n  prefix: ~/Games/daoc\n"}},
       "[Wine]\nCommand=/opt/wine/bin/wine\n",
       "/opt/wine/bin/wine",
       {"$D/camelot.exe"},
       true},
      {"a Steam shortcut",
       "home/.local/share/Steam/steamapps/compatdata/3501819989/pfx/drive_c/DAoC/chat.log",
       {{Steam + "userdata/1/config/shortcuts.vdf",
         test::SteamShortcutsVdf({{-793147307, "DAoC", "x"}})}},
       "",
       "steam",
       {"steam://rungameid/15040202329267634176"},
       false},
      {"a bottle",
       "home/.local/share/bottles/bottles/daoc/drive_c/Camelot/chat.log",
       {{"home/.local/share/bottles/bottles/daoc/bottle.yml", "Name: Camelot Bottle\n"}},
       "",
       "bottles-cli",
       {"run", "-b", "Camelot Bottle", "-e", "$D/camelot.exe"},
       false},
      {"a plain prefix",
       "home/.wine/drive_c/Camelot/chat.log",
       {},
       "",
       "wine",
       {"$D/camelot.exe"},
       true},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TRelaunchFixture R(C.Log);
    for (const auto& [Name, Data] : C.Files)
      WriteFile(R.Dir / Name, Data);
    // Every case gets this database, so the Steam, bottle and plain cases also show that an
    // unrelated Lutris game is not picked. The text "daoc-1" ties the row to the file daoc-1.yml,
    // and the row's id 7 ends up in "rungameid/7".
    test::WriteLutrisDb(R.Dir / "home/.local/share/lutris/pga.db", {{7, "daoc-1"}});
    WriteFile(R.Dir / "kelvo.ini", C.Ini);
    R.H.Relaunch.LoadSettings(TIniFile(R.Dir / "kelvo.ini"), "/env/prefix");
    // Loading the settings leaves Launchers empty when a Wine command is set, which turns the
    // search for launchers off. Among these cases only the one with a command has any settings
    // text.
    ASSERT_EQ(R.H.Relaunch.Launchers.has_value(), C.Ini.empty());
    // Has to follow LoadSettings, which decides whether Launchers exists. It points the search at
    // the test's folder and also gives the "~" in the Lutris file its meaning.
    if (R.H.Relaunch.Launchers)
      R.H.Relaunch.Launchers->Home = R.Dir / "home";
    R.H.Relaunch.Settings.StartPauseMs = R.H.Relaunch.Settings.EnterWorldMs = 0;
    R.Append("[14:03:07]  Hit ESCAPE to exit.");
    R.TickAfter(0);
    R.View.Take();
    R.TickAfter(301);

    const std::string Folder = std::filesystem::path(R.LogFile).parent_path().string();
    std::vector<std::string> Args = C.Args;
    for (std::string& A : Args)
      if (A.starts_with("$D"))
        A = Folder + A.substr(2);
    // Only a direct start with Wine is given a prefix, and it is the one handed to LoadSettings,
    // even where the log lies in home/.wine. A launcher gets no extra environment.
    const TEnvironment Env =
        C.WithPrefix ? TEnvironment{{"WINEPREFIX", "/env/prefix"}} : TEnvironment{};
    EXPECT_THAT(R.F.Processes.Calls,
                ElementsAre(TFakeProcessLauncher::TCall{C.Program, Args, Folder + "/", Env}));
    EXPECT_THAT(R.Logged(), Contains("Relaunch: starting " + Folder + "/camelot.exe" +
                                     (C.WithPrefix ? " with " : " through ") + C.Program));
    // The File page shows the same command.
    const TStartCommand Shown = R.H.Relaunch.StartCommand(
        R.LogFile, R.H.Relaunch.Launchers ? FindGamePrefixes(*R.H.Relaunch.Launchers)
                                          : std::vector<TGamePrefix>{});
    EXPECT_EQ(Shown.Program, C.Program);
    EXPECT_EQ(Shown.Args, Args);
  }
}

TEST(Relaunch, AFailedLaunchIsLoggedAndTheRelaunchGoesOn) {
  TRelaunchFixture R;
  // Makes the fake launcher fail with this text, which has to turn up in the log behind the
  // relaunch's own words.
  R.F.Processes.Error = "Cannot start wine: No such file or directory";
  // Nothing started: whatever else is in front gets no password.
  R.Windows.Titles = {"Terminal - ssh me@bank", "Dark Age of Camelot", "Terms of Service"};
  R.H.Relaunch.Settings.StartPauseMs = 10;
  R.H.Relaunch.Settings.EnterWorldMs = 20;
  R.Append("[14:03:07]  Hit ESCAPE to exit.");
  R.TickAfter(0);
  R.Sent.clear();
  R.View.Take();
  R.TickAfter(301);
  const std::vector<std::string> Logged = R.Logged();
  EXPECT_THAT(Logged, Contains("Relaunch: the game could not be started: Cannot start wine: "
                               "No such file or directory"));
  EXPECT_THAT(Logged,
              Contains("Relaunch: the game's window is not in front; the password was not typed"));
  // Other titles are left alone; the short pauses stay as they are.
  EXPECT_THAT(R.Sent, ElementsAre("10  ", "20  ", "300 l", "310 c"));
  // The traces mask the password, so the keys really pressed are searched instead.
  EXPECT_EQ(test::TypedText(R.F.Keys).find("marmoset"), std::string::npos);
  // The waits are 10 and 10, then 250 where the password would go, 10 for the login, 20 to enter
  // the world, 10 after each letter and 1000 at the end: 1320. Neither later title matches a
  // screen to be accepted, so no pause of 1000 is added for one.
  EXPECT_EQ(R.F.Clock.Tick - R.Start, 1320u);
  EXPECT_EQ(R.H.HuntAssist.AttackState, 7);
  EXPECT_EQ(R.H.Relaunch.RestartAt, 0);
}

TEST(Relaunch, TheGameStartsWithTheWineChosenWhileItRan) {
  // Chosen: the game's own Wine; refused: no Wine may run in its prefix.
  for (const bool Refused : {false, true}) {
    SCOPED_TRACE(Refused);
    TRelaunchFixture R;
    R.H.Relaunch.Settings.StartPauseMs = 10;
    R.H.Relaunch.Settings.EnterWorldMs = 20;
    int Looked = 0;
    R.H.Relaunch.LookForGame = [&] { ++Looked; };
    // Returning nothing refuses the start, and the text put in Why becomes the reason in the log.
    R.H.Relaunch.ChooseWine = [&](std::string& Why) -> std::optional<TWineRun> {
      if (Refused) {
        Why = "the Wine prefix /pfx was set up by another Wine build";
        return std::nullopt;
      }
      // The command, its prefix and further variables. The prefix reaches the process as
      // WINEPREFIX, alongside the variables given here.
      return TWineRun{"/proton/bin/wine64", "/pfx", {{"WINEDLLPATH", "/proton/lib"}}};
    };
    R.Append("[14:03:07]  Hit ESCAPE to exit.");
    R.TickAfter(0);
    EXPECT_EQ(Looked, 1); // while the game still runs
    R.View.Take();
    R.TickAfter(301);
    // The look is taken when the connection is lost and is not repeated at the restart.
    EXPECT_EQ(Looked, 1);
    if (Refused) {
      EXPECT_THAT(R.F.Processes.Calls, IsEmpty());
      EXPECT_THAT(R.Logged(), Contains("Relaunch: the game could not be started: the Wine prefix "
                                       "/pfx was set up by another Wine build"));
    } else {
      EXPECT_THAT(R.F.Processes.Calls,
                  ElementsAre(TFakeProcessLauncher::TCall{
                      "/proton/bin/wine64",
                      {R.Dir / "camelot.exe"},
                      R.Dir.Path().string() + "/",
                      {{"WINEDLLPATH", "/proton/lib"}, {"WINEPREFIX", "/pfx"}}}));
      // The File page names the same Wine.
      EXPECT_EQ(R.H.Relaunch.StartCommand(R.LogFile, {}).Program, "/proton/bin/wine64");
    }
    EXPECT_EQ(R.H.Relaunch.RestartAt, 0); // the rest of the relaunch ran either way
  }
}

TEST(Relaunch, TheSettingsAndTheirDefaults) {
  TTempDir Dir;
  struct TCase {
    std::string Ini;
    // A null pointer stands for a variable that is not set and leaves the prefix empty.
    const char* EnvPrefix;
    TRelaunchSettings Expected;
    std::string Password;
  };
  // A prefix in the file wins over the one from the environment. A negative delay of -5 becomes 0,
  // while text that is no number, "abc", leaves the default of 5000. The space in "hunter 2" is
  // kept.
  const std::vector<TCase> Cases = {
      {"", nullptr, {"wine", "", 300, 5000, 65000}, "marmoset"},
      {"", "/env/prefix", {"wine", "/env/prefix", 300, 5000, 65000}, "marmoset"},
      {"[Wine]\nPrefix=/mine\n[Relaunch]\nDelaySeconds=60\nStartPauseMs=9000\nEnterWorldMs="
       "120000\nPassword=hunter 2\n",
       "/env/prefix",
       {"wine", "/mine", 60, 9000, 120000},
       "hunter 2"},
      {"[Relaunch]\nDelaySeconds=-5\nStartPauseMs=abc\n",
       nullptr,
       {"wine", "", 0, 5000, 65000},
       "marmoset"},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Ini);
    TRelaunchFixture R;
    WriteFile(Dir / "k.ini", C.Ini);
    R.H.Relaunch.LoadSettings(TIniFile(Dir / "k.ini"), C.EnvPrefix);
    const TRelaunchSettings& S = R.H.Relaunch.Settings;
    EXPECT_EQ(S.WineCommand, C.Expected.WineCommand);
    EXPECT_EQ(S.WinePrefix, C.Expected.WinePrefix);
    EXPECT_EQ(S.DelaySeconds, C.Expected.DelaySeconds);
    EXPECT_EQ(S.StartPauseMs, C.Expected.StartPauseMs);
    EXPECT_EQ(S.EnterWorldMs, C.Expected.EnterWorldMs);
    EXPECT_EQ(R.H.Relaunch.SettingsPassword, C.Password);
  }
}

TEST(Relaunch, ThePasswordIsTypedLiterallyAndNeverShown) {
  struct TCase {
    std::string Settings;
    std::optional<std::string> Stored;
    std::string Typed;
  };
  // The secret store wins over the settings file; nothing in it: the file's.
  const std::vector<TCase> Cases = {
      {"hunter2+(e)%[x]", std::nullopt, "hunter2+(e)%[x]"},
      {"from-file", std::string("St0re~^{}"), "St0re~^{}"},
  };
  for (const TCase& C : Cases) {
    TRelaunchFixture R;
    R.H.Relaunch.SettingsPassword = C.Settings;
    int Asked = 0;
    R.H.Relaunch.SecretStorePassword = [&] {
      ++Asked;
      return C.Stored;
    };
    R.H.Relaunch.Settings.StartPauseMs = R.H.Relaunch.Settings.EnterWorldMs = 0;
    R.Append("[14:03:07]  Hit ESCAPE to exit.");
    R.TickAfter(0);
    R.TickAfter(301);
    // The secret store is asked once for each relaunch, also when it has nothing to give.
    EXPECT_EQ(Asked, 1);
    EXPECT_EQ(test::TypedText(R.F.Keys), "[esc][esc][esc]  " + C.Typed + "[cr]lc");
    std::vector<std::string> Shown = R.Traces;
    for (const std::string& L : R.View.Take())
      Shown.push_back(L);
    // Looks for the first five characters, such as "hunte", so that a partly shown password is
    // caught as well. The file's password is checked even when the stored one is typed in its
    // place.
    for (const std::string& Secret : {C.Typed, C.Settings})
      EXPECT_THAT(Shown, Not(Contains(HasSubstr(Secret.substr(0, 5)))));
    // Passwords of 15 and 9 characters both show as eight asterisks, so the trace does not give
    // away the length.
    EXPECT_THAT(R.Traces, Contains("SendKeys: ********[cr]"));
  }
}

TEST(Relaunch, APasswordCharacterWithoutAKeyIsLeftOutAndOnlyCounted) {
  TRelaunchFixture R;
  // Each escape is a single byte, because the letters after them, w and r, are not hex digits.
  // Putting a letter from a to f there would change the byte. Of the six characters two have no
  // key, which leaves "pwrd".
  R.H.Relaunch.SettingsPassword = "p\xE9w\xF6rd";
  R.H.Relaunch.Settings.StartPauseMs = R.H.Relaunch.Settings.EnterWorldMs = 0;
  R.Append("[14:03:07]  Hit ESCAPE to exit.");
  R.TickAfter(0);
  R.TickAfter(301);
  EXPECT_EQ(test::TypedText(R.F.Keys), "[esc][esc][esc]  pwrd[cr]lc");
  EXPECT_THAT(R.Logged(),
              AllOf(Contains("Left out of the password (no key on the keyboard layout): 2 "
                             "characters"),
                    Not(Contains(HasSubstr("pwrd")))));
}

} // namespace
} // namespace kelvo
