#include "common/IniFile.h"
#include "common/IniLines.h"
#include "common/Text.h"

namespace kelvo {

namespace {
constexpr size_t npos = std::string::npos;
} // namespace

namespace ini {

namespace {
std::string_view TrimLeft(std::string_view S) {
  size_t B = 0;
  while (B < S.size() && static_cast<unsigned char>(S[B]) <= ' ')
    ++B;
  return S.substr(B);
}
} // namespace

std::string_view Content(std::string_view Line) {
  if (!Line.empty() && Line.back() == '\n')
    Line.remove_suffix(1);
  if (!Line.empty() && Line.back() == '\r')
    Line.remove_suffix(1);
  return Line;
}

std::string_view Ending(std::string_view Line) {
  return Line.substr(Content(Line).size());
}

bool IsSectionLine(std::string_view Line) {
  const std::string_view S = TrimLeft(Content(Line));
  return !S.empty() && S.front() == '[';
}

std::string_view SectionName(std::string_view Line) {
  std::string_view S = TrimLeft(Content(Line));
  S.remove_prefix(1);
  return TrimView(S.substr(0, S.find(']')));
}

bool SplitKeyLine(std::string_view Line, std::string_view& Key, std::string_view& Value) {
  const std::string_view S = Content(Line);
  const std::string_view Lead = TrimLeft(S);
  if (Lead.empty() || Lead.front() == '[' || Lead.front() == ';')
    return false;
  const size_t Eq = S.find('=');
  if (Eq == npos)
    return false;
  Key = TrimView(S.substr(0, Eq));
  Value = TrimView(S.substr(Eq + 1));
  return true;
}

bool HasLineBreak(std::string_view S) {
  return S.find_first_of("\r\n") != npos;
}

} // namespace ini

namespace {

using namespace ini;

// One past the last line of the section whose header is at Header.
size_t SectionEnd(const std::vector<std::string>& Lines, size_t Header) {
  size_t I = Header + 1;
  while (I < Lines.size() && !IsSectionLine(Lines[I]))
    ++I;
  return I;
}

// The line end for new lines: CR LF when most lines of the file use it.
std::string_view DominantEnding(const std::vector<std::string>& Lines) {
  size_t CrLf = 0, Lf = 0;
  for (const auto& L : Lines) {
    const std::string_view E = Ending(L);
    if (E == "\r\n")
      ++CrLf;
    else if (E == "\n")
      ++Lf;
  }
  return CrLf > Lf ? "\r\n" : "\n";
}

// Gives a line that is about to get a successor a line end of its own.
void EndLine(std::string& Line, std::string_view NewEnding) {
  if (!Line.empty() && Line.back() == '\n')
    return;
  if (!Line.empty() && Line.back() == '\r')
    Line += '\n';
  else
    Line += NewEnding;
}

// The key of a section, or of a key in a section, in the lookup index: the
// folded section's length first, so that no two pairs share a key.
void IndexKey(std::string& Out, std::string_view Section, const std::string_view* Key) {
  Out.clear();
  Section = TrimView(Section);
  Out += std::to_string(Section.size());
  Out += ':';
  AppendFolded(Out, Section);
  if (Key)
    AppendFolded(Out, TrimView(*Key));
}

} // namespace

// ---- The text of a file ----

void TIniFile::TText::Index() const {
  FSections.clear();
  FKeys.clear();
  std::string K;
  bool InFirst = false; // within the first section of its name
  std::string_view Section;
  for (size_t I = 0; I < Lines.size(); ++I) {
    if (IsSectionLine(Lines[I])) {
      Section = SectionName(Lines[I]);
      IndexKey(K, Section, nullptr);
      InFirst = FSections.emplace(K, I).second;
      continue;
    }
    std::string_view Key, Value;
    if (InFirst && SplitKeyLine(Lines[I], Key, Value)) {
      IndexKey(K, Section, &Key);
      FKeys.emplace(K, I);
    }
  }
  FIndexed = true;
}

size_t TIniFile::TText::FindSection(std::string_view Section) const {
  if (!FIndexed)
    Index();
  IndexKey(FLookup, Section, nullptr);
  const auto It = FSections.find(FLookup);
  return It == FSections.end() ? npos : It->second;
}

size_t TIniFile::TText::FindKey(std::string_view Section, std::string_view Key) const {
  if (!FIndexed)
    Index();
  IndexKey(FLookup, Section, &Key);
  const auto It = FKeys.find(FLookup);
  return It == FKeys.end() ? npos : It->second;
}

std::vector<size_t> TIniFile::TText::KeyLines(std::string_view Section,
                                              std::string_view Key) const {
  Section = TrimView(Section);
  Key = TrimView(Key);
  // Every section of that name, not only the first that reads see: a key
  // removed for good (a secret) must not stay behind in a duplicate.
  std::vector<size_t> Found;
  bool InSection = false;
  for (size_t I = 0; I < Lines.size(); ++I) {
    std::string_view K, V;
    if (ini::IsSectionLine(Lines[I]))
      InSection = SameText(ini::SectionName(Lines[I]), Section);
    else if (InSection && ini::SplitKeyLine(Lines[I], K, V) && SameText(K, Key))
      Found.push_back(I);
  }
  return Found;
}

void TIniFile::TText::Remove(std::string_view Section, std::string_view Key) {
  const std::vector<size_t> Found = KeyLines(Section, Key);
  for (auto It = Found.rbegin(); It != Found.rend(); ++It)
    Lines.erase(Lines.begin() + static_cast<std::ptrdiff_t>(*It));
  FIndexed = false;
}

void TIniFile::TText::Apply(std::string_view Section, std::string_view Key,
                            std::string_view Value) {
  Section = TrimView(Section);
  Key = TrimView(Key);
  const std::string_view NewEnding = DominantEnding(Lines);
  const auto KeyLine = [&](std::string_view Name) {
    std::string L(Name);
    L += '=';
    L += Value;
    return L;
  };
  const size_t Header = FindSection(Section);
  if (const size_t At = FindKey(Section, Key); At != npos) {
    std::string_view FileKey, Old;
    SplitKeyLine(Lines[At], FileKey, Old);
    Lines[At] = KeyLine(FileKey) + std::string(Ending(Lines[At]));
  } else if (Header != npos) {
    // After the section's last key, else after its last non-blank line, so
    // that the blank lines (and a comment) leading to the next section stay
    // in front of it.
    const size_t End = SectionEnd(Lines, Header);
    size_t After = Header, LastKey = npos;
    for (size_t I = Header + 1; I < End; ++I) {
      std::string_view K, V;
      if (SplitKeyLine(Lines[I], K, V))
        LastKey = I;
      if (!TrimView(Content(Lines[I])).empty())
        After = I;
    }
    if (LastKey != npos)
      After = LastKey;
    EndLine(Lines[After], NewEnding);
    Lines.insert(Lines.begin() + static_cast<std::ptrdiff_t>(After) + 1,
                 KeyLine(Key) + std::string(NewEnding));
  } else {
    if (!Lines.empty())
      EndLine(Lines.back(), NewEnding);
    std::string NewHeader = "[";
    NewHeader.append(Section).append("]").append(NewEnding);
    Lines.push_back(std::move(NewHeader));
    Lines.push_back(KeyLine(Key) + std::string(NewEnding));
  }
  FIndexed = false;
}

} // namespace kelvo
