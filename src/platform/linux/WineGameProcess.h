#pragma once
// The running game as the process table shows it, and whether a Wine build
// may run programs in a prefix. A prefix belongs to the Wine build that made
// it: another build updates it to its own version (which can break the
// game) or fails against the running wineserver of another version. So the
// key helper and a relaunch run with the Wine that runs the game, found here.
#include "platform/ProcessLauncher.h"

#include <optional>
#include <string>

namespace kelvo {

struct TWineGameProcess {
  int Pid = 0;
  // The Wine loader that runs the game ("/opt/wine/bin/wine64"); empty for a
  // game in a Flatpak sandbox, whose paths mean nothing out here.
  std::string Loader;
  std::string Prefix; // its WINEPREFIX; empty: Wine's default
  // WINEDLLPATH, LD_LIBRARY_PATH, WINESERVER and WINELOADER, those it has.
  // Nothing else is taken from the game's environment, which may hold secrets.
  TEnvironment WineEnvironment;
  bool Flatpak = false;
  std::string FlatpakApp; // the application id; may be empty when Flatpak
};

// Looks for the game among the processes under ProcRoot ("/proc", or a
// folder laid out like it): a Wine process (its exe a Wine loader or
// preloader) whose command line names camelot.exe (any case, after a Unix or
// Windows path), or whose working folder is LogFolder (the chat log's
// folder; empty: not compared). Both together are preferred, then the
// command line. Processes that cannot be read (another user's, or gone
// meanwhile) are passed over, as is our own key helper.
std::optional<TWineGameProcess> FindWineGame(const std::string& ProcRoot,
                                             const std::string& LogFolder);

// The Wine loader to run programs with, given what /proc/PID/exe names:
// wine64 or wine beside a preloader (the one its name matches first), or the
// loader itself. Empty when Exe is not a Wine build's or no loader exists.
std::string WineLoaderFor(const std::string& Exe);

// The program file Command names: itself when it names a folder, else the
// first executable of that name in SearchPath (PATH's form). Empty: none.
std::string FindProgram(const std::string& Command, const std::string& SearchPath);

// The wine.inf of the Wine build that Command runs, Command being looked up
// in SearchPath (PATH's form) when it names no folder and links followed:
// <root>/share/wine/wine.inf beside <root>/bin/wine, Debian's
// /usr/share/wine/wine.inf for /usr/lib/wine/wine64, or the loader's own
// folder in a build tree. Empty when none is found.
std::string WineInfFor(const std::string& Command, const std::string& SearchPath);

// Why the Wine build whose wine.inf is WineInf must not run in Prefix: its
// .update-timestamp (the time of the wine.inf of the Wine that last set it
// up) differs from WineInf's modification time. Empty when they agree, when
// the prefix has no timestamp yet (a fresh prefix), when it says "disable"
// (Wine then never updates it), or when WineInf is empty (nothing to
// compare).
std::string PrefixOfAnotherWine(const std::string& Prefix, const std::string& WineInf);

} // namespace kelvo
