#pragma once
// Telling the lines of a followed log that are already history when they are
// read (Kelvo started late, the disk was slow, the machine slept) from those
// the player is living now: only the latter may drive the game.
#include <cstdint>
#include <optional>
#include <string_view>

namespace kelvo {

// Seconds since midnight of a line's "[hh:mm:ss]" stamp; none for a line
// without a valid one (a header, an empty line).
std::optional<int32_t> StampSeconds(std::string_view Line);

// The stamp of the newest complete line (ended by its CR) in Tail, the end
// of a log; none when no complete line in it has a stamp. WholeFirstLine:
// Tail begins at the file's start, so its first line is not cut.
std::optional<int32_t> NewestStampSeconds(std::string_view Tail, bool WholeFirstLine);

// Whether a line stamped Line lies more than LimitSeconds before the newest
// line, stamped Newest. Stamps carry no date: the newest may lie past
// midnight, and a line up to an hour after the newest (written while the
// tick ran, or a clock set back) is not history. Any other distance is,
// however large, so that doubt never types a key.
bool StampIsStale(int32_t Line, int32_t Newest, int32_t LimitSeconds);

} // namespace kelvo
