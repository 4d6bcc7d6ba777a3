#pragma once
// Finding the game's chat logs by themselves: every Wine prefix that a
// player's launchers (plain Wine, Steam, Lutris, Bottles, Heroic) keep, and
// every chat.log under their drive_c, with what each launcher needs to start
// the game again. Reads only the file system; runs on any thread.
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

namespace kelvo {

enum class TLauncher { Wine, Steam, Lutris, Bottles, Heroic };

// "wine", "steam", "lutris", "bottles", "heroic".
const char* LauncherName(TLauncher Launcher);

// Where to look: the home folder and the two prefixes the player may name.
struct TLogSearchPlaces {
  std::string Home;
  std::string EnvWinePrefix;      // the environment's WINEPREFIX ("" unset)
  std::string SettingsWinePrefix; // [Wine] Prefix ("" unset)
};

// A Wine prefix (the folder holding drive_c) and the launcher that owns it.
struct TGamePrefix {
  std::string Path;
  TLauncher Launcher = TLauncher::Wine;
  // What starts the game through the launcher: Steam's game id for
  // steam://rungameid/, Lutris's game id, the Bottles bottle's name; ""
  // when the launcher cannot be asked to.
  std::string GameId;
  // The launcher is the Flatpak one: it is started through flatpak.
  bool Flatpak = false;
  // The game's name in the launcher, when it says ("" otherwise).
  std::string Title;
};

struct TFoundLog {
  std::string Path;
  TGamePrefix Prefix;
  uint64_t Bytes = 0;
  std::time_t Modified = 0; // last written
};

// The prefixes of every launcher, each once (compared by its real path; the
// first finding wins, launchers before the plain prefixes): Steam's
// compatdata/*/pfx of every library of each Steam installation; each Lutris
// game's prefix, then ~/Games/*; each Bottles bottle; Heroic's prefixes named
// in its configuration, then ~/Games/Heroic/Prefixes/* and */*; then [Wine]
// Prefix, WINEPREFIX and ~/.wine. Only folders that hold a drive_c count
// (for Heroic, a prefix's pfx/drive_c too). Configuration files that cannot
// be read or parsed add nothing.
std::vector<TGamePrefix> FindGamePrefixes(const TLogSearchPlaces& Places);

// Every file named chat.log (any letter case) under each prefix's drive_c,
// at most MaxDepth folder levels below it, links to folders not followed;
// each once by its real path; newest first (then by path).
std::vector<TFoundLog> FindChatLogs(const std::vector<TGamePrefix>& Prefixes, int MaxDepth = 6);

// Both of the above.
std::vector<TFoundLog> FindGameLogs(const TLogSearchPlaces& Places);

// The prefix whose drive_c holds LogPath (real paths compared); null when
// none of Prefixes does.
const TGamePrefix* PrefixOfLog(const std::vector<TGamePrefix>& Prefixes,
                               const std::string& LogPath);

// The program and its arguments that start the game of LogPath through the
// launcher owning Prefix: "steam steam://rungameid/ID", "lutris
// lutris:rungameid/ID", "bottles-cli run -b BOTTLE -e GAME" with the
// game's camelot.exe beside the log (through "flatpak run" for a Flatpak
// launcher). Empty when the launcher has no such command (plain Wine,
// Heroic) or no id was found.
std::vector<std::string> LauncherCommand(const TGamePrefix& Prefix, const std::string& LogPath);

// Steam's game id for a non-Steam shortcut: its 32-bit app id in the upper
// half, 0x02000000 (the shortcut kind) in the lower.
uint64_t SteamShortcutGameId(uint32_t AppId);

} // namespace kelvo
