#include "common/FileReplace.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kelvo {

namespace {

constexpr size_t npos = std::string::npos;

bool WriteAll(int Fd, std::string_view Data) {
  while (!Data.empty()) {
    const ssize_t N = write(Fd, Data.data(), Data.size());
    if (N < 0) {
      if (errno == EINTR)
        continue;
      return false;
    }
    Data.remove_prefix(static_cast<size_t>(N));
  }
  return true;
}

std::string FolderOf(const std::string& Path) {
  const size_t Slash = Path.rfind('/');
  return Slash == npos ? "." : Slash == 0 ? "/" : Path.substr(0, Slash);
}

// "<folder>/.<name>" with the name cut so that a suffix keeps the whole
// within NAME_MAX however long the file name is.
std::string HiddenBeside(const std::string& Path) {
  const size_t Slash = Path.rfind('/');
  const std::string Base = Path.substr(Slash == npos ? 0 : Slash + 1).substr(0, 200);
  return (Slash == npos ? "" : Path.substr(0, Slash + 1)) + "." + Base;
}

constexpr int TempSuffixLength = 6; // mkstemp's "XXXXXX"
constexpr time_t StaleTempSeconds = 60;

// Removes temporary files that an interrupted write of Path left behind: our
// naming pattern, a regular file of ours, and either untouched for a minute
// (a write in progress in another program is younger than that) or, with
// LockHeld, of any age (no other writer can be at work).
void RemoveStaleTemporaries(const std::string& Path, bool LockHeld) {
  const std::string Hidden = HiddenBeside(Path);
  const std::string Dir = FolderOf(Path);
  const std::string Prefix =
      Hidden.substr(Hidden.rfind('/') == npos ? 0 : Hidden.rfind('/') + 1) + ".";
  DIR* D = opendir(Dir.c_str());
  if (!D)
    return;
  const time_t Now = time(nullptr);
  while (const dirent* E = readdir(D)) {
    const std::string_view Name = E->d_name;
    if (Name.size() != Prefix.size() + TempSuffixLength || Name.substr(0, Prefix.size()) != Prefix)
      continue;
    bool Pattern = true;
    for (const char C : Name.substr(Prefix.size()))
      Pattern = Pattern && std::isalnum(static_cast<unsigned char>(C));
    struct stat St;
    const std::string Full = Dir + "/" + std::string(Name);
    if (Pattern && lstat(Full.c_str(), &St) == 0 && S_ISREG(St.st_mode) && St.st_uid == geteuid() &&
        (LockHeld || Now - St.st_mtime > StaleTempSeconds))
      unlink(Full.c_str());
  }
  closedir(D);
}

} // namespace

mode_t CurrentUmask() {
  // Read rather than set-and-restore: umask() would briefly change the mask
  // for every thread of the process.
  if (FILE* F = std::fopen("/proc/self/status", "re")) {
    char Buf[256];
    while (std::fgets(Buf, sizeof Buf, F)) {
      unsigned Mask;
      if (std::sscanf(Buf, "Umask: %o", &Mask) == 1) {
        std::fclose(F);
        return static_cast<mode_t>(Mask);
      }
    }
    std::fclose(F);
  }
  const mode_t Mask = umask(022);
  umask(Mask);
  return Mask;
}

bool ResolveLinks(std::string& Path) {
  for (int Hop = 0; Hop < 40; ++Hop) {
    struct stat St;
    if (lstat(Path.c_str(), &St) != 0 || !S_ISLNK(St.st_mode))
      return true;
    std::string Target(PATH_MAX, '\0');
    const ssize_t N = readlink(Path.c_str(), Target.data(), Target.size());
    if (N <= 0 || static_cast<size_t>(N) >= Target.size())
      return false;
    Target.resize(static_cast<size_t>(N));
    if (Target.front() != '/') {
      const size_t Slash = Path.rfind('/');
      if (Slash != npos)
        Target.insert(0, Path, 0, Slash + 1);
    }
    Path = std::move(Target);
  }
  return false;
}

std::string SystemReason(int Error) {
  return std::strerror(Error);
}

namespace {

std::string Replace(const std::string& Path, std::string_view Data, std::optional<mode_t> NewMode,
                    bool LockHeld) {
  struct stat Old;
  const bool Existed = stat(Path.c_str(), &Old) == 0;
  // Renaming over a file needs only the folder's permission; a file its
  // owner made read-only must stay as it is all the same.
  if (Existed &&
      ((Old.st_mode & 0222) == 0 || faccessat(AT_FDCWD, Path.c_str(), W_OK, AT_EACCESS) != 0))
    return "the file is read-only";
  const mode_t Mode = NewMode   ? *NewMode
                      : Existed ? (Old.st_mode & 07777)
                                : (0644 & ~CurrentUmask());

  RemoveStaleTemporaries(Path, LockHeld);
  std::string Temp = HiddenBeside(Path) + ".XXXXXX";
  const int Fd = mkostemp(Temp.data(), O_CLOEXEC);
  if (Fd < 0)
    return SystemReason(errno);
  int Error = 0;
  if (!WriteAll(Fd, Data) || fchmod(Fd, Mode) != 0 || fsync(Fd) != 0)
    Error = errno;
  if (close(Fd) != 0 && Error == 0)
    Error = errno;
  if (Error == 0 && rename(Temp.c_str(), Path.c_str()) != 0)
    Error = errno;
  if (Error != 0) {
    unlink(Temp.c_str());
    return SystemReason(Error);
  }
  // Makes the rename itself durable; the new content is in place either way.
  const int DirFd = open(FolderOf(Path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (DirFd >= 0) {
    fsync(DirFd);
    close(DirFd);
  }
  return "";
}

} // namespace

std::string ReplaceFile(const std::string& Path, std::string_view Data,
                        std::optional<mode_t> NewMode) {
  return Replace(Path, Data, NewMode, false);
}

std::string ReplaceFile(const std::string& Path, std::string_view Data, std::optional<mode_t> Mode,
                        const TWriteLock& Lock) {
  return Replace(Path, Data, Mode, Lock.Error().empty());
}

TWriteLock::TWriteLock(const std::string& Path) {
  const std::string LockName = HiddenBeside(Path) + ".lock";
  FFd = open(LockName.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644 & ~CurrentUmask());
  if (FFd < 0) {
    FError = SystemReason(errno);
    return;
  }
  while (flock(FFd, LOCK_EX) != 0) {
    if (errno != EINTR) {
      FError = SystemReason(errno);
      return;
    }
  }
}

TWriteLock::~TWriteLock() {
  if (FFd >= 0)
    close(FFd); // also lets the lock go
}

} // namespace kelvo
