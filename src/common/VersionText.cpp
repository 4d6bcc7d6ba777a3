/*
 * Checks the whole dotted version before building any text, so a bad part never leaves a partial
 * result.
 */
#include "common/VersionText.h"

#include <charconv>

namespace kelvo {

std::string FormatVersionText(std::string_view Version, uint32_t Flags) {
  int Parts[4] = {0, 0, 0, 0};
  size_t Count = 0;
  const char* P = Version.data();
  const char* const End = P + Version.size();
  while (Count < 4) {
    const auto [Next, Err] = std::from_chars(P, End, Parts[Count]);
    // from_chars accepts a minus sign, so negatives need their own test.
    if (Err != std::errc() || Parts[Count] < 0 || Parts[Count] > 0xFFFF)
      return "";
    ++Count;
    P = Next;
    if (P == End)
      break;
    if (*P != '.')
      return "";
    ++P;
  }
  // "1.2" stops at Count 2; "1.2.3.4.5" leaves P at the 5.
  if (Count < 3 || P != End)
    return "";
  std::string Text =
      std::to_string(Parts[0]) + "." + std::to_string(Parts[1]) + "." + std::to_string(Parts[2]);
  static const char* const Names[] = {" [Debug]",         " [PreRelease]",    " [Patched]",
                                      " [Private Build]", " [Info Inferred]", " [Special Build]"};
  // Names is indexed by bit number: Flags 0x05 appends " [Debug] [Patched]"; higher bits are
  // ignored.
  for (int Bit = 0; Bit < 6; ++Bit)
    if (Flags & (1u << Bit))
      Text += Names[Bit];
  return Text;
}

} // namespace kelvo
