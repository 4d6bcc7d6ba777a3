#pragma once
// How Windows programs are run: the game at a relaunch and the key helper
// alike. One [Wine] section of the settings file serves both.
#include <string>

namespace kelvo {

class TIniFile;

struct TWineSettings {
  std::string Command = "wine";
  // WINEPREFIX for the game and the helper; empty: Wine's own default.
  std::string Prefix;
};

// [Wine] Command and Prefix; the prefix defaults to EnvWinePrefix (the
// environment's WINEPREFIX, null when unset).
TWineSettings ReadWineSettings(const TIniFile& Ini, const char* EnvWinePrefix);

// Whether the settings file names [Wine] Command itself (not empty), rather
// than leaving the default to apply.
bool WineCommandIsSet(const TIniFile& Ini);

} // namespace kelvo
