/*
 * Checks the version text row by row: a fourth number is accepted but not shown, and flag labels
 * follow in a fixed order. Too few or too many parts, a non-digit or 70000 as a part gives an
 * empty string.
 */
#include "common/VersionText.h"

#include <gtest/gtest.h>

namespace kelvo {
namespace {

TEST(VersionText, ThreePartsAndTheFlags) {
  struct {
    const char* Version;
    uint32_t Flags;
    const char* Want;
  } Cases[] = {
      {"1.0.11.0", 0, "1.0.11"},
      {"0.1.0", 0, "0.1.0"},
      {"1.0.11.7", VersionFlagDebug | VersionFlagPatched, "1.0.11 [Debug] [Patched]"},
      {"2.3.4", 0x3F,
       "2.3.4 [Debug] [PreRelease] [Patched] [Private Build] [Info Inferred] [Special Build]"},
      {"", 0, ""},
      {"1.2", 0, ""},
      {"1.2.x", 0, ""},
      {"1.2.3.4.5", 0, ""},
      {"1.70000.3", 0, ""},
  };
  for (const auto& C : Cases)
    EXPECT_EQ(FormatVersionText(C.Version, C.Flags), C.Want) << C.Version;
}

} // namespace
} // namespace kelvo
