/*
 * Reads clock stamps as seconds of the day and measures the distance between two of them around
 * midnight. The newest stamp is sought backwards from CR to CR, so an unfinished last line is
 * ignored and lines without a stamp are passed over.
 */
#include "automation/CatchUp.h"

#include <string_view>

namespace kelvo {

namespace {
constexpr int32_t SecsPerDay = 24 * 3600;

bool Digit(char C) {
  return C >= '0' && C <= '9';
}

int32_t Two(std::string_view L, size_t At) {
  return (L[At] - '0') * 10 + (L[At + 1] - '0');
}
} // namespace

std::optional<int32_t> StampSeconds(std::string_view L) {
  // The size test comes first: it keeps the fixed indexes here and in Two within the line.
  if (L.size() < 10 || L[0] != '[' || L[3] != ':' || L[6] != ':' || L[9] != ']')
    return std::nullopt;
  for (const size_t At : {1, 2, 4, 5, 7, 8})
    if (!Digit(L[At]))
      return std::nullopt;
  const int32_t H = Two(L, 1), M = Two(L, 4), S = Two(L, 7);
  if (H > 23 || M > 59 || S > 59)
    return std::nullopt;
  return H * 3600 + M * 60 + S;
}

std::optional<int32_t> NewestStampSeconds(std::string_view Tail, bool WholeFirstLine) {
  size_t End = Tail.rfind('\r');
  while (End != std::string_view::npos) {
    // At End 0, End - 1 would wrap to npos and find the same CR again, without end.
    const size_t Before = End == 0 ? std::string_view::npos : Tail.rfind('\r', End - 1);
    if (Before == std::string_view::npos && !WholeFirstLine)
      return std::nullopt; // the line was cut where the tail begins
    const size_t Start = Before == std::string_view::npos ? 0 : Before + 1;
    std::string_view Line = Tail.substr(Start, End - Start);
    if (!Line.empty() && Line.front() == '\n')
      Line.remove_prefix(1);
    if (const std::optional<int32_t> Stamp = StampSeconds(Line))
      return Stamp;
    if (Before == std::string_view::npos)
      break;
    End = Before;
  }
  return std::nullopt;
}

bool StampIsStale(int32_t Line, int32_t Newest, int32_t LimitSeconds) {
  int32_t Behind = (Newest - Line) % SecsPerDay;
  // % keeps the sign: 23:59:50 against a newest 00:00:10 gives -86380, which becomes 20 seconds
  // behind.
  if (Behind < 0)
    Behind += SecsPerDay;
  constexpr int32_t Ahead = 3600;
  return Behind > LimitSeconds && Behind < SecsPerDay - Ahead;
}

} // namespace kelvo
