#pragma once
// Which Wine runs programs in the game's prefix: the key helper and a
// relaunch share one TGameWine, so that the Wine found while the game ran is
// still known when the relaunch starts it again after it has ended.
#include "platform/WineSettings.h"
#include "platform/linux/WineGameProcess.h"
#include "platform/linux/WineKeyHelper.h"

#include <optional>
#include <string>

namespace kelvo {

class TGameWine final {
public:
  // Settings: the [Wine] section. Home: $HOME, whose .wine is Wine's default
  // prefix. SearchPath: $PATH, where a Command naming no folder is found.
  // ProcRoot: where the processes are listed ("/proc"; tests give a folder).
  TGameWine(TWineSettings Settings, std::string Home, std::string SearchPath,
            std::string ProcRoot = "/proc");

  // Looks for the running game, LogFile being its chat log (empty: unknown),
  // and keeps its Wine when found. A game found earlier stays kept when none
  // runs now: the relaunch comes after the game has ended.
  void LookForGame(const std::string& LogFile);
  // The Wine to run a Windows program in the game's prefix with: [Wine]
  // Command when the settings file sets it; else the Wine of the game found;
  // else the default command, unless the prefix was set up by another Wine
  // build. Nothing, with the reason in Why, when no Wine may run there.
  std::optional<TWineRun> Choose(std::string& Why) const;

  const std::optional<TWineGameProcess>& Game() const { return FGame; }

private:
  TWineSettings FSettings;
  std::string FHome;
  std::string FSearchPath;
  std::string FProcRoot;
  std::optional<TWineGameProcess> FGame;
};

// The key helper's Wine, chosen after looking for the game: the form that
// TWineKeyHelper::BeforeStart takes. False (Why says why) when the helper
// must not start now.
bool ChooseHelperWine(TGameWine& Wine, const std::string& LogFile, TWineKeyHelperSettings& Settings,
                      std::string& Why);

} // namespace kelvo
