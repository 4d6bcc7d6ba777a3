#pragma once
// Byte-string helpers. Game text is single-byte Latin-1 (Windows-1252); all
// positions are 1-based and every cut is clamped to the string, so handlers
// can cut at fixed positions without checking lengths first.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace kelvo {

// Count characters from 1-based Pos; Pos < 1 counts as 1, a Count running past
// the end stops there, a negative Count or a Pos past the end gives "".
// Inline: every handler cuts a few times per line.
inline std::string_view CutView(std::string_view S, int Pos, int Count) {
  if (Pos < 1)
    Pos = 1;
  const auto Len = static_cast<long long>(S.size());
  if (Count <= 0 || Pos > Len)
    return {};
  const long long Avail = Len - Pos + 1;
  return {S.data() + (Pos - 1), static_cast<size_t>(Count < Avail ? Count : Avail)};
}
inline std::string Cut(std::string_view S, int Pos, int Count) {
  return std::string(CutView(S, Pos, Count));
}

// Byte equality of two short runs without a library call: the parser
// compares a few dozen bytes per line, where the call costs more than the
// comparison.
inline bool SameBytes(const char* A, const char* B, size_t N) {
  if (N >= 8) {
    uint64_t X, Y;
    for (size_t I = 0; I + 8 <= N; I += 8) {
      std::memcpy(&X, A + I, 8);
      std::memcpy(&Y, B + I, 8);
      if (X != Y)
        return false;
    }
    std::memcpy(&X, A + N - 8, 8); // the tail, overlapping the last word
    std::memcpy(&Y, B + N - 8, 8);
    return X == Y;
  }
  for (size_t I = 0; I < N; ++I)
    if (A[I] != B[I])
      return false;
  return true;
}

// 1-based position of the first Sub in S, 0 when absent.
int TextPos(std::string_view Sub, std::string_view S);

// Latin-1 case folding: A-Z and the accented capitals 0xC0-0xDE (except the
// multiplication sign 0xD7) map to their small letters.
inline unsigned char FoldChar(unsigned char C) {
  if ((C >= 'A' && C <= 'Z') || (C >= 0xC0 && C <= 0xDE && C != 0xD7))
    return static_cast<unsigned char>(C + 0x20);
  return C;
}
std::string FoldCase(std::string_view S);
// Appends S folded to Out, so a caller can reuse one buffer for lookups.
void AppendFolded(std::string& Out, std::string_view S);
bool SameText(std::string_view A, std::string_view B);
// A hash of S as FoldCase gives it, without building the folded text: names
// that SameText finds equal hash alike. Seed chains several texts.
uint64_t FoldedHash(std::string_view S, uint64_t Seed);
// <0, 0, >0 like strcmp, comparing folded bytes.
int CompareText(std::string_view A, std::string_view B);

// Integer text as the profile functions read it: optional leading blanks, an
// optional sign, decimal digits or hexadecimal after "$", "0x" or "0X", and
// nothing after. Anything else, or a decimal value outside 32 bits, gives
// Default. Up to eight hexadecimal digits wrap into the signed range.
int32_t StrToIntDef(std::string_view S, int32_t Default);

// Removes blanks and control characters (bytes up to 0x20) from both ends.
std::string_view TrimView(std::string_view S);

// Byte b becomes the character U+00bb.
std::string Latin1ToUtf8(std::string_view S);
// Appends the UTF-8 form of a Unicode code point; one that is not a
// character (a surrogate, or past U+10FFFF) is written as U+FFFD.
void AppendUtf8(std::string& Out, char32_t C);

} // namespace kelvo
