/*
 * Percent-encodes a byte string in one pass, testing fixed ASCII ranges so that the locale has no
 * say.
 */
#include "zones/MobUrl.h"

namespace kelvo {

std::string Encode(std::string_view Name) {
  static constexpr char Hex[] = "0123456789ABCDEF";
  std::string Out;
  Out.reserve(Name.size() * 3);
  for (const char Ch : Name) {
    // Unsigned, as a negative char would make B >> 4 index before Hex.
    const auto B = static_cast<unsigned char>(Ch);
    const bool Unreserved = (B >= 'A' && B <= 'Z') || (B >= 'a' && B <= 'z') ||
                            (B >= '0' && B <= '9') || B == '-' || B == '.' || B == '_' || B == '~';
    if (Unreserved) {
      Out += Ch;
    } else {
      Out += '%';
      Out += Hex[B >> 4];
      Out += Hex[B & 15];
    }
  }
  return Out;
}

} // namespace kelvo
