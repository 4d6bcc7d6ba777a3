/*
 * Reads words and numbers out of a line through a position the caller owns, so that successive
 * calls walk along the text from left to right. Each reader skips what it cannot use, consumes one
 * run and leaves the position just behind it. None reports an error: a caller sees only an empty
 * word or 0, and a 0 may also have been read from the text.
 */
#include "chatparse/TextHelpers.h"

#include <cstdint>
#include <cstring>

namespace kelvo {

namespace {
inline bool IsAlnum(char C) {
  return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || (C >= '0' && C <= '9');
}
inline bool IsDigit(char C) {
  return C >= '0' && C <= '9';
}
} // namespace

std::string_view NextWord(std::string_view Text, int& Pos) {
  const int Len = static_cast<int>(Text.size());
  if (Pos < 1)
    Pos = 1; // positions below the text start at its first character
  while (Pos <= Len && !IsAlnum(Text[Pos - 1]))
    ++Pos;
  // Punctuation splits words, so "Bob's" is read as "Bob" and then "s".
  const int Start = Pos;
  while (Pos <= Len && IsAlnum(Text[Pos - 1]))
    ++Pos;
  // Callers step Pos over fixed texts, so it may already lie past the end.
  if (Pos == Start)
    return {};
  return Text.substr(static_cast<size_t>(Start - 1), static_cast<size_t>(Pos - Start));
}

int32_t ReadNumber(std::string_view Text, int& Pos) {
  const int Len = static_cast<int>(Text.size());
  if (Pos < 1)
    Pos = 1;
  // A minus sign is skipped like any other non-digit, so "-5" gives 5.
  while (Pos <= Len && !IsDigit(Text[Pos - 1]))
    ++Pos;
  uint32_t V = 0; // unsigned so that overflow wraps without undefined behaviour
  while (Pos <= Len && IsDigit(Text[Pos - 1])) {
    V = V * 10u + static_cast<uint32_t>(Text[Pos - 1] - '0');
    ++Pos;
  }
  return static_cast<int32_t>(V);
}

int32_t ReadNumberCommas(std::string_view Text, int& Pos) {
  const int Len = static_cast<int>(Text.size());
  if (Pos < 1)
    Pos = 1;
  while (Pos <= Len && !IsDigit(Text[Pos - 1]))
    ++Pos;
  uint32_t V = 0;
  // The run starts at a digit, since the loop above passes over leading commas.
  while (Pos <= Len && (IsDigit(Text[Pos - 1]) || Text[Pos - 1] == ',')) {
    if (Text[Pos - 1] != ',')
      V = V * 10u + static_cast<uint32_t>(Text[Pos - 1] - '0');
    ++Pos;
  }
  return static_cast<int32_t>(V);
}

int MonthNumber(std::string_view Abbrev) {
  static constexpr std::string_view MonthNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  for (int I = 0; I < 12; ++I)
    if (Abbrev == MonthNames[I])
      return I + 1;
  return 12;
}

} // namespace kelvo
