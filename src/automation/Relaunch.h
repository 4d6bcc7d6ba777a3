#pragma once
// Link-death recovery: when the game loses its connection while the hunt
// assist works, the game's message is dismissed and, some minutes later, the
// game is started again through Wine, its start-up and login screens are
// stepped through by keys, the chat log is caught up with and the hunt assist
// rests before it goes on.
#include "automation/GameLogs.h"
#include "automation/HuntAssist.h"
#include "automation/KeySender.h"
#include "automation/MainView.h"
#include "platform/Platform.h"
#include "platform/WineSettings.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kelvo {

class TIniFile;

// How the game is started and how long the relaunch waits for it. The pauses
// suit a given machine and connection: a slow one lengthens them, the
// end-to-end tests shorten them.
struct TRelaunchSettings {
  std::string WineCommand = "wine";
  // WINEPREFIX for the game; empty: Wine's own default.
  std::string WinePrefix;
  int32_t DelaySeconds = 300;  // from the lost connection to the relaunch
  int32_t StartPauseMs = 5000; // each pause while the game starts and logs in
  int32_t EnterWorldMs = 65000;
};

// What the relaunch runs: Program with Args, in the log's folder.
struct TStartCommand {
  std::string Program;
  std::vector<std::string> Args;
  // Started through the launcher that owns the game's prefix, which sets
  // up its own Wine; else through Wine with WinePrefix as WINEPREFIX.
  bool ThroughLauncher = false;
};

class TRelaunch final {
public:
  static constexpr const char* DefaultPassword = "marmoset";
  static constexpr const char* GameProgram = "camelot.exe";
  // The title of the game's window, which the password is typed into.
  static constexpr const char* GameTitle = "Dark Age of Camelot";

  // Everything given must outlive this object; ParsingEntireFile is read at
  // every step.
  TRelaunch(const TPlatform& Platform, TKeySender& Keys, THuntAssist& Hunt, TMainView& View,
            const bool& ParsingEntireFile);
  TRelaunch(const TRelaunch&) = delete;
  TRelaunch& operator=(const TRelaunch&) = delete;

  // When the game is to be restarted (local date-time); 0 = none.
  double RestartAt = 0;
  TRelaunchSettings Settings;

  // Which Wine starts the game; unset: Settings' command and prefix.
  // LookForGame runs when the relaunch is scheduled, while the game still
  // runs; ChooseWine when it is due, and gives nothing (Why says why) when no
  // Wine may start the game.
  std::function<void()> LookForGame;
  std::function<std::optional<TWineRun>(std::string& Why)> ChooseWine;

  // The account password typed at the login screen. The desktop's secret
  // store is asked first, when the window provides one (nothing: no store, or
  // no password in it); else the settings file's, else the default.
  std::string SettingsPassword = DefaultPassword;
  std::function<std::optional<std::string>()> SecretStorePassword;

  // Where the launchers keep their prefixes, read when [Wine] Command is not
  // set in the settings file: a log in a launcher's prefix is then started
  // again through that launcher. Unset: always through Wine.
  std::optional<TLogSearchPlaces> Launchers;

  // [Wine] Command and Prefix (the prefix defaulting to EnvWinePrefix, the
  // environment's WINEPREFIX, null when unset), [Relaunch] DelaySeconds,
  // StartPauseMs, EnterWorldMs and Password; Launchers (the home folder from
  // HOME) when [Wine] Command is not set.
  void LoadSettings(const TIniFile& Ini, const char* EnvWinePrefix);

  // The game's "Hit ESCAPE to exit." line: while the hunt assist works (and
  // the log is followed, not parsed whole), dismiss the message and schedule
  // the relaunch.
  void ParserEscapeToExit();
  void SendEscapes();
  // Sets RestartAt the relaunch delay from now and says so in the debug log.
  void ScheduleRestart();
  // A scheduled relaunch whose time has come.
  bool Due();
  // Starts the game in the folder of LogFileName and logs in; CatchUp parses
  // whatever the game wrote meanwhile. Errors end it with RestartAt still
  // set, so a later tick tries again.
  void RelaunchGame(const std::string& LogFileName, const std::function<void()>& CatchUp);
  // What RelaunchGame starts for LogFileName, Prefixes being the launchers'
  // (FindGamePrefixes of Launchers): the command of the launcher whose
  // prefix holds the log, when Launchers is set and that launcher has one;
  // else the Wine ChooseWine gives (WineCommand without it, or when it gives
  // none) with the camelot.exe beside the log.
  TStartCommand StartCommand(const std::string& LogFileName,
                             const std::vector<TGamePrefix>& Prefixes) const;

private:
  std::string Password();
  // One line of progress in the debug log, shown at once (the tick holds the
  // log's refreshes until it ends), then Milliseconds of waiting.
  void Wait(const std::string& What, uint32_t Milliseconds);
  bool ForegroundTitleIs(const char* Title);

  TPlatform FPlatform;
  TKeySender& FKeys;
  THuntAssist& FHunt;
  TMainView& FView;
  const bool& FParsingEntireFile;
};

} // namespace kelvo
