#include "input/LinedFileStream.h"

#include "common/KelvoError.h"

#include <cstring>

namespace kelvo {

void TLinedStreamWrapper::ReadLine(std::string& Line) {
  if (!FStream)
    throw KelvoError("No inner stream set");
  if (FBufPos >= FBufLen && FStream->Position() < FStream->Size()) {
    FBufLen = FStream->Read(FBuffer, BufferSize);
    FBufPos = 0;
  }
  // Scan up to and including the next CR; the last LF seen moves the start
  // of the line past itself.
  const char* Begin = FBuffer + FBufPos;
  const size_t Avail = FBufPos < FBufLen ? static_cast<size_t>(FBufLen - FBufPos) : 0;
  const auto* Cr = static_cast<const char*>(std::memchr(Begin, '\r', Avail));
  const size_t Scanned = Cr ? static_cast<size_t>(Cr - Begin) + 1 : Avail;
  const auto* Lf = static_cast<const char*>(memrchr(Begin, '\n', Scanned));
  const char* Start = Lf ? Lf + 1 : Begin;
  FBufPos += static_cast<int32_t>(Scanned);
  if (Cr) {
    if (FCarry.empty()) {
      Line.assign(Start, static_cast<size_t>(Cr - Start < 0 ? 0 : Cr - Start));
    } else {
      Line.swap(FCarry);
      if (Cr > Start)
        Line.append(Start, static_cast<size_t>(Cr - Start));
      FCarry.clear();
    }
  } else {
    const char* End = Begin + Scanned;
    if (End > Start)
      FCarry.append(Start, static_cast<size_t>(End - Start));
    Line.clear();
  }
}

bool TLinedStreamWrapper::Eof() {
  if (!FStream)
    return false;
  if (FBufPos < FBufLen)
    return false;
  const int64_t Size = FStream->Size();
  if (Size == -1)
    throw KelvoError("Reported size of file is now -1");
  return FStream->Position() >= Size;
}

TLinedStreamWrapper& TLinedFileStream::Wrapper() {
  if (!FWrapper) {
    FWrapper = std::make_unique<TLinedStreamWrapper>();
    FWrapper->SetStream(this);
  }
  return *FWrapper;
}

} // namespace kelvo
