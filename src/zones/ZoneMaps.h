#pragma once
// The map pictures of the current zone, read from the maps settings file,
// and the translation of game coordinates into picture pixels.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kelvo {

class TIniFile;

class TZoneMap final {
public:
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t UPPX = 0; // game units per pixel along east, times 100
  int32_t UPPY = 0;
  std::string File; // relative to the folder of the maps file
  std::string Desc;

  void LoadFromIni(const TIniFile& IniFile, std::string_view Section, int Index);
  // East * 100 / UPPX + Left in 32-bit arithmetic (truncating division).
  // Throws KelvoError("Division by zero") when UPPX is 0.
  int32_t MapX(int32_t East) const;
  int32_t MapY(int32_t South) const;
};

class TZoneMapList final {
public:
  std::string ZoneSection;
  int SelectedIndex = 0; // set by the map page; -1 = none
  // Relative to the working directory; read anew on every LoadForZone.
  std::string MapsFileName = "maps/maps.ini";

  TZoneMapList() = default;
  TZoneMapList(const TZoneMapList&) = delete;
  TZoneMapList& operator=(const TZoneMapList&) = delete;

  // Refills the list with the maps of the zone (section through
  // [ZoneAliases], else the zone key itself); an empty key leaves it empty.
  void LoadForZone(std::string_view ZoneKey);
  void Clear();
  // Throws KelvoError("List index out of bounds (N)") outside 0..Count-1.
  TZoneMap* Items(int Index) const;
  int Count() const { return static_cast<int>(FItems.size()); }

private:
  std::vector<std::unique_ptr<TZoneMap>> FItems;
};

} // namespace kelvo
