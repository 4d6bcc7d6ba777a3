#include "input/Stream.h"

#include "common/KelvoError.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kelvo {

TFileStream::TFileStream(const std::string& FileName) {
  FHandle = ::open(FileName.c_str(), O_RDONLY | O_CLOEXEC);
  if (FHandle < 0)
    throw KelvoError("Cannot open file " + FileName);
  struct stat St {};
  if (::fstat(FHandle, &St) == 0 && S_ISDIR(St.st_mode)) {
    ::close(FHandle);
    FHandle = -1;
    throw KelvoError("Cannot open file " + FileName);
  }
}

TFileStream::~TFileStream() {
  if (FHandle >= 0)
    ::close(FHandle);
}

int32_t TFileStream::Read(char* Buffer, int32_t Count) {
  if (Count <= 0)
    return 0;
  ssize_t N;
  do {
    N = ::pread(FHandle, Buffer, static_cast<size_t>(Count), static_cast<off_t>(FPosition));
  } while (N < 0 && errno == EINTR);
  if (N < 0)
    throw KelvoError("Stream read error");
  FPosition += N;
  return static_cast<int32_t>(N);
}

int64_t TFileStream::Size() const {
  struct stat St {};
  if (::fstat(FHandle, &St) != 0)
    return -1;
  return static_cast<int64_t>(St.st_size);
}

bool TFileStream::IsOtherFile(const std::string& FileName) const {
  struct stat Named {};
  struct stat Open {};
  if (::stat(FileName.c_str(), &Named) != 0 || ::fstat(FHandle, &Open) != 0)
    return false;
  return Named.st_dev != Open.st_dev || Named.st_ino != Open.st_ino;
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
