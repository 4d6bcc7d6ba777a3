/*
 * Turns a zone key into a list of map pictures, and game coordinates into pixels on them.
 * LoadForZone empties the list, resolves the key to a section and lets each TZoneMap read its own
 * entries there; MapX and MapY then need only those numbers. Pointers from Items die with the next
 * LoadForZone or Clear.
 */
#include "zones/ZoneMaps.h"

#include "common/IniFile.h"
#include "common/KelvoError.h"
#include "common/NumberFormat.h"

namespace kelvo {

namespace {
int32_t ToPicture(int32_t Coord, int32_t UnitsPerPixel, int32_t Offset) {
  if (UnitsPerPixel == 0)
    throw KelvoError("Division by zero");
  // Multiplied unsigned because signed overflow is undefined. East 250 with UPPX 200 and Left 10
  // gives 25000 / 200 + 10 = 135.
  const auto Product = static_cast<int32_t>(static_cast<uint32_t>(Coord) * 100u);
  // INT32_MIN / -1 overflows; it wraps back to INT32_MIN like the product did.
  const int32_t Quotient = UnitsPerPixel == -1
                               ? static_cast<int32_t>(0u - static_cast<uint32_t>(Product))
                               : Product / UnitsPerPixel;
  return static_cast<int32_t>(static_cast<uint32_t>(Quotient) + static_cast<uint32_t>(Offset));
}
} // namespace

void TZoneMap::LoadFromIni(const TIniFile& IniFile, std::string_view Section, int Index) {
  const std::string P = "Map" + std::to_string(Index) + "_";
  Left = IniFile.ReadInteger(Section, P + "Left", 0);
  Top = IniFile.ReadInteger(Section, P + "Top", 0);
  // A missing scale becomes 1, as 0 would make MapX throw.
  UPPX = IniFile.ReadInteger(Section, P + "UPPX", 1);
  UPPY = IniFile.ReadInteger(Section, P + "UPPY", 1);
  File = IniFile.ReadString(Section, P + "File", "");
  Desc = IniFile.ReadString(Section, P + "Desc", "");
}

int32_t TZoneMap::MapX(int32_t East) const {
  return ToPicture(East, UPPX, Left);
}

int32_t TZoneMap::MapY(int32_t South) const {
  return ToPicture(South, UPPY, Top);
}

void TZoneMapList::LoadForZone(std::string_view ZoneKey) {
  Clear();
  if (ZoneKey.empty())
    return;
  const TIniFile& Ini = FMapsFile.Read(MapsFileName);
  ZoneSection = Ini.ReadString("ZoneAliases", ZoneKey, ZoneKey);
  int32_t N = Ini.ReadInteger(ZoneSection, "MapCount", 0);
  if (N > MaxMapCount) {
    // The handler is tested first, so no section counts as warned while none is set; Clear keeps
    // the marks.
    if (OnWarning && FWarnedSections.insert(ZoneSection).second)
      OnWarning(MapsFileName + ": [" + ZoneSection + "] MapCount=" + std::to_string(N) +
                "; only the first " + FormatThousands(MaxMapCount) + " maps are read");
    N = MaxMapCount;
  }
  // A zero or negative count leaves the list empty.
  for (int32_t I = 0; I < N; ++I) {
    FItems.push_back(std::make_unique<TZoneMap>());
    FItems.back()->LoadFromIni(Ini, ZoneSection, I);
  }
}

void TZoneMapList::Clear() {
  FItems.clear();
  ZoneSection.clear();
}

TZoneMap* TZoneMapList::Items(int Index) const {
  if (Index < 0 || Index >= Count())
    throw KelvoError("List index out of bounds (" + std::to_string(Index) + ")");
  return FItems[static_cast<size_t>(Index)].get();
}

} // namespace kelvo
