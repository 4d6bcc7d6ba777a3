#include "input/Stream.h"

#include "common/KelvoError.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

namespace kelvo {

namespace {
[[noreturn]] void CannotOpen(int Handle, const std::string& FileName, const std::string& Why) {
  if (Handle >= 0)
    ::close(Handle);
  throw KelvoError("Cannot open file " + FileName + ": " + Why);
}

// The kernel's own file systems show state as files whose size says
// nothing of their content (0 or 4096 whatever they hold).
bool OnKernelFileSystem(int Handle) {
  struct statfs Fs {};
  if (::fstatfs(Handle, &Fs) != 0)
    return false;
  switch (static_cast<unsigned long>(Fs.f_type)) {
  case PROC_SUPER_MAGIC:
  case SYSFS_MAGIC:
  case DEBUGFS_MAGIC:
  case TRACEFS_MAGIC:
  case SECURITYFS_MAGIC:
  case CGROUP_SUPER_MAGIC:
  case CGROUP2_SUPER_MAGIC:
    return true;
  default:
    return false;
  }
}
} // namespace

TFileStream::TFileStream(const std::string& FileName, int32_t ReadAhead)
    : FAheadSize(std::max<int32_t>(ReadAhead, 1)),
      FAhead(std::make_unique<char[]>(static_cast<size_t>(FAheadSize))) {
  // Without O_NONBLOCK opening a FIFO waits for a writer, and a device may
  // wait for its line: the window would hang for good.
  FHandle = ::open(FileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (FHandle < 0)
    CannotOpen(-1, FileName, std::strerror(errno));
  struct stat St {};
  if (::fstat(FHandle, &St) != 0)
    CannotOpen(FHandle, FileName, std::strerror(errno));
  if (S_ISDIR(St.st_mode))
    CannotOpen(FHandle, FileName, std::strerror(EISDIR));
  if (!S_ISREG(St.st_mode) || OnKernelFileSystem(FHandle))
    CannotOpen(FHandle, FileName, "not a regular file");
  if (St.st_size == 0) {
    // Such files elsewhere (a FUSE file system) call themselves regular but
    // report no size, so that reading by size finds them empty. A log the
    // game has just begun is empty too, or has grown by the time the size
    // is asked again.
    char Byte;
    const ssize_t N = ::pread(FHandle, &Byte, 1, 0);
    if (N < 0)
      CannotOpen(FHandle, FileName, std::strerror(errno));
    if (N > 0 && (::fstat(FHandle, &St) != 0 || St.st_size == 0))
      CannotOpen(FHandle, FileName, "not a regular file");
  }
  // Reads of a regular file never wait anyway; clear the flag so that they
  // behave the ordinary way on every file system.
  const int Flags = ::fcntl(FHandle, F_GETFL);
  if (Flags >= 0)
    ::fcntl(FHandle, F_SETFL, Flags & ~O_NONBLOCK);
}

TFileStream::~TFileStream() {
  if (FHandle >= 0)
    ::close(FHandle);
}

int32_t TFileStream::SystemRead(char* Buffer, int32_t Count, int64_t At) const {
  ssize_t N;
  do {
    N = ::pread(FHandle, Buffer, static_cast<size_t>(Count), static_cast<off_t>(At));
  } while (N < 0 && errno == EINTR);
  if (N < 0)
    throw KelvoError("Stream read error");
  return static_cast<int32_t>(N);
}

int32_t TFileStream::FillAhead() const {
  FAheadStart = FPosition;
  FAheadLen = 0;
  FAheadLen = SystemRead(FAhead.get(), FAheadSize, FPosition);
  return FAheadLen;
}

int32_t TFileStream::Read(char* Buffer, int32_t Count) {
  if (Count <= 0)
    return 0;
  const char* From;
  int32_t N;
  if (Count >= FAheadSize) {
    FAheadLen = 0;
    N = SystemRead(Buffer, Count, FPosition);
    From = Buffer;
  } else {
    const int64_t Off = FPosition - FAheadStart;
    int32_t Left = Off >= 0 && Off < FAheadLen ? FAheadLen - static_cast<int32_t>(Off) : 0;
    // A piece shorter than asked for ended at the end of the file when it
    // was read; what is left of it is what a read now would have returned
    // then. Anything else is read anew, so that the blocks handed out are
    // those that reading the file block by block gives.
    if (Left < Count && !(Left > 0 && FAheadLen < FAheadSize))
      Left = FillAhead();
    N = std::min(Left, Count);
    From = FAhead.get() + (FPosition - FAheadStart);
    std::memcpy(Buffer, From, static_cast<size_t>(N));
  }
  FPosition += N;
  // Keep the last bytes read as the fingerprint of the bytes before Position.
  if (N >= FingerprintSize) {
    std::memcpy(FPrint, From + N - FingerprintSize, FingerprintSize);
    FPrintLen = FingerprintSize;
  } else if (N > 0) {
    const int32_t Keep = std::min(FPrintLen, FingerprintSize - N);
    std::memmove(FPrint, FPrint + FPrintLen - Keep, static_cast<size_t>(Keep));
    std::memcpy(FPrint + Keep, From, static_cast<size_t>(N));
    FPrintLen = Keep + N;
  }
  return N;
}

void TFileStream::SetPosition(int64_t Value) {
  FPosition = Value < 0 ? 0 : Value;
  FAheadLen = 0;
  FPrintLen = 0;
  const auto Len = static_cast<int32_t>(std::min<int64_t>(FPosition, FingerprintSize));
  // A file shorter than the new position has nothing before it to compare.
  if (Len > 0 && SystemRead(FPrint, Len, FPosition - Len) == Len)
    FPrintLen = Len;
}

int64_t TFileStream::Size() const {
  if (FPosition >= FAheadStart && FPosition < FAheadStart + FAheadLen)
    return std::max(FKnownSize, FAheadStart + FAheadLen);
  struct stat St {};
  if (::fstat(FHandle, &St) != 0)
    return -1;
  FKnownSize = static_cast<int64_t>(St.st_size);
  if (FKnownSize > FPosition) {
    try {
      // A size that nothing can be read up to ends where reading does, so
      // that a reader asking for more until the size is reached stops.
      if (FillAhead() == 0)
        return FPosition;
    } catch (const KelvoError&) {
      FAheadLen = 0; // the Read that follows fails and says so
    }
  }
  return FKnownSize;
}

std::string TFileStream::ReadTail(int32_t MaxBytes) const {
  struct stat St {};
  if (MaxBytes <= 0 || ::fstat(FHandle, &St) != 0)
    return {};
  const int64_t Size = static_cast<int64_t>(St.st_size);
  const int64_t From = std::max<int64_t>(0, Size - MaxBytes);
  std::string Tail(static_cast<size_t>(Size - From), '\0');
  try {
    Tail.resize(
        static_cast<size_t>(SystemRead(Tail.data(), static_cast<int32_t>(Tail.size()), From)));
  } catch (const KelvoError&) {
    return {};
  }
  return Tail;
}

bool TFileStream::IsOtherFile(const std::string& FileName) const {
  struct stat Named {};
  struct stat Open {};
  if (::stat(FileName.c_str(), &Named) != 0 || ::fstat(FHandle, &Open) != 0)
    return false;
  return Named.st_dev != Open.st_dev || Named.st_ino != Open.st_ino;
}

bool TFileStream::BytesBeforePositionChanged() const {
  if (FPrintLen == 0)
    return false;
  char Now[FingerprintSize];
  try {
    return SystemRead(Now, FPrintLen, FPosition - FPrintLen) != FPrintLen ||
           std::memcmp(Now, FPrint, static_cast<size_t>(FPrintLen)) != 0;
  } catch (const KelvoError&) {
    return false; // the next read says what is wrong
  }
}

int32_t TMemoryStream::Read(char* Buffer, int32_t Count) {
  const auto Size = static_cast<int64_t>(FData.size());
  if (Count <= 0 || FPosition >= Size)
    return 0;
  const int64_t N = Count < Size - FPosition ? Count : Size - FPosition;
  std::memcpy(Buffer, FData.data() + FPosition, static_cast<size_t>(N));
  FPosition += N;
  return static_cast<int32_t>(N);
}

} // namespace kelvo
