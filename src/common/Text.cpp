#include "common/Text.h"

#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <limits>

namespace kelvo {

int TextPos(std::string_view Sub, std::string_view S) {
  const size_t M = Sub.size(), N = S.size();
  if (M == 0 || M > N)
    return 0;
  if (M == 1) {
    const void* P = std::memchr(S.data(), Sub[0], N);
    return P ? static_cast<int>(static_cast<const char*>(P) - S.data()) + 1 : 0;
  }
  // Lines are short and most patterns begin and end with a blank, so a
  // general search spends its time on setup or stops at every blank.
  // Candidates are the places where two inner bytes of the pattern match
  // (its second and its last but one), sixteen places at a time.
  const size_t PA = 1, PB = M >= 4 ? M - 2 : M - 1;
  const char A = Sub[PA], B = Sub[PB];
  const char* D = S.data();
  const size_t Last = N - M; // the last place the pattern can start
  const auto Matches = [&](size_t I) { return SameBytes(D + I, Sub.data(), M); };
  size_t I = 0;
#if defined(__SSE2__)
  const __m128i VA = _mm_set1_epi8(A), VB = _mm_set1_epi8(B);
  // Bit K set when place At + K has both inner bytes.
  const auto MaskAt = [&](size_t At) {
    const __m128i X = _mm_loadu_si128(reinterpret_cast<const __m128i*>(D + At + PA));
    const __m128i Y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(D + At + PB));
    return static_cast<unsigned>(
        _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(X, VA), _mm_cmpeq_epi8(Y, VB))));
  };
  // The place of the first match among Mask's, -1 when none, 0 past Last.
  const auto First = [&](size_t At, unsigned Mask) -> int {
    for (; Mask; Mask &= Mask - 1) {
      const size_t J = At + static_cast<size_t>(__builtin_ctz(Mask));
      if (J > Last)
        return 0;
      if (Matches(J))
        return static_cast<int>(J) + 1;
    }
    return -1;
  };
  for (; I + PB + 16 <= N; I += 16)
    if (const int P = First(I, MaskAt(I)); P >= 0)
      return P;
  if (I > Last)
    return 0;
  if (N >= PB + 16) {
    // The places left, from a window that ends at the end of S and
    // overlaps places already looked at (between 1 and 15 of them).
    const size_t At = N - PB - 16;
    const int P = First(At, MaskAt(At) & ~((1u << (I - At)) - 1));
    return P > 0 ? P : 0;
  }
#endif
  for (; I <= Last; ++I)
    if (D[I + PA] == A && D[I + PB] == B && Matches(I))
      return static_cast<int>(I) + 1;
  return 0;
}

void AppendFolded(std::string& Out, std::string_view S) {
  const size_t At = Out.size();
  Out.resize(At + S.size());
  char* To = Out.data() + At;
  for (size_t I = 0; I < S.size(); ++I)
    To[I] = static_cast<char>(FoldChar(static_cast<unsigned char>(S[I])));
}

std::string FoldCase(std::string_view S) {
  std::string R;
  AppendFolded(R, S);
  return R;
}

uint64_t FoldedHash(std::string_view S, uint64_t Seed) {
  constexpr uint64_t Mul = 0x9E3779B97F4A7C15ull;
  uint64_t H = (Seed ^ S.size()) * Mul;
  size_t I = 0;
  // Eight bytes a step, folded into a word, then mixed in.
  for (; I + 8 <= S.size(); I += 8) {
    unsigned char Folded[8];
    for (int J = 0; J < 8; ++J)
      Folded[J] = FoldChar(static_cast<unsigned char>(S[I + J]));
    uint64_t W;
    std::memcpy(&W, Folded, 8);
    H = (H ^ W) * Mul;
    H ^= H >> 29;
  }
  uint64_t W = 0;
  for (size_t J = 0; I + J < S.size(); ++J)
    W |= static_cast<uint64_t>(FoldChar(static_cast<unsigned char>(S[I + J]))) << (8 * J);
  H = (H ^ W) * Mul;
  return H ^ (H >> 32);
}

bool SameText(std::string_view A, std::string_view B) {
  if (A.size() != B.size())
    return false;
  if (SameBytes(A.data(), B.data(), A.size())) // the usual case: the same spelling again
    return true;
  for (size_t I = 0; I < A.size(); ++I)
    if (FoldChar(static_cast<unsigned char>(A[I])) != FoldChar(static_cast<unsigned char>(B[I])))
      return false;
  return true;
}

int CompareText(std::string_view A, std::string_view B) {
  const size_t N = A.size() < B.size() ? A.size() : B.size();
  for (size_t I = 0; I < N; ++I) {
    const int CA = FoldChar(static_cast<unsigned char>(A[I]));
    const int CB = FoldChar(static_cast<unsigned char>(B[I]));
    if (CA != CB)
      return CA - CB;
  }
  return A.size() < B.size() ? -1 : (A.size() > B.size() ? 1 : 0);
}

int32_t StrToIntDef(std::string_view S, int32_t Default) {
  size_t I = 0;
  while (I < S.size() && S[I] == ' ')
    ++I;
  bool Negative = false;
  if (I < S.size() && (S[I] == '-' || S[I] == '+'))
    Negative = S[I++] == '-';
  bool Hex = false;
  if (I < S.size() && S[I] == '$') {
    Hex = true;
    ++I;
  } else if (I + 1 < S.size() && S[I] == '0' && (S[I + 1] == 'x' || S[I + 1] == 'X')) {
    Hex = true;
    I += 2;
  }
  if (I >= S.size())
    return Default;
  uint64_t V = 0;
  for (; I < S.size(); ++I) {
    const char C = S[I];
    int D;
    if (C >= '0' && C <= '9')
      D = C - '0';
    else if (Hex && C >= 'a' && C <= 'f')
      D = C - 'a' + 10;
    else if (Hex && C >= 'A' && C <= 'F')
      D = C - 'A' + 10;
    else
      return Default;
    V = V * (Hex ? 16 : 10) + static_cast<uint64_t>(D);
    if (V > 0xFFFFFFFFull)
      return Default;
  }
  if (Hex) {
    const auto U =
        static_cast<uint32_t>(Negative ? 0u - static_cast<uint32_t>(V) : static_cast<uint32_t>(V));
    return static_cast<int32_t>(U);
  }
  if (Negative) {
    if (V > 0x80000000ull)
      return Default;
    return static_cast<int32_t>(-static_cast<int64_t>(V));
  }
  if (V > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()))
    return Default;
  return static_cast<int32_t>(V);
}

std::string_view TrimView(std::string_view S) {
  size_t B = 0, E = S.size();
  while (B < E && static_cast<unsigned char>(S[B]) <= ' ')
    ++B;
  while (E > B && static_cast<unsigned char>(S[E - 1]) <= ' ')
    --E;
  return S.substr(B, E - B);
}

void AppendUtf8(std::string& Out, char32_t C) {
  if ((C >= 0xD800 && C <= 0xDFFF) || C > 0x10FFFF)
    C = 0xFFFD;
  if (C < 0x80) {
    Out.push_back(static_cast<char>(C));
  } else if (C < 0x800) {
    Out.push_back(static_cast<char>(0xC0 | (C >> 6)));
    Out.push_back(static_cast<char>(0x80 | (C & 0x3F)));
  } else if (C < 0x10000) {
    Out.push_back(static_cast<char>(0xE0 | (C >> 12)));
    Out.push_back(static_cast<char>(0x80 | ((C >> 6) & 0x3F)));
    Out.push_back(static_cast<char>(0x80 | (C & 0x3F)));
  } else {
    Out.push_back(static_cast<char>(0xF0 | (C >> 18)));
    Out.push_back(static_cast<char>(0x80 | ((C >> 12) & 0x3F)));
    Out.push_back(static_cast<char>(0x80 | ((C >> 6) & 0x3F)));
    Out.push_back(static_cast<char>(0x80 | (C & 0x3F)));
  }
}

std::string Latin1ToUtf8(std::string_view S) {
  std::string R;
  R.reserve(S.size());
  for (const char Ch : S) {
    const auto C = static_cast<unsigned char>(Ch);
    if (C < 0x80) {
      R.push_back(Ch);
    } else {
      R.push_back(static_cast<char>(0xC0 | (C >> 6)));
      R.push_back(static_cast<char>(0x80 | (C & 0x3F)));
    }
  }
  return R;
}

} // namespace kelvo
