#include "input/LinedFileStream.h"

#include "common/KelvoError.h"

#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kelvo {

namespace {

// Finds the first CR in [Begin, Begin + N) and the last LF before it (before
// the end when there is no CR), sixteen bytes at a time: one pass instead of
// a search for each.
void FindLineEnd(const char* Begin, size_t N, const char*& Cr, const char*& Lf) {
  size_t I = 0;
#if defined(__SSE2__)
  const __m128i VCr = _mm_set1_epi8('\r'), VLf = _mm_set1_epi8('\n');
  for (; I + 16 <= N; I += 16) {
    const __m128i X = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Begin + I));
    const auto CrMask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(X, VCr)));
    auto LfMask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(X, VLf)));
    if (CrMask) {
      const unsigned At = static_cast<unsigned>(__builtin_ctz(CrMask));
      Cr = Begin + I + At;
      LfMask &= (1u << At) - 1;
      if (LfMask)
        Lf = Begin + I + (31 - __builtin_clz(LfMask));
      return;
    }
    if (LfMask)
      Lf = Begin + I + (31 - __builtin_clz(LfMask));
  }
#endif
  for (; I < N; ++I) {
    if (Begin[I] == '\r') {
      Cr = Begin + I;
      return;
    }
    if (Begin[I] == '\n')
      Lf = Begin + I;
  }
}

} // namespace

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
  const char* Cr = nullptr;
  const char* Lf = nullptr;
  FindLineEnd(Begin, Avail, Cr, Lf);
  const size_t Scanned = Cr ? static_cast<size_t>(Cr - Begin) + 1 : Avail;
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
