#pragma once
// The program's version as the File page and --version show it.
#include <cstdint>
#include <string>
#include <string_view>

namespace kelvo {

// Flags of a program version, as version resources carry them.
enum : uint32_t {
  VersionFlagDebug = 0x01,
  VersionFlagPreRelease = 0x02,
  VersionFlagPatched = 0x04,
  VersionFlagPrivateBuild = 0x08,
  VersionFlagInfoInferred = 0x10,
  VersionFlagSpecialBuild = 0x20,
};

// "major.minor.release" of a version "a.b.c[.d]" (the fourth part is not
// shown) followed by " [Debug]", " [PreRelease]"... for each flag set; empty
// when Version is not such a text.
std::string FormatVersionText(std::string_view Version, uint32_t Flags);

} // namespace kelvo
