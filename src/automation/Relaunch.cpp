/*
 * Carries a lost game connection through to a running, logged-in game again. The parser's message
 * handler sets RestartAt, Due reports when that time has passed, and RelaunchGame then works
 * through the start, the login keys and the catch-up in one blocking sequence. RestartAt is the
 * state that ties these steps together, and it is cleared only at the end of a completed sequence.
 * LoadSettings has to run first for the settings file to count, since it fills the waits, the Wine
 * command and the launcher search places that the later steps read.
 */
#include "automation/Relaunch.h"

#include "automation/Settings.h"
#include "common/DateTime.h"
#include "common/IniFile.h"
#include "common/Text.h"
#include "platform/WineSettings.h"

#include <algorithm>
#include <cstdlib>

namespace kelvo {

namespace {
constexpr double DaysPerSecond = 1.0 / SecsPerDay;

// The waits are cast to uint32_t in RelaunchGame, where -1 would become 4294967295 ms, a pause of
// about 49 days. Clamping to 0 turns a negative setting into no wait.
int32_t NotNegative(int32_t Value) {
  return std::max<int32_t>(Value, 0);
}
} // namespace

TRelaunch::TRelaunch(const TPlatform& Platform, TKeySender& Keys, THuntAssist& Hunt,
                     TMainView& View, const bool& ParsingEntireFile)
    : FPlatform(Platform), FKeys(Keys), FHunt(Hunt), FView(View),
      FParsingEntireFile(ParsingEntireFile) {}

void TRelaunch::LoadSettings(const TIniFile& Ini, const char* EnvWinePrefix) {
  const TRelaunchSettings Default;
  TWineSettings Wine = ReadWineSettings(Ini, EnvWinePrefix);
  Settings.WineCommand = std::move(Wine.Command);
  Settings.WinePrefix = std::move(Wine.Prefix);
  // Cleared before the test, so that loading again with a Wine command set does not keep the
  // search places of an earlier load.
  Launchers.reset();
  if (!Wine.CommandSet)
    Launchers = TLogSearchPlaces{UserHome(std::getenv("HOME")), EnvWinePrefix ? EnvWinePrefix : "",
                                 Ini.ReadString("Wine", "Prefix", "")};
  Settings.DelaySeconds =
      NotNegative(Ini.ReadInteger("Relaunch", "DelaySeconds", Default.DelaySeconds));
  Settings.StartPauseMs =
      NotNegative(Ini.ReadInteger("Relaunch", "StartPauseMs", Default.StartPauseMs));
  Settings.EnterWorldMs =
      NotNegative(Ini.ReadInteger("Relaunch", "EnterWorldMs", Default.EnterWorldMs));
  SettingsPassword = Ini.ReadString("Relaunch", "Password", DefaultPassword);
}

void TRelaunch::ParserEscapeToExit() {
  // An old log parsed whole: the connection was lost long ago, and starting
  // the game now would be a surprise.
  if (FHunt.AttackState == 0 || FParsingEntireFile)
    return;
  SendEscapes();
  ScheduleRestart();
}

void TRelaunch::ScheduleRestart() {
  if (LookForGame)
    LookForGame();
  // Date-times count in days, hence the factor: the default 300 seconds add about 0.00347.
  // Scheduling again while a relaunch is pending overwrites the time and so starts the delay
  // afresh.
  RestartAt = FPlatform.Clock.Now() + Settings.DelaySeconds * DaysPerSecond;
  FView.Log("We went LD!  Restart scheduled for " + FormatClockTime(RestartAt));
}

void TRelaunch::SendEscapes() {
  FKeys.DoSendKeys("[esc][esc][esc]");
}

// The test for 0 is needed because the present time is always greater than 0, which would make
// "none scheduled" look overdue.
bool TRelaunch::Due() {
  return RestartAt != 0 && FPlatform.Clock.Now() > RestartAt;
}

// The store is asked anew at each call. A stored empty string still counts as an answer; only an
// empty optional falls through to the settings.
std::string TRelaunch::Password() {
  if (SecretStorePassword)
    if (std::optional<std::string> Stored = SecretStorePassword())
      return std::move(*Stored);
  return SettingsPassword;
}

void TRelaunch::Wait(const std::string& What, uint32_t Milliseconds) {
  // Whole seconds are shown as such: 5000 gives "5 s", 250 gives "250 ms".
  const std::string Length = Milliseconds % 1000 == 0 ? std::to_string(Milliseconds / 1000) + " s"
                                                      : std::to_string(Milliseconds) + " ms";
  FView.Log("Relaunch: waiting " + Length + " for " + What);
  FView.FlushRefreshes();
  FPlatform.Clock.Sleep(Milliseconds);
}

bool TRelaunch::ForegroundTitleIs(const char* Title) {
  TWindowSystem& Windows = FPlatform.Windows;
  std::string Text = Windows.WindowTitle(Windows.ForegroundWindow());
  if (Text.size() > 1023)
    Text.resize(1023);
  return SameText(Text, Title);
}

namespace {
// The chat log lives in the game's folder.
std::string GameFolder(const std::string& LogFileName) {
  // The slash is kept so that a program name can be appended directly. A name without a slash
  // gives an empty folder, and the program is then a relative path.
  const size_t Slash = LogFileName.rfind('/');
  return Slash == std::string::npos ? "" : LogFileName.substr(0, Slash + 1);
}
} // namespace

TStartCommand TRelaunch::StartCommand(const std::string& LogFileName,
                                      const std::vector<TGamePrefix>& Prefixes) const {
  // Launchers, a prefix holding the log and a non-empty command must all be there; if one is
  // lacking, control falls through to Wine. The emptiness test also guards front() and begin() +
  // 1.
  if (Launchers)
    if (const TGamePrefix* Prefix = PrefixOfLog(Prefixes, LogFileName))
      if (std::vector<std::string> Argv = LauncherCommand(*Prefix, LogFileName); !Argv.empty())
        return {Argv.front(), {Argv.begin() + 1, Argv.end()}, true};
  // The Wine the relaunch would choose now (the game's own when it was found).
  std::string Wine = Settings.WineCommand;
  if (ChooseWine) {
    std::string Why;
    if (const std::optional<TWineRun> Run = ChooseWine(Why))
      Wine = Run->Command;
  }
  return {Wine, {GameFolder(LogFileName) + GameProgram}, false};
}

// With the default settings the pauses add up to 91.25 s: five of 5 s, 65 s for entering the
// world, and 1.25 s of fixed sleeps. Each agreement screen found adds another second.
void TRelaunch::RelaunchGame(const std::string& LogFileName, const std::function<void()>& CatchUp) {
  const std::string Dir = GameFolder(LogFileName);
  const std::string Game = Dir + GameProgram;
  const TStartCommand Start = StartCommand(LogFileName, Launchers ? FindGamePrefixes(*Launchers)
                                                                  : std::vector<TGamePrefix>{});
  std::string Why;
  if (Start.ThroughLauncher) {
    // The launcher sets up its own Wine and prefix.
    FView.Log("Relaunch: starting " + Game + " through " + Start.Program);
    Why = FPlatform.Processes.Start(Start.Program, Start.Args, Dir, {});
  } else {
    // Starts out filled from the settings. ChooseWine replaces the whole value, so when it gives
    // nothing no process is started and its reason is logged below.
    std::optional<TWineRun> Wine = TWineRun{Settings.WineCommand, Settings.WinePrefix, {}};
    if (ChooseWine)
      Wine = ChooseWine(Why);
    if (Wine) {
      TEnvironment Environment = std::move(Wine->Environment);
      if (!Wine->Prefix.empty())
        Environment.emplace_back("WINEPREFIX", Wine->Prefix);
      FView.Log("Relaunch: starting " + Game + " with " + Wine->Command);
      Why = FPlatform.Processes.Start(Wine->Command, {Game}, Dir, Environment);
    }
  }
  // Without the game the keys below go to whatever is in front, as they
  // would had it started and failed; the catch-up and the rest still follow.
  if (!Why.empty())
    FView.Log("Relaunch: the game could not be started: " + Why);

  const auto StartPause = static_cast<uint32_t>(Settings.StartPauseMs);
  Wait("the game's first screen", StartPause);
  FKeys.DoSendKeys(" ");
  Wait("the game's second screen", StartPause);
  FKeys.DoSendKeys(" ");
  FPlatform.Clock.Sleep(250);
  // The password goes to the game's login screen only: a game that did not
  // start or lost the focus must not have it typed into another window.
  if (ForegroundTitleIs(GameTitle))
    FKeys.DoSendKeys(FKeys.LiteralSecret(Password()) + "[cr]", "********[cr]");
  else
    FView.Log("Relaunch: the game's window is not in front; the password was not typed");
  Wait("the login", StartPause);
  if (ForegroundTitleIs("Code of Conduct")) {
    FKeys.DoSendKeys(" ");
    FPlatform.Clock.Sleep(1000);
  }
  // Tested after the first screen's key and pause, so an agreement that comes up in its place is
  // noticed too.
  if (ForegroundTitleIs("End User License Agreement")) {
    FKeys.DoSendKeys(" ");
    FPlatform.Clock.Sleep(1000);
  }
  Wait("the character to enter the world", static_cast<uint32_t>(Settings.EnterWorldMs));
  FKeys.DoSendKeys("l");
  Wait("the game after \"l\"", StartPause);
  FKeys.DoSendKeys("c");
  Wait("the game after \"c\"", StartPause);
  // Runs before the reset, so that whatever the lines read here do to the hunt state is wiped and
  // the resting state set next is the one that remains.
  CatchUp();
  FPlatform.Clock.Sleep(1000);
  FHunt.ResetHuntState();
  FHunt.SetAttackState(7);
  FHunt.AdjustRestTime(false);
  RestartAt = 0;
  FView.Log("Relaunch: done, the hunt assist rests");
}

} // namespace kelvo
