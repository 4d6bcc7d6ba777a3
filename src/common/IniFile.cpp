#include "common/IniFile.h"

#include "common/FileReplace.h"
#include "common/IniLines.h"
#include "common/KelvoError.h"
#include "common/Text.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kelvo {

using namespace ini;

namespace {

// Files written by every INI object of this program: a cache that sees this
// change asks the disk again at once.
std::atomic<uint64_t> WriteCount{0};

constexpr size_t MaxValueLength = 2047;
constexpr size_t npos = std::string::npos;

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

constexpr std::string_view Utf16Reason = "it is saved as UTF-16; save it as ANSI or UTF-8 text";

// Reads FileName into Text; Missing leaves Text empty. Why tells why a file
// that is there cannot be used.
TIniFile::TState Load(const std::string& FileName, TIniFile::TText& Text, std::string& Why) {
  Text = TIniFile::TText{};
  Why.clear();
  // Looked at before opening: opening a FIFO or a device may block or have
  // effects of its own.
  struct stat St;
  if (stat(FileName.c_str(), &St) != 0) {
    if (errno == ENOENT || errno == ENOTDIR)
      return TIniFile::TState::Missing;
    Why = SystemReason(errno);
    return TIniFile::TState::Unreadable;
  }
  if (!S_ISREG(St.st_mode)) {
    Why = S_ISDIR(St.st_mode) ? "it is a folder" : "it is not a regular file";
    return TIniFile::TState::Unreadable;
  }
  // O_NONBLOCK: a FIFO put in its place since the look above must not block.
  const int Fd = open(FileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (Fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR)
      return TIniFile::TState::Missing;
    Why = SystemReason(errno);
    return TIniFile::TState::Unreadable;
  }
  std::string Data;
  bool Ok = fstat(Fd, &St) == 0 && S_ISREG(St.st_mode);
  if (!Ok)
    Why = "it is not a regular file";
  char Buf[65536];
  while (Ok) {
    const ssize_t N = read(Fd, Buf, sizeof Buf);
    if (N < 0 && errno == EINTR)
      continue;
    if (N <= 0) {
      Ok = N == 0;
      if (!Ok)
        Why = SystemReason(errno);
      break;
    }
    Data.append(Buf, static_cast<size_t>(N));
  }
  close(Fd);
  if (!Ok)
    return TIniFile::TState::Unreadable;
  if (LooksLikeUtf16(Data)) {
    Why = Utf16Reason;
    return TIniFile::TState::Utf16;
  }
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

} // namespace

// ---- The file ----

TIniFile::TIniFile(std::string FileName) : FFileName(std::move(FileName)) {
  // Identified before reading: a change made while reading shows up as a
  // different identity afterwards.
  TIdentity Id;
  const bool Known = Identify(FFileName, Id);
  FState = Load(FFileName, FText, FProblem);
  if (Known)
    FIdentity = Id;
}

void TIniFile::CheckReadable() const {
  if (FState == TState::Utf16)
    throw KelvoError("Cannot use " + FFileName + ": " + FProblem);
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

  Write({std::string(S), std::string(K), std::string(Value)});
}

void TIniFile::WritePrivateString(std::string_view Section, std::string_view Key,
                                  std::string_view Value) {
  const bool WasHolding = FHolding;
  BeginUpdate();
  try {
    WriteString(Section, Key, Value);
  } catch (...) {
    if (!WasHolding) { // nothing was held: drop the holding just begun
      FHolding = false;
      FHeld.clear();
    }
    throw;
  }
  FHeld.back().Kind = TWrite::TKind::SetPrivate;
  if (!WasHolding)
    UpdateFile();
}

void TIniFile::DeleteKey(std::string_view Section, std::string_view Key) {
  CheckReadable();
  if (FText.KeyLines(Section, Key).empty())
    return;
  Write({std::string(TrimView(Section)), std::string(TrimView(Key)), "", TWrite::TKind::Remove});
}

void TIniFile::TWrite::ApplyTo(TText& Text) const {
  if (Kind == TKind::Remove)
    Text.Remove(Section, Key);
  else
    Text.Apply(Section, Key, Value);
}

void TIniFile::Write(TWrite W) {
  if (FHolding) {
    W.ApplyTo(FText);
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
  std::string Why;
  switch (Load(Path, Fresh, Why)) {
  case TState::Unreadable:
    // Writing would replace content never seen.
    Fail("the file could not be read (" + Why + ")");
    break;
  case TState::Utf16:
    Fail(Why);
    break;
  case TState::Missing:
  case TState::Read:
    break;
  }
  bool Private = false;
  for (const TWrite& W : Writes) {
    W.ApplyTo(Fresh);
    Private = Private || W.Kind == TWrite::TKind::SetPrivate;
  }
  std::string Data = Fresh.Bom ? "\xEF\xBB\xBF" : "";
  for (const auto& L : Fresh.Lines)
    Data += L;
  if (const std::string Why =
          ReplaceFile(Path, Data, Private ? std::optional<mode_t>(0600) : std::nullopt, Lock);
      !Why.empty())
    Fail(Why);
  WriteCount.fetch_add(1, std::memory_order_relaxed);
  TIdentity Id;
  if (Identify(Path, Id))
    FIdentity = Id;
  else
    FIdentity.reset();
  FText = std::move(Fresh);
  FState = TState::Read;
  FProblem.clear();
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
