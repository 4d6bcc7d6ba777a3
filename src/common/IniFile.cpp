#include "common/IniFile.h"

#include "common/KelvoError.h"
#include "common/Text.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kelvo {

namespace {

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

// Writes Data to a temporary file beside Path and renames it over Path.
bool ReplaceFile(std::string Path, std::string_view Data) {
  if (!ResolveLinks(Path))
    return false;
  const size_t Slash = Path.rfind('/');
  const std::string Dir = Slash == npos ? "." : Slash == 0 ? "/" : Path.substr(0, Slash);
  // Keeps the temporary name within NAME_MAX however long the file name is.
  const std::string Base = Path.substr(Slash == npos ? 0 : Slash + 1).substr(0, 200);
  std::string Temp = (Slash == npos ? "" : Path.substr(0, Slash + 1)) + "." + Base + ".XXXXXX";

  struct stat Old;
  const bool Existed = stat(Path.c_str(), &Old) == 0;
  const mode_t Mode = Existed ? (Old.st_mode & 07777) : (0644 & ~CurrentUmask());

  const int Fd = mkostemp(Temp.data(), O_CLOEXEC);
  if (Fd < 0)
    return false;
  bool Ok = WriteAll(Fd, Data) && fchmod(Fd, Mode) == 0 && fsync(Fd) == 0;
  Ok = close(Fd) == 0 && Ok;
  if (Ok)
    Ok = rename(Temp.c_str(), Path.c_str()) == 0;
  if (!Ok) {
    unlink(Temp.c_str());
    return false;
  }
  // Makes the rename itself durable; the new content is in place either way.
  const int DirFd = open(Dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (DirFd >= 0) {
    fsync(DirFd);
    close(DirFd);
  }
  return true;
}

} // namespace

TIniFile::TIniFile(std::string FileName) : FFileName(std::move(FileName)) {
  // O_NONBLOCK keeps a FIFO in place of the file from blocking the constructor.
  const int Fd = open(FFileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (Fd < 0) {
    FUnreadable = errno != ENOENT && errno != ENOTDIR;
    return;
  }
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
  if (!Ok) {
    FUnreadable = true;
    return;
  }
  size_t Start = 0;
  while (Start < Data.size()) {
    const size_t Lf = Data.find('\n', Start);
    const size_t End = Lf == npos ? Data.size() : Lf + 1;
    FLines.emplace_back(Data, Start, End - Start);
    Start = End;
  }
}

namespace {

// Index of the header of the first section named Section, or npos.
size_t FindSection(const std::vector<std::string>& Lines, std::string_view Section) {
  Section = TrimView(Section);
  for (size_t I = 0; I < Lines.size(); ++I)
    if (IsSectionLine(Lines[I]) && SameText(SectionName(Lines[I]), Section))
      return I;
  return npos;
}

// One past the last line of the section whose header is at Header.
size_t SectionEnd(const std::vector<std::string>& Lines, size_t Header) {
  size_t I = Header + 1;
  while (I < Lines.size() && !IsSectionLine(Lines[I]))
    ++I;
  return I;
}

// Index of the first line holding Key in the first section named Section.
size_t FindKey(const std::vector<std::string>& Lines, std::string_view Section,
               std::string_view Key) {
  const size_t Header = FindSection(Lines, Section);
  if (Header == npos)
    return npos;
  Key = TrimView(Key);
  const size_t End = SectionEnd(Lines, Header);
  for (size_t I = Header + 1; I < End; ++I) {
    std::string_view K, V;
    if (SplitKeyLine(Lines[I], K, V) && SameText(K, Key))
      return I;
  }
  return npos;
}

} // namespace

std::string TIniFile::ReadString(std::string_view Section, std::string_view Key,
                                 std::string_view Default) const {
  const size_t I = FindKey(FLines, Section, Key);
  if (I == npos)
    return std::string(Default);
  std::string_view K, V;
  SplitKeyLine(FLines[I], K, V);
  if (V.size() >= 2 && (V.front() == '"' || V.front() == '\'') && V.back() == V.front())
    V = V.substr(1, V.size() - 2);
  return std::string(V.substr(0, MaxValueLength));
}

int32_t TIniFile::ReadInteger(std::string_view Section, std::string_view Key,
                              int32_t Default) const {
  return StrToIntDef(ReadString(Section, Key, ""), Default);
}

bool TIniFile::ValueExists(std::string_view Section, std::string_view Key) const {
  return FindKey(FLines, Section, Key) != npos;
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
  Section = TrimView(Section);
  Key = TrimView(Key);
  if (Section.empty())
    Refuse("a section name is empty");
  if (Section.find(']') != npos)
    Refuse("a section name contains ']'");
  if (Key.empty())
    Refuse("a key is empty");
  if (Key.find('=') != npos)
    Refuse("a key contains '='");
  if (Key.front() == '[' || Key.front() == ';')
    Refuse("a key begins with '[' or ';'");
  if (!IsStorableValue(Value))
    Refuse("a value contains a line break");
  if (FUnreadable)
    Refuse("the file could not be read");

  std::vector<std::string> Lines = FLines;
  const std::string_view NewEnding = DominantEnding(Lines);
  const auto KeyLine = [&](std::string_view Name) {
    std::string L(Name);
    L += '=';
    L += Value;
    return L;
  };

  const size_t Header = FindSection(Lines, Section);
  if (const size_t At = FindKey(Lines, Section, Key); At != npos) {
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
    std::string Header = "[";
    Header.append(Section).append("]").append(NewEnding);
    Lines.push_back(std::move(Header));
    Lines.push_back(KeyLine(Key) + std::string(NewEnding));
  }

  std::string Data;
  for (const auto& L : Lines)
    Data += L;
  if (!ReplaceFile(FFileName, Data))
    throw KelvoError("Unable to write to " + FFileName);
  FLines = std::move(Lines);
}

void TIniFile::WriteInteger(std::string_view Section, std::string_view Key, int32_t Value) {
  WriteString(Section, Key, std::to_string(Value));
}

bool TIniFileCache::Identify(const std::string& FileName, TIdentity& Id) {
  struct stat St;
  if (stat(FileName.c_str(), &St) != 0) {
    Id = TIdentity{};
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

TIniFile& TIniFileCache::Fresh(const std::string& FileName) {
  TIdentity Now;
  const bool Known = Identify(FileName, Now);
  if (!FFile || FFile->FileName() != FileName || !FIdentity || !(*FIdentity == Now)) {
    FFile.emplace(FileName);
    // Identified before reading: a change made while reading shows up as a
    // different identity on the next access.
    if (Known)
      FIdentity = Now;
    else
      FIdentity.reset();
  }
  return *FFile;
}

const TIniFile& TIniFileCache::Read(const std::string& FileName) {
  return Fresh(FileName);
}

void TIniFileCache::WriteString(const std::string& FileName, std::string_view Section,
                                std::string_view Key, std::string_view Value) {
  TIniFile& File = Fresh(FileName);
  try {
    File.WriteString(Section, Key, Value);
  } catch (...) {
    FIdentity.reset();
    throw;
  }
  TIdentity Now;
  if (Identify(FileName, Now))
    FIdentity = Now;
  else
    FIdentity.reset();
}

void TIniFileCache::WriteInteger(const std::string& FileName, std::string_view Section,
                                 std::string_view Key, int32_t Value) {
  WriteString(FileName, Section, Key, std::to_string(Value));
}

} // namespace kelvo
