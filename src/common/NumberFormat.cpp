#include "common/NumberFormat.h"

#include <cmath>
#include <cstdio>

namespace kelvo {

std::string FormatThousands64(int64_t N) {
  if (N <= 0)
    return std::to_string(N);
  std::string R;
  char Buf[8];
  while (N > 0) {
    const auto G = static_cast<int>(N % 1000);
    std::snprintf(Buf, sizeof Buf, N >= 1000 ? "%3.3d" : "%d", G);
    R.insert(0, Buf);
    N /= 1000;
    if (N > 0)
      R.insert(0, ",");
  }
  return R;
}

std::string FormatThousands(int32_t N) {
  return FormatThousands64(N);
}

std::string FormatPercent(double X) {
  if (X >= 10)
    return std::to_string(static_cast<long long>(std::trunc(X))) + "%";
  // One decimal place, half away from zero, then drop a trailing ".0".
  const double Tenths = std::round(X * 10);
  const auto T = static_cast<long long>(Tenths);
  std::string R = std::to_string(T / 10);
  if (T % 10 != 0) {
    const long long Frac = T % 10 < 0 ? -(T % 10) : T % 10;
    if (T < 0 && T / 10 == 0)
      R = "-0";
    R += "." + std::to_string(Frac);
  }
  return R + "%";
}

} // namespace kelvo
