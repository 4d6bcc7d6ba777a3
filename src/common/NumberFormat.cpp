#include "common/NumberFormat.h"

#include <cmath>
#include <cstdio>

namespace kelvo {

std::string FormatThousands64(int64_t N) {
  if (N <= 0)
    return std::to_string(N);
  // Groups of three digits, lowest first; all but the highest zero-padded.
  int Groups[8];
  int Count = 0;
  while (N > 0) {
    Groups[Count++] = static_cast<int>(N % 1000);
    N /= 1000;
  }
  char Buf[32];
  int Len = std::snprintf(Buf, sizeof Buf, "%d", Groups[Count - 1]);
  for (int I = Count - 2; I >= 0; --I)
    Len += std::snprintf(Buf + Len, sizeof Buf - static_cast<size_t>(Len), ",%3.3d", Groups[I]);
  return std::string(Buf, static_cast<size_t>(Len));
}

std::string FormatThousands(int32_t N) {
  return FormatThousands64(N);
}

std::string FormatPercent(double X) {
  char Buf[48];
  if (X >= 10) {
    std::snprintf(Buf, sizeof Buf, "%.0f%%", std::trunc(X));
    return Buf;
  }
  // One decimal place, half away from zero, without a trailing ".0".
  const double Tenths = std::round(X * 10);
  if (std::fmod(Tenths, 10) == 0)
    std::snprintf(Buf, sizeof Buf, "%.0f%%", Tenths / 10);
  else
    std::snprintf(Buf, sizeof Buf, "%.1f%%", Tenths / 10);
  return Buf;
}

} // namespace kelvo
