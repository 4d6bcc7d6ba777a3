#pragma once
// Word and number readers shared by all line handlers. Pos is a 1-based
// position, advanced past what was read.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace kelvo {

// Skips anything but ASCII letters and digits, then collects letters and
// digits; "" when none is left. Pos ends on the first character after it.
// The word is a view into Text.
std::string_view NextWord(std::string_view Text, int& Pos);
// Skips non-digits, then reads decimal digits (32-bit, wrapping); 0 when no
// digit follows Pos.
int32_t ReadNumber(std::string_view Text, int& Pos);
// As ReadNumber, but commas inside the digit run (and one right after it) are
// skipped, so "1,234" gives 1234.
int32_t ReadNumberCommas(std::string_view Text, int& Pos);
// Drops a leading "the " (any case).
inline std::string_view StripThe(std::string_view Name) {
  if (Name.size() < 4)
    return Name;
  // "the " in any case; setting bit 5 of the first three bytes folds exactly
  // the capitals T, H and E. One comparison of the four bytes, without a
  // branch on it: whether a name begins with "the " is as good as random.
  uint32_t Head;
  std::memcpy(&Head, Name.data(), 4);
  const uint32_t The = 't' | 'h' << 8 | 'e' << 16 | uint32_t{' '} << 24;
  return Name.substr(((Head | 0x00202020u) == The) * 4);
}
// 1-12 for "Jan".."Dec" (exact case), 12 for anything else.
int MonthNumber(std::string_view Abbrev);

} // namespace kelvo
