#include "automation/Settings.h"

#include "common/IniFile.h"
#include "common/KelvoError.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kelvo {

namespace {

constexpr size_t MaxRecentFiles = 5;
// MRUCount comes from a file the user may edit or that may be damaged; a
// count of two billion would otherwise mean as many lookups and strings. The
// program itself never stores more than MaxRecentFiles.
constexpr int32_t MaxStoredRecentFiles = 1000;

// Creates Folder and any missing parents, each with Mode.
void MakeFolders(const std::string& Folder, mode_t Mode) {
  for (size_t Slash = Folder.find('/', 1);; Slash = Folder.find('/', Slash + 1)) {
    const std::string Part = Folder.substr(0, Slash);
    if (!Part.empty() && mkdir(Part.c_str(), Mode) != 0 && errno != EEXIST)
      return;
    if (Slash == std::string::npos)
      return;
  }
}

} // namespace

std::string UserConfigHome(const char* XdgConfigHome, const char* Home) {
  // A relative XDG_CONFIG_HOME is invalid and to be ignored.
  if (XdgConfigHome && XdgConfigHome[0] == '/')
    return XdgConfigHome;
  return UserHome(Home) + "/.config";
}

std::string UserHome(const char* Home) {
  if (Home && Home[0])
    return Home;
  if (const passwd* Pw = getpwuid(getuid()); Pw && Pw->pw_dir)
    return Pw->pw_dir;
  return "";
}

std::string SettingsFileName(const std::string& ProgramFile, const std::string& ConfigHome,
                             const std::function<bool(const std::string& File)>& Exists) {
  const size_t Slash = ProgramFile.rfind('/');
  const size_t NameStart = Slash == std::string::npos ? 0 : Slash + 1;
  // A dot at the start of the name marks a hidden file, not an extension.
  const size_t Dot = ProgramFile.rfind('.');
  const size_t NameEnd = Dot != std::string::npos && Dot > NameStart ? Dot : ProgramFile.size();
  const std::string Folder = Slash == std::string::npos ? "."
                             : Slash == 0               ? ""
                                                        : ProgramFile.substr(0, Slash);
  const std::string Beside = ProgramFile.substr(0, NameEnd) + ".ini";
  if (Exists(Beside) || Exists(Folder + "/CMakeCache.txt") || Exists(Folder + "/../CMakeCache.txt"))
    return Beside;
  // The user's own configuration is private.
  const std::string UserFolder = ConfigHome + "/kelvo";
  MakeFolders(UserFolder, 0700);
  return UserFolder + "/" + ProgramFile.substr(NameStart, NameEnd - NameStart) + ".ini";
}

std::string SettingsFileName(const std::string& ProgramFile) {
  return SettingsFileName(ProgramFile,
                          UserConfigHome(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME")),
                          [](const std::string& File) { return access(File.c_str(), F_OK) == 0; });
}

std::vector<std::string> ReadRecentFiles(const TIniFile& Ini) {
  const int32_t Count = std::min(Ini.ReadInteger("FileName", "MRUCount", 0), MaxStoredRecentFiles);
  std::vector<std::string> List;
  for (int32_t I = 0; I < Count; ++I)
    List.push_back(Ini.ReadString("Filename", "MRU" + std::to_string(I), ""));
  return List;
}

std::string AbsoluteFileName(std::string_view Name, const std::string& WorkingFolder) {
  if (WorkingFolder.empty() && (Name.empty() || Name.front() != '/'))
    return std::string(Name);
  std::string Full = !Name.empty() && Name.front() == '/' ? std::string(Name)
                                                          : WorkingFolder + "/" + std::string(Name);
  // Part by part: "." and empty parts go, everything else stays.
  std::string Out;
  size_t Start = 0;
  while (Start <= Full.size()) {
    size_t End = Full.find('/', Start);
    if (End == std::string::npos)
      End = Full.size();
    const std::string_view Part(Full.data() + Start, End - Start);
    if (!Part.empty() && Part != ".")
      (Out += '/') += Part;
    Start = End + 1;
  }
  return Out.empty() ? "/" : Out;
}

std::string WorkingFolder() {
  std::string Real;
  if (char* Cwd = getcwd(nullptr, 0)) {
    Real = Cwd;
    free(Cwd);
  }
  struct stat Pwd, Dot;
  if (const char* P = std::getenv("PWD"); P && P[0] == '/' && stat(P, &Pwd) == 0 &&
                                          stat(".", &Dot) == 0 && Pwd.st_dev == Dot.st_dev &&
                                          Pwd.st_ino == Dot.st_ino)
    return P;
  return Real;
}

void AddToRecentFiles(std::vector<std::string>& List, std::string_view Name,
                      const std::string& WorkingFolder) {
  if (Name.empty())
    return;
  const std::string Full = AbsoluteFileName(Name, WorkingFolder);
  // Exact: on Linux two names that differ only in case are two files.
  const auto Found = std::find_if(List.begin(), List.end(), [&](const std::string& Entry) {
    return !Entry.empty() && AbsoluteFileName(Entry, WorkingFolder) == Full;
  });
  if (Found != List.end() && Found == List.begin()) {
    *Found = Full; // a relative entry stored before becomes the path it means here
    return;
  }
  if (Found != List.end())
    List.erase(Found);
  List.insert(List.begin(), Full);
  while (List.size() > MaxRecentFiles)
    List.pop_back();
}

void WriteRecentFiles(TIniFile& Ini, const std::vector<std::string>& List) {
  // Checked up front so that a bad name changes nothing rather than leaving
  // a new count over half of the old entries.
  for (const auto& Entry : List)
    if (!TIniFile::IsStorableValue(Entry))
      throw KelvoError("Unable to write to " + Ini.FileName() +
                       ": a recent file name contains a line break");
  Ini.WriteInteger("FileName", "MRUCount", static_cast<int32_t>(List.size()));
  for (size_t I = 0; I < List.size(); ++I)
    Ini.WriteString("Filename", "MRU" + std::to_string(I), List[I]);
}

} // namespace kelvo
