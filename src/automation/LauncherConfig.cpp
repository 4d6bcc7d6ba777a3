#include "automation/LauncherConfig.h"

#include "common/Text.h"

#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <charconv>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sys/stat.h>

namespace kelvo {

namespace {

// Nesting deeper than any launcher writes: a file that goes on is refused
// rather than recursed into until the stack ends.
constexpr int MaxNesting = 64;

// ---- Text key-value files ----

class TVdfLexer {
public:
  explicit TVdfLexer(std::string_view Text) : FText(Text) {}

  enum class TKind { End, Open, Close, String, Bad };

  TKind Next(std::string& Token) {
    SkipBlanks();
    if (FPos >= FText.size())
      return TKind::End;
    const char C = FText[FPos];
    if (C == '{' || C == '}') {
      ++FPos;
      return C == '{' ? TKind::Open : TKind::Close;
    }
    Token.clear();
    if (C == '"') {
      for (++FPos; FPos < FText.size() && FText[FPos] != '"'; ++FPos) {
        char Ch = FText[FPos];
        if (Ch == '\\' && FPos + 1 < FText.size()) {
          Ch = FText[++FPos];
          Ch = Ch == 'n' ? '\n' : Ch == 't' ? '\t' : Ch;
        }
        Token += Ch;
      }
      if (FPos >= FText.size())
        return TKind::Bad; // an unclosed quote
      ++FPos;
      return TKind::String;
    }
    while (FPos < FText.size() && !IsBlank(FText[FPos]) && FText[FPos] != '{' &&
           FText[FPos] != '}' && FText[FPos] != '"')
      Token += FText[FPos++];
    return TKind::String;
  }

private:
  static bool IsBlank(char C) { return C == ' ' || C == '\t' || C == '\r' || C == '\n'; }

  void SkipBlanks() {
    for (;;) {
      while (FPos < FText.size() && IsBlank(FText[FPos]))
        ++FPos;
      if (FText.substr(FPos, 2) == "//") {
        while (FPos < FText.size() && FText[FPos] != '\n')
          ++FPos;
      } else if (FPos < FText.size() && FText[FPos] == '[') {
        // A platform condition after a value: [$WIN32]
        const size_t Close = FText.find(']', FPos);
        FPos = Close == std::string_view::npos ? FText.size() : Close + 1;
      } else {
        return;
      }
    }
  }

  std::string_view FText;
  size_t FPos = 0;
};

// Reads "key value" and "key { ... }" pairs into Node until the closing
// brace (Nested) or the end of the text.
bool ReadVdfPairs(TVdfLexer& Lexer, TVdfNode& Node, int Depth) {
  if (Depth > MaxNesting)
    return false;
  std::string Key, Value;
  for (;;) {
    const TVdfLexer::TKind K = Lexer.Next(Key);
    if (K == TVdfLexer::TKind::End)
      return Depth == 0;
    if (K == TVdfLexer::TKind::Close)
      return Depth > 0;
    if (K != TVdfLexer::TKind::String)
      return false;
    TVdfNode Child;
    const TVdfLexer::TKind V = Lexer.Next(Value);
    if (V == TVdfLexer::TKind::String)
      Child.Value = std::move(Value);
    else if (V != TVdfLexer::TKind::Open || !ReadVdfPairs(Lexer, Child, Depth + 1))
      return false;
    Node.Children.emplace_back(std::move(Key), std::move(Child));
  }
}

// ---- Binary key-value files ----

class TBinaryVdfReader {
public:
  explicit TBinaryVdfReader(std::string_view Data) : FData(Data) {}

  // Reads the pairs of a map up to its end byte (or the data's end at the
  // top level).
  bool ReadMap(TVdfNode& Node, int Depth) {
    if (Depth > MaxNesting)
      return false;
    for (;;) {
      if (FPos >= FData.size())
        return Depth == 0;
      const auto Type = static_cast<unsigned char>(FData[FPos++]);
      if (Type == 0x08 || Type == 0x0B)
        return true;
      std::string Key;
      if (!ReadCString(Key))
        return false;
      TVdfNode Child;
      switch (Type) {
      case 0x00:
        if (!ReadMap(Child, Depth + 1))
          return false;
        break;
      case 0x01:
        if (!ReadCString(Child.Value))
          return false;
        break;
      case 0x02: // 32-bit integer, kept as its unsigned value
      case 0x03: // float, pointer, colour: four bytes kept as a number
      case 0x04:
      case 0x06:
        if (!ReadNumber(4, Child.Value))
          return false;
        break;
      case 0x07: // 64-bit integers
      case 0x0A:
        if (!ReadNumber(8, Child.Value))
          return false;
        break;
      default: // wide strings and anything newer: not in the files we read
        return false;
      }
      Node.Children.emplace_back(std::move(Key), std::move(Child));
    }
  }

private:
  bool ReadCString(std::string& Out) {
    const size_t Nul = FData.find('\0', FPos);
    if (Nul == std::string_view::npos)
      return false;
    Out.assign(FData.substr(FPos, Nul - FPos));
    FPos = Nul + 1;
    return true;
  }

  bool ReadNumber(size_t Bytes, std::string& Out) {
    if (FData.size() - FPos < Bytes)
      return false;
    uint64_t V = 0;
    for (size_t I = 0; I < Bytes; ++I) // little-endian on every machine
      V |= static_cast<uint64_t>(static_cast<unsigned char>(FData[FPos + I])) << (8 * I);
    FPos += Bytes;
    Out = std::to_string(V);
    return true;
  }

  std::string_view FData;
  size_t FPos = 0;
};

std::optional<uint64_t> ToNumber(std::string_view S) {
  uint64_t V = 0;
  const auto [End, Ec] = std::from_chars(S.data(), S.data() + S.size(), V);
  if (Ec != std::errc() || End != S.data() + S.size() || S.empty())
    return std::nullopt;
  return V;
}

// ---- YAML ----

std::string_view Trim(std::string_view S) {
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
      if (S[I] == '\'' && I + 2 < S.size() && S[I + 1] == '\'')
        ++I;
    }
    return Out;
  }
  if (S.size() >= 2 && S.front() == '"' && S.back() == '"') {
    std::string Out;
    for (size_t I = 1; I + 1 < S.size(); ++I) {
      if (S[I] == '\\' && I + 2 < S.size())
        ++I;
      Out += S[I];
    }
    return Out;
  }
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
  if (Depth > MaxNesting)
    return;
  if (J.is_object()) {
    for (auto It = J.begin(); It != J.end(); ++It) {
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

const TVdfNode* TVdfNode::Find(std::string_view Key) const {
  for (const auto& [K, V] : Children)
    if (SameText(K, Key))
      return &V;
  return nullptr;
}

std::optional<TVdfNode> ParseTextVdf(std::string_view Text) {
  if (Text.starts_with("\xEF\xBB\xBF"))
    Text.remove_prefix(3);
  TVdfLexer Lexer(Text);
  TVdfNode Root;
  if (!ReadVdfPairs(Lexer, Root, 0))
    return std::nullopt;
  return Root;
}

std::vector<std::string> SteamLibraryPaths(const TVdfNode& Root) {
  std::vector<std::string> Paths;
  const TVdfNode* Folders = Root.Find("libraryfolders");
  if (!Folders)
    return Paths;
  for (const auto& [Key, Node] : Folders->Children) {
    if (!ToNumber(Key))
      continue; // contentstatsid and the like
    if (Node.Children.empty()) {
      if (!Node.Value.empty())
        Paths.push_back(Node.Value);
    } else if (const TVdfNode* Path = Node.Find("path"); Path && !Path->Value.empty()) {
      Paths.push_back(Path->Value);
    }
  }
  return Paths;
}

std::optional<std::vector<TSteamShortcut>> ParseSteamShortcuts(std::string_view Data) {
  TBinaryVdfReader Reader(Data);
  TVdfNode Root;
  if (!Reader.ReadMap(Root, 0))
    return std::nullopt;
  const TVdfNode* List = Root.Find("shortcuts");
  if (!List)
    return std::nullopt;
  std::vector<TSteamShortcut> Out;
  for (const auto& [Key, Node] : List->Children) {
    const TVdfNode* Id = Node.Find("appid");
    const std::optional<uint64_t> Value = Id ? ToNumber(Id->Value) : std::nullopt;
    if (!Value || *Value > UINT32_MAX)
      continue; // a shortcut from before Steam stored its id has no folder of ours
    TSteamShortcut S;
    S.AppId = static_cast<uint32_t>(*Value);
    if (const TVdfNode* Name = Node.Find("AppName"))
      S.Name = Name->Value;
    if (const TVdfNode* Exe = Node.Find("Exe"))
      S.Exe = Exe->Value;
    Out.push_back(std::move(S));
  }
  return Out;
}

std::string YamlValue(std::string_view Text, std::string_view Section, std::string_view Key) {
  std::string Found;
  bool Inside = false;
  ForEachYamlKey(Text, [&](size_t Indent, std::string_view K, std::string_view Rest) {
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
    sqlite3_close(Db);
    return Ids;
  }
  sqlite3_busy_timeout(Db, 500);
  sqlite3_stmt* Query = nullptr;
  if (sqlite3_prepare_v2(Db, "SELECT id, configpath FROM games", -1, &Query, nullptr) ==
      SQLITE_OK) {
    while (sqlite3_step(Query) == SQLITE_ROW) {
      const auto* Config = reinterpret_cast<const char*>(sqlite3_column_text(Query, 1));
      if (Config && *Config && sqlite3_column_type(Query, 0) == SQLITE_INTEGER)
        Ids.emplace_back(Config, sqlite3_column_int64(Query, 0));
    }
  }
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
  while (In.read(Buffer, sizeof Buffer) || In.gcount() > 0) {
    Data.append(Buffer, static_cast<size_t>(In.gcount()));
    if (Data.size() > MaxBytes)
      return std::nullopt;
  }
  if (In.bad())
    return std::nullopt;
  return Data;
}

} // namespace kelvo
