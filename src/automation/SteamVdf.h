#pragma once
// Steam's key-value files, read for the chat log search: the text format of
// libraryfolders.vdf and the app manifests, and the binary one of
// shortcuts.vdf. Tolerant: whatever a player's disk holds gives nothing
// rather than a crash, and nothing rather than half a file.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kelvo {

// A node of a key-value file: either a string value or a list of children,
// kept in file order (keys repeat in the wild).
struct TVdfNode {
  std::string Value;
  std::vector<std::pair<std::string, TVdfNode>> Children;

  // The first child whose key matches without regard to case; null if none.
  const TVdfNode* Find(std::string_view Key) const;
};

// Steam's text key-value format ("key" "value", "key" { ... }, // comments,
// [$CONDITION] tags ignored). Nothing when the text does not parse whole:
// a half-read file must not yield half its entries.
std::optional<TVdfNode> ParseTextVdf(std::string_view Text);

// The library folders a Steam libraryfolders.vdf lists: each "path" of the
// current layout, or the numbered values of the old one.
std::vector<std::string> SteamLibraryPaths(const TVdfNode& Root);

// A non-Steam game added to Steam, from userdata/*/config/shortcuts.vdf.
struct TSteamShortcut {
  uint32_t AppId = 0; // as unsigned: the name of its compatdata folder
  std::string Name;
  std::string Exe;
};

// The shortcuts of a shortcuts.vdf (Steam's binary key-value format).
// Nothing when the data is cut short or holds an unknown type.
std::optional<std::vector<TSteamShortcut>> ParseSteamShortcuts(std::string_view Data);

} // namespace kelvo
