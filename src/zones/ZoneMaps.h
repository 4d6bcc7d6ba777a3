#pragma once
// The map pictures of the current zone, read from the maps settings file,
// and the translation of game coordinates into picture pixels.
#include "common/IniFile.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace kelvo {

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
  // Relative to the working directory.
  std::string MapsFileName = "maps/maps.ini";
  // No zone has anywhere near this many maps; a larger MapCount (a typing
  // error, or a damaged file) would otherwise allocate without end.
  static constexpr int32_t MaxMapCount = 1000;
  // Told once per zone section when its MapCount is over MaxMapCount. May be
  // empty.
  std::function<void(const std::string& Text)> OnWarning;

  // Edits of the maps file are seen by the next LoadForZone at most
  // RecheckAfterMs after they were made.
  explicit TZoneMapList(int64_t RecheckAfterMs = 1000) : FMapsFile(RecheckAfterMs) {}
  TZoneMapList(const TZoneMapList&) = delete;
  TZoneMapList& operator=(const TZoneMapList&) = delete;

  // Refills the list with the maps of the zone (section through
  // [ZoneAliases], else the zone key itself); an empty key leaves it empty.
  // The file is read again only when it changed on disk.
  void LoadForZone(std::string_view ZoneKey);
  void Clear();
  // Throws KelvoError("List index out of bounds (N)") outside 0..Count-1.
  TZoneMap* Items(int Index) const;
  int Count() const { return static_cast<int>(FItems.size()); }

private:
  std::vector<std::unique_ptr<TZoneMap>> FItems;
  TIniFileCache FMapsFile;
  std::set<std::string> FWarnedSections;
};

} // namespace kelvo
