#pragma once
// Word and number readers shared by all line handlers. Pos is a 1-based
// position, advanced past what was read.
#include <cstdint>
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
std::string_view StripThe(std::string_view Name);
// 1-12 for "Jan".."Dec" (exact case), 12 for anything else.
int MonthNumber(std::string_view Abbrev);

} // namespace kelvo
