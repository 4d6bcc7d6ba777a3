#include "common/IniFile.h"

#include "common/KelvoError.h"
#include "common/Text.h"

#include <atomic>
#include <cctype>
#include <chrono>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kelvo {

namespace {

// Files written by every INI object of this program: a cache that sees this
// change asks the disk again at once.
std::atomic<uint64_t> WriteCount{0};

constexpr size_t MaxValueLength = 2047;
constexpr size_t npos = std::string::npos;

// The line without its line end; a CR before the LF (or at the very end of
// the file) belongs to the line end.
std::string_view Content(std::string_view Line) {
  if (!Line.empty() && Line.back() == '\n')
    Line.remove_suffix(1);
  if (!Line.empty() && Line.back() == '\r')
    Line.remove_suffix(1);
  return Line;
}

std::string_view Ending(std::string_view Line) {
  return Line.substr(Content(Line).size());
}

std::string_view TrimLeft(std::string_view S) {
  size_t B = 0;
  while (B < S.size() && static_cast<unsigned char>(S[B]) <= ' ')
    ++B;
  return S.substr(B);
}

bool IsSectionLine(std::string_view Line) {
  const std::string_view S = TrimLeft(Content(Line));
  return !S.empty() && S.front() == '[';
}

std::string_view SectionName(std::string_view Line) {
  std::string_view S = TrimLeft(Content(Line));
  S.remove_prefix(1);
  return TrimView(S.substr(0, S.find(']')));
}

// Splits a key line into trimmed key and value; false for section headers,
// comments and lines without "=".
bool SplitKeyLine(std::string_view Line, std::string_view& Key, std::string_view& Value) {
  const std::string_view S = Content(Line);
  const std::string_view Lead = TrimLeft(S);
  if (Lead.empty() || Lead.front() == '[' || Lead.front() == ';')
    return false;
  const size_t Eq = S.find('=');
  if (Eq == npos)
    return false;
  Key = TrimView(S.substr(0, Eq));
  Value = TrimView(S.substr(Eq + 1));
  return true;
}

// One past the last line of the section whose header is at Header.
size_t SectionEnd(const std::vector<std::string>& Lines, size_t Header) {
  size_t I = Header + 1;
  while (I < Lines.size() && !IsSectionLine(Lines[I]))
    ++I;
  return I;
}

bool HasLineBreak(std::string_view S) {
  return S.find_first_of("\r\n") != npos;
}

// The line end for new lines: CR LF when most lines of the file use it.
std::string_view DominantEnding(const std::vector<std::string>& Lines) {
  size_t CrLf = 0, Lf = 0;
  for (const auto& L : Lines) {
    const std::string_view E = Ending(L);
    if (E == "\r\n")
      ++CrLf;
    else if (E == "\n")
      ++Lf;
  }
  return CrLf > Lf ? "\r\n" : "\n";
}

// Gives a line that is about to get a successor a line end of its own.
void EndLine(std::string& Line, std::string_view NewEnding) {
  if (!Line.empty() && Line.back() == '\n')
    return;
  if (!Line.empty() && Line.back() == '\r')
    Line += '\n';
  else
    Line += NewEnding;
}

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

// Follows symbolic links so that a write replaces the file a link points to
// and the link itself survives. A dangling link resolves to the missing file.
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
// naming pattern, a regular file of ours, untouched for a minute (a write in
// progress in another program is younger than that).
void RemoveStaleTemporaries(const std::string& Path) {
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
        Now - St.st_mtime > StaleTempSeconds)
      unlink(Full.c_str());
  }
  closedir(D);
}

std::string SystemReason(int Error) {
  return std::strerror(Error);
}

// Writes Data to a temporary file beside Path and renames it over Path.
// REQUIRES: Path has no symbolic link left to follow. Returns "" on success,
// else why it failed.
std::string ReplaceFile(const std::string& Path, std::string_view Data) {
  struct stat Old;
  const bool Existed = stat(Path.c_str(), &Old) == 0;
  // Renaming over a file needs only the folder's permission; a file its
  // owner made read-only must stay as it is all the same.
  if (Existed &&
      ((Old.st_mode & 0222) == 0 || faccessat(AT_FDCWD, Path.c_str(), W_OK, AT_EACCESS) != 0))
    return "the file is read-only";
  const mode_t Mode = Existed ? (Old.st_mode & 07777) : (0644 & ~CurrentUmask());

  RemoveStaleTemporaries(Path);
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

// An exclusive advisory lock on "<folder>/.<name>.lock", held while alive.
class TWriteLock final {
public:
  explicit TWriteLock(const std::string& Path) {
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
  ~TWriteLock() {
    if (FFd >= 0)
      close(FFd); // also lets the lock go
  }
  TWriteLock(const TWriteLock&) = delete;
  TWriteLock& operator=(const TWriteLock&) = delete;
  // Why the lock could not be taken; "" when it is held.
  const std::string& Error() const { return FError; }

private:
  int FFd = -1;
  std::string FError;
};

bool Identify(const std::string& FileName, TIniFile::TIdentity& Id) {
  struct stat St;
  if (stat(FileName.c_str(), &St) != 0) {
    Id = TIniFile::TIdentity{};
    return errno == ENOENT || errno == ENOTDIR;
  }
  Id.Exists = true;
  Id.Dev = static_cast<uint64_t>(St.st_dev);
  Id.Ino = static_cast<uint64_t>(St.st_ino);
  Id.Size = static_cast<int64_t>(St.st_size);
  Id.MSec = static_cast<int64_t>(St.st_mtim.tv_sec);
  Id.MNsec = static_cast<int64_t>(St.st_mtim.tv_nsec);
  Id.CSec = static_cast<int64_t>(St.st_ctim.tv_sec);
  Id.CNsec = static_cast<int64_t>(St.st_ctim.tv_nsec);
  return true;
}

// By its byte order mark, which Windows editors write for UTF-16. (A guess
// from zero bytes would be fooled by a file our own write had added lines to.)
bool LooksLikeUtf16(std::string_view Data) {
  return Data.starts_with("\xFF\xFE") || Data.starts_with("\xFE\xFF");
}

// Reads FileName into Text; Missing leaves Text empty.
TIniFile::TState Load(const std::string& FileName, TIniFile::TText& Text) {
  Text = TIniFile::TText{};
  // O_NONBLOCK keeps a FIFO in place of the file from blocking the read.
  const int Fd = open(FileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (Fd < 0)
    return errno == ENOENT || errno == ENOTDIR ? TIniFile::TState::Missing
                                               : TIniFile::TState::Unreadable;
  std::string Data;
  struct stat St;
  bool Ok = fstat(Fd, &St) == 0 && S_ISREG(St.st_mode);
  char Buf[65536];
  while (Ok) {
    const ssize_t N = read(Fd, Buf, sizeof Buf);
    if (N < 0 && errno == EINTR)
      continue;
    if (N <= 0) {
      Ok = N == 0;
      break;
    }
    Data.append(Buf, static_cast<size_t>(N));
  }
  close(Fd);
  if (!Ok)
    return TIniFile::TState::Unreadable;
  if (LooksLikeUtf16(Data))
    return TIniFile::TState::Utf16;
  size_t Start = 0;
  if (Data.compare(0, 3, "\xEF\xBB\xBF") == 0) {
    Text.Bom = true;
    Start = 3;
  }
  while (Start < Data.size()) {
    const size_t Lf = Data.find('\n', Start);
    const size_t End = Lf == npos ? Data.size() : Lf + 1;
    Text.Lines.emplace_back(Data, Start, End - Start);
    Start = End;
  }
  return TIniFile::TState::Read;
}

// The key of a section, or of a key in a section, in the lookup index: the
// folded section's length first, so that no two pairs share a key.
void IndexKey(std::string& Out, std::string_view Section, const std::string_view* Key) {
  Out.clear();
  Section = TrimView(Section);
  Out += std::to_string(Section.size());
  Out += ':';
  AppendFolded(Out, Section);
  if (Key)
    AppendFolded(Out, TrimView(*Key));
}

} // namespace

// ---- The text of a file ----

void TIniFile::TText::Index() const {
  FSections.clear();
  FKeys.clear();
  std::string K;
  bool InFirst = false; // within the first section of its name
  std::string_view Section;
  for (size_t I = 0; I < Lines.size(); ++I) {
    if (IsSectionLine(Lines[I])) {
      Section = SectionName(Lines[I]);
      IndexKey(K, Section, nullptr);
      InFirst = FSections.emplace(K, I).second;
      continue;
    }
    std::string_view Key, Value;
    if (InFirst && SplitKeyLine(Lines[I], Key, Value)) {
      IndexKey(K, Section, &Key);
      FKeys.emplace(K, I);
    }
  }
  FIndexed = true;
}

size_t TIniFile::TText::FindSection(std::string_view Section) const {
  if (!FIndexed)
    Index();
  IndexKey(FLookup, Section, nullptr);
  const auto It = FSections.find(FLookup);
  return It == FSections.end() ? npos : It->second;
}

size_t TIniFile::TText::FindKey(std::string_view Section, std::string_view Key) const {
  if (!FIndexed)
    Index();
  IndexKey(FLookup, Section, &Key);
  const auto It = FKeys.find(FLookup);
  return It == FKeys.end() ? npos : It->second;
}

void TIniFile::TText::Apply(std::string_view Section, std::string_view Key,
                            std::string_view Value) {
  Section = TrimView(Section);
  Key = TrimView(Key);
  const std::string_view NewEnding = DominantEnding(Lines);
  const auto KeyLine = [&](std::string_view Name) {
    std::string L(Name);
    L += '=';
    L += Value;
    return L;
  };
  const size_t Header = FindSection(Section);
  if (const size_t At = FindKey(Section, Key); At != npos) {
    std::string_view FileKey, Old;
    SplitKeyLine(Lines[At], FileKey, Old);
    Lines[At] = KeyLine(FileKey) + std::string(Ending(Lines[At]));
  } else if (Header != npos) {
    // After the section's last key, else after its last non-blank line, so
    // that the blank lines (and a comment) leading to the next section stay
    // in front of it.
    const size_t End = SectionEnd(Lines, Header);
    size_t After = Header, LastKey = npos;
    for (size_t I = Header + 1; I < End; ++I) {
      std::string_view K, V;
      if (SplitKeyLine(Lines[I], K, V))
        LastKey = I;
      if (!TrimView(Content(Lines[I])).empty())
        After = I;
    }
    if (LastKey != npos)
      After = LastKey;
    EndLine(Lines[After], NewEnding);
    Lines.insert(Lines.begin() + static_cast<std::ptrdiff_t>(After) + 1,
                 KeyLine(Key) + std::string(NewEnding));
  } else {
    if (!Lines.empty())
      EndLine(Lines.back(), NewEnding);
    std::string NewHeader = "[";
    NewHeader.append(Section).append("]").append(NewEnding);
    Lines.push_back(std::move(NewHeader));
    Lines.push_back(KeyLine(Key) + std::string(NewEnding));
  }
  FIndexed = false;
}

// ---- The file ----

TIniFile::TIniFile(std::string FileName) : FFileName(std::move(FileName)) {
  // Identified before reading: a change made while reading shows up as a
  // different identity afterwards.
  TIdentity Id;
  const bool Known = Identify(FFileName, Id);
  FState = Load(FFileName, FText);
  if (Known)
    FIdentity = Id;
}

void TIniFile::CheckReadable() const {
  if (FState == TState::Utf16)
    throw KelvoError("Cannot use " + FFileName +
                     ": it is saved as UTF-16; save it as ANSI or UTF-8 text");
}

std::string TIniFile::ReadString(std::string_view Section, std::string_view Key,
                                 std::string_view Default) const {
  CheckReadable();
  const size_t I = FText.FindKey(Section, Key);
  if (I == npos)
    return std::string(Default);
  std::string_view K, V;
  SplitKeyLine(FText.Lines[I], K, V);
  if (V.size() >= 2 && (V.front() == '"' || V.front() == '\'') && V.back() == V.front())
    V = V.substr(1, V.size() - 2);
  return std::string(V.substr(0, MaxValueLength));
}

int32_t TIniFile::ReadInteger(std::string_view Section, std::string_view Key,
                              int32_t Default) const {
  return StrToIntDef(ReadString(Section, Key, ""), Default);
}

bool TIniFile::ValueExists(std::string_view Section, std::string_view Key) const {
  CheckReadable();
  return FText.FindKey(Section, Key) != npos;
}

bool TIniFile::IsStorableKey(std::string_view Key) {
  // Line breaks count before trimming, which would drop one at either end.
  if (Key.find_first_of("\r\n=") != npos)
    return false;
  Key = TrimView(Key);
  return !Key.empty() && Key.front() != '[' && Key.front() != ';';
}

bool TIniFile::IsStorableValue(std::string_view Value) {
  return !HasLineBreak(Value);
}

void TIniFile::WriteString(std::string_view Section, std::string_view Key, std::string_view Value) {
  const auto Refuse = [this](const char* Why) {
    throw KelvoError("Unable to write to " + FFileName + ": " + Why);
  };
  // Line breaks are checked before trimming, which would drop one at either end.
  if (HasLineBreak(Section))
    Refuse("a section name contains a line break");
  if (HasLineBreak(Key))
    Refuse("a key contains a line break");
  const std::string_view S = TrimView(Section), K = TrimView(Key);
  if (S.empty())
    Refuse("a section name is empty");
  if (S.find(']') != npos)
    Refuse("a section name contains ']'");
  if (K.empty())
    Refuse("a key is empty");
  if (K.find('=') != npos)
    Refuse("a key contains '='");
  if (K.front() == '[' || K.front() == ';')
    Refuse("a key begins with '[' or ';'");
  if (!IsStorableValue(Value))
    Refuse("a value contains a line break");

  TWrite W{std::string(S), std::string(K), std::string(Value)};
  if (FHolding) {
    FText.Apply(W.Section, W.Key, W.Value);
    FHeld.push_back(std::move(W));
    return;
  }
  Commit({W});
}

void TIniFile::WriteInteger(std::string_view Section, std::string_view Key, int32_t Value) {
  WriteString(Section, Key, std::to_string(Value));
}

void TIniFile::BeginUpdate() {
  if (FHolding)
    return;
  FHolding = true;
  FBeforeHolding = FText;
}

void TIniFile::UpdateFile() {
  if (!FHolding)
    return;
  std::vector<TWrite> Writes = std::move(FHeld);
  FHeld.clear();
  FHolding = false;
  if (Writes.empty())
    return;
  try {
    Commit(Writes);
  } catch (...) {
    FText = std::move(FBeforeHolding);
    throw;
  }
}

void TIniFile::Commit(const std::vector<TWrite>& Writes) {
  const auto Fail = [this](const std::string& Why) {
    throw KelvoError("Unable to write to " + FFileName + ": " + Why);
  };
  // The lock and the replacement belong to the file a link points to, so
  // that the link survives and every way to the file shares one lock.
  std::string Path = FFileName;
  if (!ResolveLinks(Path))
    Fail("too many symbolic links");
  const TWriteLock Lock(Path);
  if (!Lock.Error().empty())
    Fail(Lock.Error());
  // Afresh under the lock: another program may have written since we read.
  TText Fresh;
  switch (Load(Path, Fresh)) {
  case TState::Unreadable:
    Fail("the file could not be read"); // writing would replace content never seen
    break;
  case TState::Utf16:
    Fail("it is saved as UTF-16; save it as ANSI or UTF-8 text");
    break;
  case TState::Missing:
  case TState::Read:
    break;
  }
  for (const TWrite& W : Writes)
    Fresh.Apply(W.Section, W.Key, W.Value);
  std::string Data = Fresh.Bom ? "\xEF\xBB\xBF" : "";
  for (const auto& L : Fresh.Lines)
    Data += L;
  if (const std::string Why = ReplaceFile(Path, Data); !Why.empty())
    Fail(Why);
  WriteCount.fetch_add(1, std::memory_order_relaxed);
  TIdentity Id;
  if (Identify(Path, Id))
    FIdentity = Id;
  else
    FIdentity.reset();
  FText = std::move(Fresh);
  FState = TState::Read;
}

bool TIniFile::ChangedOnDisk() const {
  TIdentity Now;
  return !Identify(FFileName, Now) || !FIdentity || !(*FIdentity == Now);
}

uint64_t TIniFile::WritesInProgram() {
  return WriteCount.load(std::memory_order_relaxed);
}

// ---- The cache ----

TIniFileCache::TIniFileCache(int64_t RecheckAfterMs, TNow Now)
    : FRecheckAfter(RecheckAfterMs), FNow(std::move(Now)) {
  if (!FNow)
    FNow = [] {
      return std::chrono::duration_cast<std::chrono::milliseconds>(
                 std::chrono::steady_clock::now().time_since_epoch())
          .count();
    };
}

TIniFile& TIniFileCache::Fresh(const std::string& FileName) {
  const int64_t Now = FNow();
  const uint64_t Writes = TIniFile::WritesInProgram();
  const bool Due = Now - FCheckedAt >= FRecheckAfter || Now < FCheckedAt || Writes != FWritesSeen;
  if (!FFile || FFile->FileName() != FileName || (Due && FFile->ChangedOnDisk()))
    FFile.emplace(FileName);
  else if (!Due)
    return *FFile;
  FCheckedAt = Now;
  FWritesSeen = Writes;
  return *FFile;
}

const TIniFile& TIniFileCache::Read(const std::string& FileName) {
  return Fresh(FileName);
}

void TIniFileCache::WriteString(const std::string& FileName, std::string_view Section,
                                std::string_view Key, std::string_view Value) {
  Fresh(FileName).WriteString(Section, Key, Value);
}

void TIniFileCache::WriteInteger(const std::string& FileName, std::string_view Section,
                                 std::string_view Key, int32_t Value) {
  WriteString(FileName, Section, Key, std::to_string(Value));
}

} // namespace kelvo
