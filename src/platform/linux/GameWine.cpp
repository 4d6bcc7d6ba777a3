#include "platform/linux/GameWine.h"

namespace kelvo {

TGameWine::TGameWine(TWineSettings Settings, std::string Home, std::string SearchPath,
                     std::string ProcRoot)
    : FSettings(std::move(Settings)), FHome(std::move(Home)), FSearchPath(std::move(SearchPath)),
      FProcRoot(std::move(ProcRoot)) {}

void TGameWine::LookForGame(const std::string& LogFile) {
  const size_t Slash = LogFile.rfind('/');
  const std::string Folder = LogFile.empty()              ? ""
                             : Slash == std::string::npos ? "."
                                                          : LogFile.substr(0, Slash + 1);
  if (std::optional<TWineGameProcess> Found = FindWineGame(FProcRoot, Folder))
    FGame = std::move(Found);
}

std::optional<TWineRun> TGameWine::Choose(std::string& Why) const {
  if (FSettings.CommandSet)
    return TWineRun{FSettings.Command, FSettings.Prefix, {}};
  if (FGame && FGame->Flatpak) {
    // Its wineserver lives inside the sandbox, which our helper (a file out
    // here) is not part of; a Wine out here would set up the prefix anew.
    Why = "a game in a Flatpak sandbox (" +
          (FGame->FlatpakApp.empty() ? std::string("application unknown") : FGame->FlatpakApp) +
          ") is not supported: its wineserver runs inside the sandbox; set [Wine] Command to "
          "a command that runs Windows programs there";
    return std::nullopt;
  }
  if (FGame) {
    // The game without WINEPREFIX uses Wine's default, which ours may not.
    const std::string Prefix = !FGame->Prefix.empty() ? FGame->Prefix
                               : FHome.empty()        ? ""
                                                      : FHome + "/.wine";
    return TWineRun{FGame->Loader, Prefix, FGame->WineEnvironment};
  }
  // The Wine checked is the one run: the default command as found in PATH.
  const std::string Found = FindProgram(FSettings.Command, FSearchPath);
  const std::string Command = Found.empty() ? FSettings.Command : Found;
  const std::string Prefix = !FSettings.Prefix.empty() ? FSettings.Prefix
                             : FHome.empty()           ? ""
                                                       : FHome + "/.wine";
  if (!Prefix.empty())
    if (const std::string Other = PrefixOfAnotherWine(Prefix, WineInfFor(Command, FSearchPath));
        !Other.empty()) {
      Why = Other + "; start the game first, so that its own Wine is used, or set [Wine] Command";
      return std::nullopt;
    }
  return TWineRun{Command, FSettings.Prefix, {}};
}

bool ChooseHelperWine(TGameWine& Wine, const std::string& LogFile, TWineKeyHelperSettings& Settings,
                      std::string& Why) {
  Wine.LookForGame(LogFile);
  std::optional<TWineRun> Run = Wine.Choose(Why);
  if (!Run)
    return false;
  Settings.WineCommand = std::move(Run->Command);
  Settings.WinePrefix = std::move(Run->Prefix);
  Settings.WineEnvironment = std::move(Run->Environment);
  return true;
}

} // namespace kelvo
