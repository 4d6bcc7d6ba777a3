// libFuzzer target: arbitrary bytes as an INI file that a player edited by
// hand, used the ways the program uses its three INI files: the settings file
// (recent files, a style profile), Items.ini (values read for new items,
// written on sales) and maps/maps.ini (zone sections, map entries, picture
// coordinates). KelvoError is the layer's way of refusing (a UTF-16 file, a
// name the format cannot hold, a zero map scale); anything else, a sanitizer
// report, a hang, or a broken promise checked below is a finding:
//  - a refused write leaves the file's bytes as they were;
//  - after a write, the file read afresh gives the written value, and every
//    other key keeps the value it had;
//  - held writes reach the file together, each readable afterwards.
#include "ScratchFolder.h"
#include "automation/Settings.h"
#include "automation/StyleProfile.h"
#include "chatparse/DropList.h"
#include "common/IniFile.h"
#include "common/KelvoError.h"
#include "common/Text.h"
#include "zones/ZoneMaps.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

using namespace kelvo;

namespace {

std::string IniPath;
volatile uint64_t Sink;

[[noreturn]] void Finding(const std::string& What) {
  std::fprintf(stderr, "FINDING: %s\n", What.c_str());
  std::abort();
}

void Put(const std::string& Path, std::string_view Data) {
  std::ofstream Out(Path, std::ios::binary | std::ios::trunc);
  Out.write(Data.data(), static_cast<std::streamsize>(Data.size()));
  if (!Out.good())
    Finding("cannot write the scratch file");
}

std::string Get(const std::string& Path) {
  std::ifstream In(Path, std::ios::binary);
  return {std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()};
}

// Section and key names as the file spells them, the way a reader that knows
// nothing of the layer's rules would pick them out: enough to aim lookups
// and writes at names that exist.
std::vector<std::pair<std::string, std::string>> NamesIn(std::string_view Data) {
  std::vector<std::pair<std::string, std::string>> Names;
  std::string Section;
  size_t Start = 0;
  while (Start < Data.size() && Names.size() < 24) {
    size_t End = Data.find('\n', Start);
    if (End == std::string_view::npos)
      End = Data.size();
    const std::string_view Line = TrimView(Data.substr(Start, End - Start));
    Start = End + 1;
    if (!Line.empty() && Line.front() == '[') {
      Section = std::string(TrimView(Line.substr(1, Line.find(']') - 1)));
      Names.emplace_back(Section, "MapCount");
    } else if (const size_t Eq = Line.find('='); Eq != std::string_view::npos) {
      Names.emplace_back(Section, std::string(TrimView(Line.substr(0, Eq))));
    }
  }
  return Names;
}

// A value that reads back exactly as written: no blanks at the ends, no
// quotes, short.
std::string ValueFrom(uint64_t Seed) {
  std::string V;
  do {
    V += static_cast<char>('a' + Seed % 26);
    Seed /= 26;
  } while (Seed > 0 && V.size() < 12);
  return V;
}

bool Storable(const std::string& Section, const std::string& Key) {
  const std::string_view S = TrimView(Section);
  return !S.empty() && S.find_first_of("]\r\n") == std::string_view::npos &&
         TIniFile::IsStorableKey(Key);
}

bool SameName(const std::pair<std::string, std::string>& A,
              const std::pair<std::string, std::string>& B) {
  return SameText(TrimView(A.first), TrimView(B.first)) &&
         SameText(TrimView(A.second), TrimView(B.second));
}

// Writes Value under Name and checks the promises; false when refused.
bool CheckedWrite(TIniFile& Ini, const std::pair<std::string, std::string>& Name,
                  const std::string& Value,
                  const std::vector<std::pair<std::string, std::string>>& Others) {
  const std::string Before = Get(IniPath);
  std::vector<std::string> Kept;
  const TIniFile Old(IniPath);
  for (const auto& O : Others)
    Kept.push_back(Old.ReadString(O.first, O.second, "\x01missing"));
  try {
    Ini.WriteString(Name.first, Name.second, Value);
  } catch (const KelvoError&) {
    if (Get(IniPath) != Before)
      Finding("a refused write changed the file");
    return false;
  }
  const TIniFile Again(IniPath);
  if (Again.ReadString(Name.first, Name.second, "\x01missing") != Value)
    Finding("a written value does not read back");
  if (Ini.ReadString(Name.first, Name.second, "\x01missing") != Value)
    Finding("the writing object does not see its own write");
  for (size_t I = 0; I < Others.size(); ++I)
    if (!SameName(Others[I], Name) &&
        Again.ReadString(Others[I].first, Others[I].second, "\x01missing") != Kept[I])
      Finding("a write changed another key");
  return true;
}

void Settings(const TIniFile& Ini, const std::vector<std::pair<std::string, std::string>>& Names) {
  Sink = Sink + ReadRecentFiles(Ini).size();
  TStyleControlInfo Profile;
  Profile.LoadProfile(Ini, "Default");
  for (const auto& N : Names)
    if (N.first.size() > 5 && SameText(N.first.substr(0, 5), "Hunt_")) {
      Profile.LoadProfile(Ini, N.first.substr(5));
      break;
    }
  Sink = Sink + Profile.Describe().size();
}

void Maps(const std::vector<std::pair<std::string, std::string>>& Names) {
  TZoneMapList List;
  List.MapsFileName = IniPath;
  List.OnWarning = [](const std::string& Text) { Sink = Sink + Text.size(); };
  // Each section once (a zone of a thousand maps is a lot of work), and the
  // zones that an alias names.
  std::vector<std::string> Zones;
  for (const auto& N : Names) {
    const std::string& Zone = SameText(N.first, "ZoneAliases") ? N.second : N.first;
    if (Zones.size() < 8 && std::find(Zones.begin(), Zones.end(), Zone) == Zones.end())
      Zones.push_back(Zone);
  }
  for (const std::string& Zone : Zones) {
    List.LoadForZone(Zone);
    if (List.Count() > TZoneMapList::MaxMapCount)
      Finding("more maps than the cap");
    for (int I = 0; I < List.Count(); ++I) {
      try {
        Sink = Sink + static_cast<uint64_t>(List.Items(I)->MapX(-12345)) +
               static_cast<uint64_t>(List.Items(I)->MapY(67890)) + List.Items(I)->File.size();
      } catch (const KelvoError&) {
        // A zero scale: the map page shows the error and goes on.
      }
    }
  }
}

void Items(const std::vector<std::pair<std::string, std::string>>& Names, uint64_t Seed) {
  TDropItemList Drops;
  Drops.ItemsFileName = IniPath;
  for (const auto& N : Names) {
    TDropItem* Item = Drops.AddDrop(N.second, "goblin");
    Sink = Sink + static_cast<uint64_t>(Item->Value) + Item->IsMagic;
  }
  if (!Names.empty()) {
    TDropItem* Item = Drops.AddDrop(Names[Seed % Names.size()].second, "*");
    const auto V = static_cast<int32_t>(Seed % 100000) + 1;
    Item->SetValue(V);
    if (TIniFile::IsStorableKey(Item->Name) &&
        TIniFile(IniPath).ReadInteger("SellValue", Item->Name, -1) != V)
      Finding("a sale's value was not stored");
  }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Every write is fsync'ed.
  const std::string Dir = fuzz::MakeScratchFolder("kelvo-ini-fuzz");
  IniPath = Dir + "/kelvo.ini";
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string_view In(reinterpret_cast<const char*>(Data), Size);
  uint64_t Seed = 1469598103934665603ull;
  for (const uint8_t B : In)
    Seed = (Seed ^ B) * 1099511628211ull;
  Put(IniPath, In);
  const auto Names = NamesIn(In);

  bool Utf16 = false;
  {
    const TIniFile Ini(IniPath);
    try {
      for (const auto& N : Names)
        Sink = Sink + Ini.ReadString(N.first, N.second, "").size() +
               static_cast<uint64_t>(Ini.ReadInteger(N.first, N.second, 0)) +
               Ini.ValueExists(N.first, N.second);
      Settings(Ini, Names);
    } catch (const KelvoError&) {
      Utf16 = true; // the only refusal of a read
    }
  }
  if (Utf16) {
    TIniFile Ini(IniPath);
    try {
      Ini.WriteString("A", "k", "1");
      Finding("a file that cannot be read was written");
    } catch (const KelvoError&) {
    }
    if (Get(IniPath) != In)
      Finding("a file that cannot be read was changed");
    return 0;
  }

  try {
    Maps(Names);
  } catch (const KelvoError&) {
    Finding("a readable maps file was refused");
  }

  // One write to a key that exists (or a new one), then two held together.
  TIniFile Ini(IniPath);
  auto Target = Names.empty() ? std::pair<std::string, std::string>("Fuzz", "Key")
                              : Names[Seed % Names.size()];
  if (Seed & 1)
    Target.second += "x";
  const bool Written = CheckedWrite(Ini, Target, ValueFrom(Seed), Names);
  if (Written != Storable(Target.first, Target.second))
    Finding("a storable key was refused, or an unstorable one written");

  const std::pair<std::string, std::string> A("Held", "First"), B(Target.first, "Second");
  Ini.BeginUpdate();
  Ini.WriteString(A.first, A.second, "1");
  bool HeldB = false;
  try {
    Ini.WriteString(B.first, B.second, "2");
    HeldB = true;
  } catch (const KelvoError&) {
  }
  Ini.UpdateFile();
  const TIniFile After(IniPath);
  if (After.ReadString(A.first, A.second, "") != "1" ||
      (HeldB && After.ReadString(B.first, B.second, "") != "2"))
    Finding("a held write did not reach the file");

  Items(Names, Seed);
  return 0;
}
