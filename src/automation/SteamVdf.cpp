#include "automation/SteamVdf.h"

#include "common/Text.h"

#include <charconv>
#include <cstdint>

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

} // namespace kelvo
