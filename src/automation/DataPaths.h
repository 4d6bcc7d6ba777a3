#pragma once
// Where the player's data and the data shipped with Kelvo are found, for a
// Kelvo run from its build folder as for one installed under a prefix.
// Items.ini, maps/ and the mob cache stay relative to the working folder.
#include <string>

namespace kelvo {

// The data an installed Kelvo ships: "<prefix>/share/kelvo" for a program in
// "<prefix>/bin"; "" when that folder does not exist (a build folder).
std::string ShippedDataDir(const std::string& ProgramDir);

// The player's data folder for --user-data, from the values of XDG_DATA_HOME
// and HOME (null when unset): "$XDG_DATA_HOME/kelvo" when that is an absolute
// path, else "$HOME/.local/share/kelvo" (the home folder from the password
// database when HOME is unset).
std::string UserDataDir(const char* XdgDataHome, const char* Home);

// Creates Dir (and its parents) when missing and, when it has no maps/
// folder, copies Shipped's maps/ into it. "" on success, else why not. A
// failed copy of the maps is not an error: Kelvo runs without maps.
std::string PrepareUserDataDir(const std::string& Dir, const std::string& Shipped);

// The first file named "chat.log" (any letter case) under Root, at most
// MaxDepth folder levels below it, looking through each folder's entries in
// name order and files before deeper folders; "" when there is none. Folders
// that cannot be read and symbolic links to folders are passed over.
std::string FindChatLogUnder(const std::string& Root, int MaxDepth = 6);

// The Wine prefix's drive_c for the chat log search: Prefix when given, else
// HOME/.wine.
std::string WineDriveC(const std::string& Prefix, const char* Home);

} // namespace kelvo
