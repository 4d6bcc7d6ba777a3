#pragma once
// Number texts shared by every page and by the headless report.
#include <cstdint>
#include <string>

namespace kelvo {

// Decimal with "," between groups of three digits: 1005 gives "1,005".
// REQUIRES: N >= 0 (a negative number is written plainly, without groups).
std::string FormatThousands(int32_t N);
std::string FormatThousands64(int64_t N);
// A percentage already multiplied by 100: below 10 rounded to one decimal
// without a trailing zero ("2.3%", "0%"), from 10 on truncated ("12%").
std::string FormatPercent(double X);
inline const char* YesNo(bool B) {
  return B ? "Y" : "N";
}

} // namespace kelvo
