/*
 * Works out where shipped and player data live, gives the player's folder its first copy of the
 * maps, and searches a folder tree for a chat log. The disk calls report through error codes
 * instead of throwing, so a failure ends as an empty string, a message or a skipped entry.
 */
#include "automation/DataPaths.h"

#include "automation/Settings.h"
#include "common/Text.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

namespace kelvo {

namespace fs = std::filesystem;

namespace {

bool IsFolder(const fs::path& P) {
  std::error_code Ec;
  return fs::is_directory(P, Ec);
}

} // namespace

std::string ShippedDataDir(const std::string& ProgramDir) {
  // The ".." is folded away as text, so "/opt/k/bin" gives "/opt/k/share/kelvo" without resolving
  // links in ProgramDir.
  const fs::path Dir = (fs::path(ProgramDir) / ".." / "share" / "kelvo").lexically_normal();
  return IsFolder(Dir) ? Dir.string() : "";
}

std::string UserDataDir(const char* XdgDataHome, const char* Home) {
  // A relative XDG_DATA_HOME is invalid and to be ignored.
  if (XdgDataHome && XdgDataHome[0] == '/')
    return std::string(XdgDataHome) + "/kelvo";
  return UserHome(Home) + "/.local/share/kelvo";
}

std::string PrepareUserDataDir(const std::string& Dir, const std::string& Shipped) {
  std::error_code Ec;
  fs::create_directories(Dir, Ec);
  if (Ec || !IsFolder(Dir))
    return "Cannot create the data folder " + Dir + ": " +
           (Ec ? Ec.message() : std::string("it is not a folder"));
  const fs::path Maps = fs::path(Dir) / "maps";
  // A maps folder that is already there stays untouched, even an empty one.
  if (!Shipped.empty() && !fs::exists(Maps, Ec) && IsFolder(fs::path(Shipped) / "maps")) {
    // Copied under another name and renamed, so that an interrupted copy
    // never looks like the player's own maps folder.
    const fs::path Partial = fs::path(Dir) / ".maps.partial";
    // Leftovers must go first: without an overwrite option, fs::copy fails on a file that already
    // exists.
    fs::remove_all(Partial, Ec);
    fs::copy(fs::path(Shipped) / "maps", Partial, fs::copy_options::recursive, Ec);
    if (!Ec)
      fs::rename(Partial, Maps, Ec);
    if (Ec)
      fs::remove_all(Partial, Ec);
  }
  return "";
}

std::string FindChatLogUnder(const std::string& Root, int MaxDepth) {
  std::error_code Ec;
  std::vector<fs::path> Files, Folders;
  for (fs::directory_iterator It(Root, Ec), End; !Ec && It != End; It.increment(Ec)) {
    const fs::directory_entry& E = *It;
    // Kept apart from Ec, which ends the loop when set, so one entry of unreadable type does not
    // stop the search.
    std::error_code TypeEc;
    if (E.is_symlink(TypeEc) && E.is_directory(TypeEc))
      continue; // a link may lead back up and round for ever
    if (E.is_directory(TypeEc))
      Folders.push_back(E.path());
    else if (SameText(E.path().filename().string(), "chat.log"))
      Files.push_back(E.path());
  }
  if (!Files.empty())
    return std::min_element(Files.begin(), Files.end())->string();
  // Checked after the files, so a depth of 0 still searches Root itself and 1 adds its direct
  // subfolders.
  if (MaxDepth <= 0)
    return "";
  std::sort(Folders.begin(), Folders.end());
  for (const fs::path& F : Folders)
    if (std::string Found = FindChatLogUnder(F.string(), MaxDepth - 1); !Found.empty())
      return Found;
  return "";
}

std::string WineDriveC(const std::string& Prefix, const char* Home) {
  return (Prefix.empty() ? UserHome(Home) + "/.wine" : Prefix) + "/drive_c";
}

} // namespace kelvo
