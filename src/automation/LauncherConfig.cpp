/*
 * Picks single settings out of launcher files without a full YAML parser. The YAML side walks the
 * text line by line, passes each key with its indent to a callback and unquotes only the value
 * that matched. JSON is parsed whole and searched recursively, and the Lutris database is queried
 * through SQLite. Failures come back as an empty string, an empty list or nullopt, so a caller
 * cannot tell a missing setting from an unreadable one by the YAML and list results.
 */
#include "automation/LauncherConfig.h"

#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <sys/stat.h>

namespace kelvo {

namespace {

// Nesting deeper than any launcher writes is not followed.
constexpr int MaxNesting = 64;

// ---- YAML ----

std::string_view Trim(std::string_view S) {
  // Only the view is narrowed, nothing is copied, so the result lives as long as the text behind
  // it. A carriage return is cut at the back alone, where a CRLF file leaves it.
  while (!S.empty() && (S.front() == ' ' || S.front() == '\t'))
    S.remove_prefix(1);
  while (!S.empty() && (S.back() == ' ' || S.back() == '\t' || S.back() == '\r'))
    S.remove_suffix(1);
  return S;
}

// A one-line scalar: quotes taken off ('' is a quote inside single quotes),
// a trailing comment dropped from a plain one.
std::string YamlScalar(std::string_view S) {
  S = Trim(S);
  if (S.size() >= 2 && S.front() == '\'' && S.back() == '\'') {
    std::string Out;
    for (size_t I = 1; I + 1 < S.size(); ++I) {
      Out += S[I];
      // A doubled quote is written once and its second half skipped: 'it''s' gives it's. The bound
      // I + 2 keeps the closing quote from being taken for the second half of a pair.
      if (S[I] == '\'' && I + 2 < S.size() && S[I + 1] == '\'')
        ++I;
    }
    return Out;
  }
  if (S.size() >= 2 && S.front() == '"' && S.back() == '"') {
    std::string Out;
    for (size_t I = 1; I + 1 < S.size(); ++I) {
      // The backslash is dropped and the character after it taken as it stands, so "C:\\x" gives
      // C:\x.
      if (S[I] == '\\' && I + 2 < S.size())
        ++I;
      Out += S[I];
    }
    return Out;
  }
  // The # needs a space before it to start a comment: /a#b # note gives /a#b.
  if (const size_t Hash = S.find(" #"); Hash != std::string_view::npos)
    S = Trim(S.substr(0, Hash));
  // A block scalar, a flow collection or an alias is more than we read.
  if (!S.empty() && std::strchr("|>[{&*!'\"", S.front()))
    return "";
  return std::string(S);
}

// Calls Line(indent, key, rest) for each "key: rest" line of Text.
template <typename F> void ForEachYamlKey(std::string_view Text, F&& Line) {
  while (!Text.empty()) {
    const size_t Eol = Text.find('\n');
    std::string_view L = Text.substr(0, Eol);
    // A last line without a newline is still handled; the rest then becomes empty and ends the
    // loop.
    Text = Eol == std::string_view::npos ? std::string_view() : Text.substr(Eol + 1);
    size_t Indent = 0;
    while (Indent < L.size() && L[Indent] == ' ')
      ++Indent;
    L.remove_prefix(Indent);
    if (L.empty() || L.front() == '#')
      continue;
    const size_t Colon = L.find(':');
    if (Colon == std::string_view::npos || (Colon + 1 < L.size() && L[Colon + 1] != ' '))
      continue;
    Line(Indent, Trim(L.substr(0, Colon)), L.substr(Colon + 1));
  }
}

void CollectWinePrefixes(const nlohmann::json& J, std::vector<std::string>& Out, int Depth) {
  // Bounds the recursion, so a deeply nested document cannot exhaust the stack here.
  if (Depth > MaxNesting)
    return;
  if (J.is_object()) {
    for (auto It = J.begin(); It != J.end(); ++It) {
      // A matching key whose value is not a string falls to the other branch and is searched like
      // any other value.
      if ((It.key() == "winePrefix" || It.key() == "defaultWinePrefix") && It->is_string())
        Out.push_back(It->get<std::string>());
      else
        CollectWinePrefixes(*It, Out, Depth + 1);
    }
  } else if (J.is_array()) {
    for (const nlohmann::json& E : J)
      CollectWinePrefixes(E, Out, Depth + 1);
  }
}

} // namespace

std::string YamlValue(std::string_view Text, std::string_view Section, std::string_view Key) {
  std::string Found;
  bool Inside = false;
  ForEachYamlKey(Text, [&](size_t Indent, std::string_view K, std::string_view Rest) {
    // Each unindented key opens or closes the section, and "game: x" does not open it because a
    // value follows. With "game:", "  prefix: /x", "system:", "  prefix: /y", asking for game and
    // prefix gives /x. Deeper indents are not told apart, and the first value that is not empty
    // wins.
    if (Indent == 0)
      Inside = K == Section && Trim(Rest).empty();
    else if (Inside && K == Key && Found.empty())
      Found = YamlScalar(Rest);
  });
  return Found;
}

std::string YamlTopValue(std::string_view Text, std::string_view Key) {
  std::string Found;
  ForEachYamlKey(Text, [&](size_t Indent, std::string_view K, std::string_view Rest) {
    // Indented keys are passed over, so a key of the same name inside a section does not match.
    if (Indent == 0 && K == Key && Found.empty())
      Found = YamlScalar(Rest);
  });
  return Found;
}

std::vector<std::string> JsonWinePrefixes(std::string_view Text) {
  std::vector<std::string> Out;
  // No exceptions: a broken file is just "discarded".
  const nlohmann::json J = nlohmann::json::parse(Text, nullptr, false);
  if (!J.is_discarded())
    CollectWinePrefixes(J, Out, 0);
  return Out;
}

std::vector<std::pair<std::string, int64_t>> LutrisGameIds(const std::string& DbFile) {
  std::vector<std::pair<std::string, int64_t>> Ids;
  sqlite3* Db = nullptr;
  // Read-only: Lutris may have it open, and a missing file must not be made.
  if (sqlite3_open_v2(DbFile.c_str(), &Db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    // SQLite usually hands out a connection even when opening fails, and it has to be closed too;
    // closing a null one does nothing.
    sqlite3_close(Db);
    return Ids;
  }
  // Waits up to half a second for a lock held by another program before a query gives up as busy.
  sqlite3_busy_timeout(Db, 500);
  sqlite3_stmt* Query = nullptr;
  if (sqlite3_prepare_v2(Db, "SELECT id, configpath FROM games", -1, &Query, nullptr) ==
      SQLITE_OK) {
    // Ends at the last row and also on an error; the rows read until then are kept.
    while (sqlite3_step(Query) == SQLITE_ROW) {
      // SQLite owns this text and it is valid only until the next step; emplace_back copies it
      // into a string. A NULL column gives a null pointer, hence the test.
      const auto* Config = reinterpret_cast<const char*>(sqlite3_column_text(Query, 1));
      if (Config && *Config && sqlite3_column_type(Query, 0) == SQLITE_INTEGER)
        Ids.emplace_back(Config, sqlite3_column_int64(Query, 0));
    }
  }
  // The statement must go before the connection, as sqlite3_close refuses while one is open.
  // Finalizing a null statement, after a failed prepare, does nothing.
  sqlite3_finalize(Query);
  sqlite3_close(Db);
  return Ids;
}

std::optional<std::string> ReadSmallFile(const std::string& Path, size_t MaxBytes) {
  // A FIFO would block the search, a device would never end.
  struct stat St;
  if (::stat(Path.c_str(), &St) != 0 || !S_ISREG(St.st_mode) ||
      static_cast<uint64_t>(St.st_size) > MaxBytes)
    return std::nullopt;
  std::ifstream In(Path, std::ios::binary);
  if (!In)
    return std::nullopt;
  std::string Data;
  char Buffer[65536];
  // The last block usually comes up short, which makes read fail although bytes arrived, so gcount
  // decides. A file of 70000 bytes gives 65536, then 4464, then nothing.
  while (In.read(Buffer, sizeof Buffer) || In.gcount() > 0) {
    Data.append(Buffer, static_cast<size_t>(In.gcount()));
    // Checked again while reading, because the file can grow after stat saw its size.
    if (Data.size() > MaxBytes)
      return std::nullopt;
  }
  // The loop also ends on a read error; without this test a partial file would pass for a whole
  // one.
  if (In.bad())
    return std::nullopt;
  return Data;
}

} // namespace kelvo
