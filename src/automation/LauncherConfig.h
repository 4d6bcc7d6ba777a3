#pragma once
// Small, tolerant readers for the few settings of Lutris, Bottles and Heroic
// that the chat log search needs (Steam's are in SteamVdf.h): one key of a
// YAML file, the Wine prefixes named in JSON files, and Lutris's game ids.
// Each reader takes text (or a file) that may be anything a player's disk
// holds; a file it cannot make sense of gives nothing, never a crash.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kelvo {

// The value of Key inside the top-level mapping Section of a YAML document
// ("game:" then an indented "prefix: /x"), unquoted; "" when absent. Only
// plain and quoted one-line scalars are read.
std::string YamlValue(std::string_view Text, std::string_view Section, std::string_view Key);
// The value of a top-level Key of a YAML document, as YamlValue reads it.
std::string YamlTopValue(std::string_view Text, std::string_view Key);

// Every string value of a key named "winePrefix" or "defaultWinePrefix",
// anywhere in a JSON document; nothing when the text is not JSON.
std::vector<std::string> JsonWinePrefixes(std::string_view Text);

// Lutris's game database (pga.db, SQLite): the id of each game by its
// configuration's name (the file name of its YAML without ".yml"). Nothing
// when the file cannot be read as such a database.
std::vector<std::pair<std::string, int64_t>> LutrisGameIds(const std::string& DbFile);

// The whole of a small file; nothing when it cannot be read or is larger
// than MaxBytes (a settings file is never that large).
std::optional<std::string> ReadSmallFile(const std::string& Path, size_t MaxBytes = 4 << 20);

} // namespace kelvo
