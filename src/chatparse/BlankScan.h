#pragma once
// Finding texts that begin with a blank and a known letter: only the places
// where a blank is followed by one of those letters are looked at, sixteen
// at a time. The last places of a line are taken from a window that ends at
// the line's end and overlaps what was already looked at, so no line ends
// in a byte-by-byte loop whose branch on each blank cannot be predicted.
#include <cstddef>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kelvo {

// Calls Visit(J) for each J in [From, N - 1) where D[J] is a blank and
// D[J + 1] is one of Next, in increasing order, until Visit returns true.
// True when it did.
template <class TVisit, class... TNext>
bool ScanBlanksBefore(const char* D, size_t From, size_t N, TVisit&& Visit, TNext... Next) {
  size_t I = From;
#if defined(__SSE2__)
  const __m128i Blank = _mm_set1_epi8(' ');
  // Bit K set when D[At + K] is a blank followed by one of Next.
  const auto MaskAt = [&](size_t At) {
    const __m128i X = _mm_loadu_si128(reinterpret_cast<const __m128i*>(D + At));
    const __m128i Y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(D + At + 1));
    __m128i Any = _mm_setzero_si128();
    ((Any = _mm_or_si128(Any, _mm_cmpeq_epi8(Y, _mm_set1_epi8(Next)))), ...);
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(X, Blank), Any)));
  };
  const auto VisitAll = [&](size_t At, unsigned Mask) {
    for (; Mask; Mask &= Mask - 1)
      if (Visit(At + static_cast<size_t>(__builtin_ctz(Mask))))
        return true;
    return false;
  };
  for (; I + 17 <= N; I += 16)
    if (VisitAll(I, MaskAt(I)))
      return true;
  if (I + 1 >= N)
    return false;
  if (N >= 17) {
    // Places I .. N - 2 from the window of N - 17 .. N - 2, without the
    // places below I (between 1 and 15 of them).
    const size_t At = N - 17;
    return VisitAll(At, MaskAt(At) & ~((1u << (I - At)) - 1));
  }
#endif
  for (; I + 1 < N; ++I)
    if (D[I] == ' ' && ((D[I + 1] == Next) || ...) && Visit(I))
      return true;
  return false;
}

} // namespace kelvo
