#include "input/LinedFileStream.h"

#include "common/KelvoError.h"

#include <cstdint>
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
  // Bytes I.. are known to hold a CR or LF at the bits of Mask; true when one
  // of them is the CR.
  const auto Hits = [&](size_t I, uint32_t Mask) {
    for (; Mask; Mask &= Mask - 1) {
      const char* P = Begin + I + static_cast<size_t>(__builtin_ctz(Mask));
      if (*P == '\r') {
        Cr = P;
        return true;
      }
      Lf = P;
    }
    return false;
  };
  size_t I = 0;
#if defined(__SSE2__)
  // Thirty-two bytes a step, looking at each hit only where there is one:
  // a CR LF log has one LF at the start of each line and one CR at its end.
  const __m128i VCr = _mm_set1_epi8('\r'), VLf = _mm_set1_epi8('\n');
  const auto Mask16 = [&](size_t At) {
    const __m128i X = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Begin + At));
    return static_cast<uint32_t>(
        _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(X, VCr), _mm_cmpeq_epi8(X, VLf))));
  };
  for (; I + 32 <= N; I += 32) {
    const uint32_t Mask = Mask16(I) | Mask16(I + 16) << 16;
    if (Mask && Hits(I, Mask))
      return;
  }
  if (I + 16 <= N) {
    if (const uint32_t Mask = Mask16(I); Mask && Hits(I, Mask))
      return;
    I += 16;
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

std::string_view TLinedStreamWrapper::ReadLine(std::string& Line) {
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
      const std::string_view Text(Start, static_cast<size_t>(Cr - Start < 0 ? 0 : Cr - Start));
      Line.assign(Text);
      return Text;
    }
    Line.swap(FCarry);
    if (Cr > Start)
      Line.append(Start, static_cast<size_t>(Cr - Start));
    FCarry.clear();
    return Line;
  }
  const char* End = Begin + Scanned;
  if (End > Start)
    FCarry.append(Start, static_cast<size_t>(End - Start));
  Line.clear();
  return {};
}

bool TLinedStreamWrapper::StreamAtEnd() {
  const int64_t Size = FStream->Size();
  if (Size == -1)
    throw KelvoError("Reported size of file is now -1");
  return FStream->Position() >= Size;
}

TLinedStreamWrapper& TLinedFileStream::CreateWrapper() {
  FWrapper = std::make_unique<TLinedStreamWrapper>();
  FWrapper->SetStream(this);
  return *FWrapper;
}

} // namespace kelvo
