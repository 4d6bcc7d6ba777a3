#pragma once
// How Windows programs are run: the game at a relaunch and the key helper
// alike. One [Wine] section of the settings file serves both.
#include "platform/ProcessLauncher.h"

#include <string>

namespace kelvo {

class TIniFile;

struct TWineSettings {
  std::string Command = "wine";
  // [Wine] Command is in the settings file (not empty): the player's choice
  // wins over the Wine build that runs the game.
  bool CommandSet = false;
  // WINEPREFIX for the game and the helper; empty: Wine's own default.
  std::string Prefix;
};

// [Wine] Command and Prefix; the prefix defaults to EnvWinePrefix (the
// environment's WINEPREFIX, null when unset).
TWineSettings ReadWineSettings(const TIniFile& Ini, const char* EnvWinePrefix);

// How to run a Windows program in the game's prefix.
struct TWineRun {
  std::string Command;      // the Wine loader, looked up in PATH when it names no folder
  std::string Prefix;       // WINEPREFIX; empty: left as this program has it
  TEnvironment Environment; // further variables of the game's Wine (WINEDLLPATH...)
};

} // namespace kelvo
