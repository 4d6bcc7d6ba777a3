#pragma once
// The settings file and the list of recently opened chat logs kept in it.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvo {

class TIniFile;

// The settings file of the program at ProgramFile: the per-user
// "<config home>/kelvo/<program name>.ini", with the folder created when
// missing, as Linux programs keep it; beside the program with the extension
// ".ini" when that file already exists there (a portable copy keeps its
// settings with it) or the program runs from its build tree (a
// CMakeCache.txt beside it or in the folder above). Creating the folder is
// best effort: when it fails, reads find an empty file and the first write
// reports the file it could not write.
std::string SettingsFileName(const std::string& ProgramFile);

// As above with the per-user folder and the test for an existing file given,
// so that every choice can be exercised without the real home folder.
std::string SettingsFileName(const std::string& ProgramFile, const std::string& ConfigHome,
                             const std::function<bool(const std::string& File)>& Exists);

// The per-user configuration folder from the values of XDG_CONFIG_HOME and
// HOME (null when unset): XDG_CONFIG_HOME when it is an absolute path, else
// HOME/.config, else the account's home folder from the password database
// followed by /.config.
std::string UserConfigHome(const char* XdgConfigHome, const char* Home);
// The account's home folder: Home (the value of HOME) when set and not
// empty, else the password database's.
std::string UserHome(const char* Home);

// The recent files as stored: [FileName] MRUCount entries MRU0, MRU1, ...,
// a missing entry read as empty.
std::vector<std::string> ReadRecentFiles(const TIniFile& Ini);

// Moves Name, made absolute against WorkingFolder, to the top of List
// (adding it when no entry names the same path, byte for byte, once both are
// made absolute against WorkingFolder) and keeps the five newest entries: a
// "chat.log" opened in two folders is two files, and either is found again
// from a third. Relative entries stored before are kept as they are until
// they are used again. An empty Name is ignored.
void AddToRecentFiles(std::vector<std::string>& List, std::string_view Name,
                      const std::string& WorkingFolder);

// Name made absolute against the absolute folder WorkingFolder, with "." parts
// and doubled slashes dropped. Symbolic links stay as they are, and so do ".."
// parts, whose meaning depends on them. A relative Name stays as it is when
// WorkingFolder is "" (unknown).
std::string AbsoluteFileName(std::string_view Name, const std::string& WorkingFolder);

// The working folder as the user sees it: $PWD when it is the same folder
// (the path through links the shell went), else the system's; "" when
// neither can be told.
std::string WorkingFolder();

// Stores List as ReadRecentFiles reads it; entries past the new count stay
// in the file but are no longer read. Throws KelvoError before writing
// anything when an entry cannot be stored (a line break in a file name).
void WriteRecentFiles(TIniFile& Ini, const std::vector<std::string>& List);

} // namespace kelvo
