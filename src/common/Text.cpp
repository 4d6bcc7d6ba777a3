#include "common/Text.h"

#include <cstring>
#include <limits>

namespace kelvo {

std::string_view CutView(std::string_view S, int Pos, int Count) {
  if (Pos < 1)
    Pos = 1;
  const auto Len = static_cast<long long>(S.size());
  if (Count <= 0 || Pos > Len)
    return {};
  const long long Avail = Len - Pos + 1;
  return S.substr(static_cast<size_t>(Pos - 1), static_cast<size_t>(Count < Avail ? Count : Avail));
}

int TextPos(std::string_view Sub, std::string_view S) {
  if (Sub.empty())
    return 0;
  const size_t P = S.find(Sub);
  return P == std::string_view::npos ? 0 : static_cast<int>(P) + 1;
}

std::string FoldCase(std::string_view S) {
  std::string R(S);
  for (auto& C : R)
    C = static_cast<char>(FoldChar(static_cast<unsigned char>(C)));
  return R;
}

bool SameText(std::string_view A, std::string_view B) {
  if (A.size() != B.size())
    return false;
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
