#include "zones/MapPosition.h"

#include "common/NumberFormat.h"
#include "common/Text.h"

#include <algorithm>
#include <filesystem>
#include <limits>
#include <system_error>

namespace kelvo {

namespace fs = std::filesystem;

namespace {
// Positions from the far ends of the 32-bit range stay at its ends instead of
// wrapping to the other side.
int32_t LessHalf(int32_t Pixel, int Size) {
  const int64_t Value = static_cast<int64_t>(Pixel) - Size / 2;
  return static_cast<int32_t>(std::clamp<int64_t>(Value, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}
} // namespace

TScrollTarget MapScrollTarget(const TZoneMap& Map, int32_t East, int32_t South, int Width,
                              int Height) {
  return {LessHalf(Map.MapX(East), Width), LessHalf(Map.MapY(South), Height)};
}

std::string MapPicturePath(std::string_view MapsFolder, std::string_view File) {
  std::string Path(MapsFolder);
  if (!Path.empty() && Path.back() != '/')
    Path += '/';
  Path += File;
  std::replace(Path.begin(), Path.end(), '\\', '/');
  return Path;
}

namespace {

bool IsFile(const std::string& Path) {
  std::error_code Ec;
  return fs::is_regular_file(Path, Ec);
}

bool IsFolder(const std::string& Path) {
  std::error_code Ec;
  return fs::is_directory(Path, Ec);
}

std::string Join(const std::string& Base, const std::string& Name) {
  if (Base.empty())
    return Name;
  return Base.back() == '/' ? Base + Name : Base + "/" + Name;
}

// The entries of Folder whose names equal Name but for letter case, in name
// order, the exact spelling first.
std::vector<std::string> Candidates(const std::string& Folder, const std::string& Name) {
  std::vector<std::string> Found;
  std::error_code Ec;
  for (fs::directory_iterator It(Folder.empty() ? "." : Folder, Ec), End; !Ec && It != End;
       It.increment(Ec)) {
    std::string Entry = It->path().filename().string();
    if (Entry != Name && SameText(Entry, Name))
      Found.push_back(std::move(Entry));
  }
  std::sort(Found.begin(), Found.end());
  Found.insert(Found.begin(), Name);
  return Found;
}

std::string Resolve(const std::string& Base, const std::vector<std::string>& Parts, size_t I) {
  const bool Last = I + 1 == Parts.size();
  const std::string& Part = Parts[I];
  if (Part == "." || Part == "..") {
    const std::string Next = Join(Base, Part);
    return Last ? "" : Resolve(Next, Parts, I + 1);
  }
  for (const std::string& Name : Candidates(Base, Part)) {
    const std::string Next = Join(Base, Name);
    if (Last ? IsFile(Next) : IsFolder(Next)) {
      const std::string Found = Last ? Next : Resolve(Next, Parts, I + 1);
      if (!Found.empty())
        return Found;
    }
  }
  return "";
}

} // namespace

std::string FindFileIgnoringCase(const std::string& Path) {
  if (IsFile(Path))
    return Path;
  if (Path.empty() || Path.back() == '/')
    return "";
  std::vector<std::string> Parts;
  for (size_t Start = 0; Start <= Path.size();) {
    size_t End = Path.find('/', Start);
    if (End == std::string::npos)
      End = Path.size();
    if (End > Start)
      Parts.push_back(Path.substr(Start, End - Start));
    Start = End + 1;
  }
  if (Parts.empty())
    return "";
  return Resolve(Path.front() == '/' ? "/" : "", Parts, 0);
}

// ---- The map page's steps ----

std::string TMapPosition::MapsFolder() const {
  const std::string& Ini = FZoneMaps.MapsFileName;
  const size_t Slash = Ini.rfind('/');
  return Slash == std::string::npos ? "" : Ini.substr(0, Slash);
}

void TMapPosition::LoadZoneMaps(const std::string& ZoneKey) {
  FPlayerZoneKey = ZoneKey;
  FZoneKeys.clear();
  LoadMaps(ZoneKey);
}

bool TMapPosition::LoadMaps(const std::string& ZoneKey) {
  FZoneMaps.LoadForZone(ZoneKey);
  FZoneMaps.SelectedIndex = -1;
  FShownZoneKey = ZoneKey;
  if (FZoneMaps.Count() == 0) {
    // Most zones of a real log have no map: say so rather than stay grey.
    // A zone picked from the zone list keeps the list, to pick another.
    if (!ListsZones())
      FDisplay.SetMapList({});
    // The maps file of the working folder, which the player can edit, even
    // while the program reads the read-only one it ships with.
    std::string Name = ZoneKey;
    std::replace(Name.begin(), Name.end(), '_', ' ');
    FDisplay.ShowNoMap(Name.empty() ? "No map: the zone is not known yet"
                                    : "No map of " + Name + "; add one in maps/maps.ini");
    // Read again once the zone is left and come back to.
    CurrentMapFile.clear();
    return false;
  }
  FZoneKeys.clear();
  std::vector<std::string> Entries;
  for (int I = 0; I < FZoneMaps.Count(); ++I)
    Entries.push_back(FZoneMaps.Items(I)->Desc);
  FDisplay.SetMapList(Entries);
  FDisplay.SelectMapEntry(0);
  cbxMapListChange();
  return true;
}

void TMapPosition::cbxMapListChange() {
  const int Entry = FDisplay.SelectedMapEntry();
  if (ListsZones()) {
    // The entry names a zone: its maps replace the zone list.
    if (Entry >= 0 && static_cast<size_t>(Entry) < FZoneKeys.size())
      LoadMaps(std::string(FZoneKeys[static_cast<size_t>(Entry)]));
    return;
  }
  FZoneMaps.SelectedIndex = Entry;
  ShowLastPosition();
}

void TMapPosition::ShowZoneList(const std::vector<std::string>& ZoneNames) {
  std::vector<std::string> Keys;
  for (std::string Key : ZoneNames) {
    std::replace(Key.begin(), Key.end(), ' ', '_');
    Keys.push_back(std::move(Key));
  }
  FDisplay.SetMapList(ZoneNames);
  FZoneKeys = std::move(Keys);
}

void TMapPosition::SetSightings(std::vector<TSighting> Sightings) {
  FSightings = std::move(Sightings);
  if (FZoneMaps.SelectedIndex >= 0 && FZoneMaps.SelectedIndex < FZoneMaps.Count())
    FDisplay.ShowMarks(Marks());
}

bool TMapPosition::IsShownZone(const std::string& Zone) const {
  if (Zone.empty())
    return false;
  std::string Key = Zone;
  std::replace(Key.begin(), Key.end(), ' ', '_');
  return SameText(Key, FShownZoneKey) || SameText(Key, FZoneMaps.ZoneSection);
}

TMapMarks TMapPosition::Marks() const {
  TMapMarks M;
  if (FZoneMaps.SelectedIndex < 0 || FZoneMaps.SelectedIndex >= FZoneMaps.Count())
    return M;
  const TZoneMap& Map = *FZoneMaps.Items(FZoneMaps.SelectedIndex);
  if (Map.UPPX == 0 || Map.UPPY == 0)
    return M;
  // The position is the player's only on the maps of the player's zone, not
  // on those of a zone picked from the zone list.
  if (PositionKnown && SameText(FShownZoneKey, FPlayerZoneKey))
    M.Player = TMapMark{Map.MapX(LastEast), Map.MapY(LastSouth),
                        "You: " + FormatThousands(LastEast) + " East, " +
                            FormatThousands(LastSouth) + " South"};
  for (const TSighting& S : FSightings)
    if (IsShownZone(S.Zone))
      M.Sightings.push_back({Map.MapX(S.East), Map.MapY(S.South), S.Name + ", level " + S.Level});
  return M;
}

void TMapPosition::ShowMapPosition(int32_t East, int32_t South) {
  // Every position shown is the one a map picked next shows.
  LastEast = East;
  LastSouth = South;
  PositionKnown = true;
  ShowLastPosition();
}

void TMapPosition::ShowLastPosition() {
  const int32_t East = LastEast;
  const int32_t South = LastSouth;
  // The labels show the position whether or not the zone has a map; before
  // the first one, they have nothing to show.
  if (PositionKnown)
    FDisplay.ShowPosition(FormatThousands(East), FormatThousands(South));
  if (FZoneMaps.SelectedIndex == -1)
    return;
  const TZoneMap& Map = *FZoneMaps.Items(FZoneMaps.SelectedIndex);
  if (ShowPage)
    ShowPage();
  const std::string Path = FindFileIgnoringCase(MapPicturePath(MapsFolder(), Map.File));
  if (Path.empty()) {
    // Forgotten, so that the picture is read again once it is back.
    FDisplay.RemovePicture();
    CurrentMapFile.clear();
    return;
  }
  if (Path != CurrentMapFile) {
    // Taken before the read: a picture that cannot be read is tried once,
    // not at every report.
    CurrentMapFile = Path;
    const std::string Error = FDisplay.LoadPicture(Path);
    if (!Error.empty() && Log)
      Log("Map picture " + Path + " cannot be shown: " + Error);
  }
  FDisplay.ShowMarks(Marks());
  if (Map.UPPX == 0 || Map.UPPY == 0) {
    // Such a map cannot place a position; following goes on without it.
    const std::string Name =
        FZoneMaps.ZoneSection + " Map" + std::to_string(FZoneMaps.SelectedIndex);
    if (FWarnedMaps.insert(Name).second && Log)
      Log(FZoneMaps.MapsFileName + ": [" + FZoneMaps.ZoneSection + "] Map" +
          std::to_string(FZoneMaps.SelectedIndex) +
          "_UPPX or _UPPY is 0: the position cannot be placed on that map");
    return;
  }
  const TScrollTarget T =
      MapScrollTarget(Map, East, South, FDisplay.ViewWidth(), FDisplay.ViewHeight());
  FDisplay.ScrollTo(T.X, T.Y);
}

} // namespace kelvo
