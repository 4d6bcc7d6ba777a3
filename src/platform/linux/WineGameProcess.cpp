/*
 * Finds the running game in a process table, works out which Wine build runs it, and tells whether
 * a build fits a prefix. FindWineGame collects the numeric folders, Inspect turns each into a
 * ranked TCandidate from its cmdline, cwd, exe and environ, and the highest rank wins. For a game
 * outside Flatpak, WineLoaderFor must turn the exe link into a loader that can be run, or the
 * candidate is dropped. Separately, WineInfFor uses FindProgram to locate a build's wine.inf,
 * whose modification time PrefixOfAnotherWine compares with the prefix's stamp. Nothing is kept
 * between calls, and failed lookups give empty results.
 */
#include "platform/linux/WineGameProcess.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace kelvo {

namespace fs = std::filesystem;

namespace {

// A whole /proc file (its size reads as 0, so it is read to its end);
// nothing when it cannot be read.
std::optional<std::string> ReadAll(const std::string& Path) {
  const int Fd = open(Path.c_str(), O_RDONLY | O_CLOEXEC);
  if (Fd < 0)
    return std::nullopt;
  std::string Data;
  char Chunk[4096];
  for (;;) {
    const ssize_t N = read(Fd, Chunk, sizeof Chunk);
    if (N < 0 && errno == EINTR)
      continue;
    if (N < 0) {
      close(Fd);
      return std::nullopt;
    }
    if (N == 0)
      break;
    Data.append(Chunk, static_cast<size_t>(N));
  }
  close(Fd);
  return Data;
}

// The parts are views into Text, so the buffer behind it must outlive them. A closing NUL adds no
// empty part: "a", NUL, "b", NUL gives "a" and "b". Two NULs in a row do give an empty part
// between them.
std::vector<std::string_view> SplitNul(std::string_view Text) {
  std::vector<std::string_view> Parts;
  while (!Text.empty()) {
    const size_t End = Text.find('\0');
    Parts.push_back(Text.substr(0, End));
    if (End == std::string_view::npos)
      break;
    Text.remove_prefix(End + 1);
  }
  return Parts;
}

// The file name after a Unix or a Windows path.
std::string_view BaseName(std::string_view Path) {
  const size_t Sep = Path.find_last_of("/\\");
  return Sep == std::string_view::npos ? Path : Path.substr(Sep + 1);
}

// Folds A to Z only, independent of the locale; other bytes must match exactly.
bool SameAscii(std::string_view A, std::string_view B) {
  if (A.size() != B.size())
    return false;
  for (size_t I = 0; I < A.size(); ++I) {
    const auto Lower = [](char C) { return C >= 'A' && C <= 'Z' ? char(C - 'A' + 'a') : C; };
    if (Lower(A[I]) != Lower(B[I]))
      return false;
  }
  return true;
}

// Looks at all arguments, since the loader's own path may come before the program's. Whole file
// names are compared, so "camelot.exe.bak" does not match.
bool NamesProgram(const std::vector<std::string_view>& Argv, std::string_view Program) {
  for (std::string_view Arg : Argv)
    if (SameAscii(BaseName(Arg), Program))
      return true;
  return false;
}

std::optional<std::string> ReadLink(const std::string& Path) {
  std::error_code Ec;
  const fs::path Target = fs::read_symlink(Path, Ec);
  if (Ec)
    return std::nullopt;
  return Target.string();
}

// The same folder, links and "." or ".." resolved as far as it exists.
std::string RealFolder(const std::string& Path) {
  std::error_code Ec;
  fs::path Real = fs::weakly_canonical(fs::absolute(Path, Ec), Ec);
  if (Ec)
    return fs::path(Path).lexically_normal().string();
  std::string Text = Real.string();
  // "/a/b/" and "/a/b" must compare equal; the size check keeps the root folder "/" from becoming
  // empty.
  while (Text.size() > 1 && Text.back() == '/')
    Text.pop_back();
  return Text;
}

bool IsWineExecutable(std::string_view Name) {
  return Name == "wine" || Name == "wine64" || Name == "wine-preloader" ||
         Name == "wine64-preloader";
}

bool Executable(const fs::path& Path) {
  struct stat St;
  // stat follows links, so a link to a loader counts. The regular file test is needed because
  // folders pass X_OK too.
  return stat(Path.c_str(), &St) == 0 && S_ISREG(St.st_mode) && access(Path.c_str(), X_OK) == 0;
}

// The [Application] name of a sandbox's .flatpak-info.
std::string FlatpakInfoApp(const std::string& Info) {
  bool InApplication = false;
  size_t Pos = 0;
  while (Pos < Info.size()) {
    size_t End = Info.find('\n', Pos);
    if (End == std::string::npos)
      End = Info.size();
    const std::string_view Line(Info.data() + Pos, End - Pos);
    Pos = End + 1;
    // Each section header sets the flag anew, so a "name=" line under another section is not
    // taken.
    if (Line.starts_with("["))
      InApplication = Line.starts_with("[Application]");
    else if (InApplication && Line.starts_with("name="))
      return std::string(Line.substr(5));
  }
  return "";
}

// Inspect can return with Game partly filled and Rank still -1, so Rank has to be checked before
// Game is used.
struct TCandidate {
  TWineGameProcess Game;
  int Rank = -1;
};

// The process Pid as a candidate for the game; Rank stays -1 when it is
// not the game or cannot be read.
TCandidate Inspect(const std::string& ProcRoot, const std::string& Pid,
                   const std::string& RealLogFolder) {
  TCandidate C;
  const std::string Dir = ProcRoot + "/" + Pid;
  const std::optional<std::string> CmdLine = ReadAll(Dir + "/cmdline");
  if (!CmdLine)
    return C;
  const std::vector<std::string_view> Argv = SplitNul(*CmdLine);
  // The helper is a Wine program too and could match by its working folder, so it is ruled out
  // before either test.
  if (NamesProgram(Argv, "kelvo-keyhelper.exe"))
    return C;
  const bool ByName = NamesProgram(Argv, "camelot.exe");
  bool ByFolder = false;
  if (!RealLogFolder.empty())
    if (const std::optional<std::string> Cwd = ReadLink(Dir + "/cwd"))
      ByFolder = RealFolder(*Cwd) == RealLogFolder;
  if (!ByName && !ByFolder)
    return C;
  // A shell or a launcher's wrapper names the game too, or works in its
  // folder: only a process that Wine runs is the game.
  std::optional<std::string> Exe = ReadLink(Dir + "/exe");
  // The names must match in full: the link of a replaced file reads "wine64 (deleted)" and is
  // turned down here.
  if (!Exe || !IsWineExecutable(BaseName(*Exe)))
    return C;
  const std::optional<std::string> Environ = ReadAll(Dir + "/environ");
  if (!Environ)
    return C;

  TWineGameProcess& G = C.Game;
  G.Pid = std::atoi(Pid.c_str());
  for (std::string_view Entry : SplitNul(*Environ)) {
    // Split at the first "=", as a value may hold more of them: "A=b=c" is the name "A" with the
    // value "b=c".
    const size_t Eq = Entry.find('=');
    if (Eq == std::string_view::npos)
      continue;
    const std::string_view Name = Entry.substr(0, Eq);
    const std::string Value(Entry.substr(Eq + 1));
    if (Name == "WINEPREFIX")
      G.Prefix = Value;
    else if (Name == "FLATPAK_ID")
      G.FlatpakApp = Value;
    else if (Name == "WINEDLLPATH" || Name == "LD_LIBRARY_PATH" || Name == "WINESERVER" ||
             Name == "WINELOADER")
      G.WineEnvironment.emplace_back(std::string(Name), Value);
  }
  // The "root" link leads to the root folder as that process sees it, so this finds the file
  // inside its sandbox.
  const std::string FlatpakInfo = Dir + "/root/.flatpak-info";
  G.Flatpak = !G.FlatpakApp.empty() || access(FlatpakInfo.c_str(), F_OK) == 0;
  if (G.Flatpak) {
    // FLATPAK_ID wins over the file. If the file cannot be read either, the id stays empty and the
    // game still counts as a Flatpak one.
    if (G.FlatpakApp.empty())
      G.FlatpakApp = FlatpakInfoApp(ReadAll(FlatpakInfo).value_or(""));
  } else {
    G.Loader = WineLoaderFor(*Exe);
    if (G.Loader.empty())
      return C; // a Wine build since removed or replaced: none to run
  }
  // Set last, so that each earlier return leaves -1. camelot.exe working in the log folder gets 2,
  // camelot.exe elsewhere 1, and another Wine program in that folder 0.
  C.Rank = ByName && ByFolder ? 2 : ByName ? 1 : 0;
  return C;
}

} // namespace

// A loader is returned as it is, a preloader is exchanged for a loader in its folder:
// "/opt/wine/bin/wine64-preloader" gives "/opt/wine/bin/wine64", or "/opt/wine/bin/wine" when no
// executable wine64 is there.
std::string WineLoaderFor(const std::string& Exe) {
  // A Wine build replaced on disk while the game runs: the new one would
  // not match the running wineserver.
  if (Exe.ends_with(" (deleted)"))
    return "";
  const fs::path Path(Exe);
  const std::string Name = Path.filename().string();
  if (!IsWineExecutable(Name))
    return "";
  std::array<const char*, 2> Loaders{"wine64", "wine"};
  if (Name == "wine" || Name == "wine-preloader")
    Loaders = {"wine", "wine64"};
  if (!Name.ends_with("-preloader"))
    return Executable(Path) ? Exe : "";
  for (const char* Loader : Loaders)
    if (const fs::path Beside = Path.parent_path() / Loader; Executable(Beside))
      return Beside.string();
  return "";
}

std::optional<TWineGameProcess> FindWineGame(const std::string& ProcRoot,
                                             const std::string& LogFolder) {
  DIR* D = opendir(ProcRoot.c_str());
  if (!D)
    return std::nullopt;
  // Resolved once for all processes. An empty LogFolder has to stay empty, which Inspect takes as
  // nothing to compare.
  const std::string RealLog = LogFolder.empty() ? "" : RealFolder(LogFolder);
  const std::string Self = std::to_string(getpid());
  std::vector<std::string> Pids;
  while (const dirent* E = readdir(D)) {
    const std::string_view Name = E->d_name;
    // Only names made of digits are processes. They are copied, because the next readdir may
    // overwrite the entry.
    if (!Name.empty() && Name.find_first_not_of("0123456789") == std::string_view::npos &&
        Name != Self)
      Pids.emplace_back(Name);
  }
  closedir(D);
  // The oldest process first: the game rather than one it started.
  std::sort(Pids.begin(), Pids.end(), [](const std::string& A, const std::string& B) {
    // Comparing lengths first gives numeric order without converting: "999" comes before "1000",
    // which plain text order would reverse.
    return A.size() != B.size() ? A.size() < B.size() : A < B;
  });
  TCandidate Best;
  for (const std::string& Pid : Pids) {
    TCandidate C = Inspect(ProcRoot, Pid, RealLog);
    // Strictly greater, so among equal ranks the first in the sorted order stays.
    if (C.Rank > Best.Rank)
      Best = std::move(C);
  }
  if (Best.Rank < 0)
    return std::nullopt;
  return std::move(Best.Game);
}

// A Command with a slash is returned unchecked, so the result may name a file that does not exist.
std::string FindProgram(const std::string& Command, const std::string& SearchPath) {
  if (Command.find('/') != std::string::npos)
    return Command;
  size_t Pos = 0;
  // The "<=" lets an empty last entry count. For "/usr/bin:" the second round starts at 9, the
  // size of the text, and looks in "."; an empty SearchPath also gives one round in ".".
  while (Pos <= SearchPath.size()) {
    size_t End = SearchPath.find(':', Pos);
    if (End == std::string::npos)
      End = SearchPath.size();
    const std::string Dir = End > Pos ? SearchPath.substr(Pos, End - Pos) : ".";
    if (const fs::path Candidate = fs::path(Dir) / Command; Executable(Candidate))
      return Candidate.string();
    Pos = End + 1;
  }
  return "";
}

std::string WineInfFor(const std::string& Command, const std::string& SearchPath) {
  const std::string Found = FindProgram(Command, SearchPath);
  if (Found.empty())
    return "";
  const fs::path Program(Found);
  std::error_code Ec;
  std::vector<fs::path> Loaders;
  // The link's target comes first, as the build's other files lie relative to it. If it cannot be
  // resolved, only the path as given is tried.
  if (const fs::path Real = fs::canonical(Program, Ec); !Ec)
    Loaders.push_back(Real);
  Loaders.push_back(fs::absolute(Program, Ec).lexically_normal());
  for (const fs::path& Loader : Loaders) {
    const fs::path Dir = Loader.parent_path();
    // For "/opt/wine/bin/wine64" the first entry becomes "/opt/wine/share/wine/wine.inf". The
    // order decides when several of these files exist.
    for (const fs::path& Inf : {Dir / "../share/wine/wine.inf", Dir / "../../share/wine/wine.inf",
                                Dir / "wine.inf", Dir / "loader/wine.inf"})
      if (fs::is_regular_file(Inf, Ec))
        return Inf.lexically_normal().string();
  }
  return "";
}

// Empty means no conflict was found, which includes a stamp or a wine.inf that cannot be read.
std::string PrefixOfAnotherWine(const std::string& Prefix, const std::string& WineInf) {
  if (WineInf.empty())
    return "";
  const std::optional<std::string> Stamp = ReadAll(Prefix + "/.update-timestamp");
  if (!Stamp)
    return ""; // a fresh prefix: whichever Wine runs first sets it up
  // Read as Wine reads it: "disable" first, else the leading number.
  if (Stamp->starts_with("disable"))
    return "";
  struct stat St;
  if (stat(WineInf.c_str(), &St) != 0)
    return "";
  // Parsing stops at the first character that is no digit, so a line end after the number does no
  // harm. A stamp without a number reads as 0.
  const unsigned long long Made = std::strtoull(Stamp->c_str(), nullptr, 10);
  // Tested for equality, not order: an older build conflicts just as a newer one does.
  if (Made == static_cast<unsigned long long>(St.st_mtime))
    return "";
  return "the Wine prefix " + Prefix + " was set up by another Wine build (its " +
         ".update-timestamp is " + std::to_string(Made) + ", the time of " + WineInf + " is " +
         std::to_string(static_cast<long long>(St.st_mtime)) + ")";
}

} // namespace kelvo
