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
// the end when there is no CR), in one pass: a CR mask and an LF mask per
// step, the first CR from the one, the last LF below it from the other.
void FindLineEnd(const char* Begin, size_t N, const char*& Cr, const char*& Lf) {
  size_t I = 0;
#if defined(__SSE2__)
  const __m128i VCr = _mm_set1_epi8('\r'), VLf = _mm_set1_epi8('\n');
  const auto Bits = [](__m128i X, __m128i V) {
    return static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(X, V)));
  };
  // True when the step at At held the CR.
  const auto Step = [&](size_t At, uint32_t CrMask, uint32_t LfMask) {
    if (CrMask) {
      const int C = __builtin_ctz(CrMask);
      if (const uint32_t Before = LfMask & ((1u << C) - 1))
        Lf = Begin + At + (31 - __builtin_clz(Before));
      Cr = Begin + At + C;
      return true;
    }
    if (LfMask)
      Lf = Begin + At + (31 - __builtin_clz(LfMask));
    return false;
  };
  // Thirty-two bytes a step: a CR LF log has one LF at the start of each
  // line and one CR at its end.
  for (; I + 32 <= N; I += 32) {
    const __m128i X = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Begin + I));
    const __m128i Y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Begin + I + 16));
    if (Step(I, Bits(X, VCr) | Bits(Y, VCr) << 16, Bits(X, VLf) | Bits(Y, VLf) << 16))
      return;
  }
  if (I + 16 <= N) {
    const __m128i X = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Begin + I));
    if (Step(I, Bits(X, VCr), Bits(X, VLf)))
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
  FSawLf |= Lf != nullptr;
  FLineEnded = Cr != nullptr;
  if (Cr) {
    FSawCr = true;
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
