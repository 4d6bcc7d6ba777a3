#pragma once
// What the map page computes and shows: the zone's maps in the selector, the
// map chosen, its picture file and where to scroll so that the player's
// position is in the middle of the view. The page's widgets come in through
// TMapDisplay, so all of it runs and is tested without a display.
#include "zones/ZoneMaps.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace kelvo {

// A point drawn on the map picture, in picture pixels, with what hovering
// over it tells.
struct TMapMark {
  int32_t X = 0;
  int32_t Y = 0;
  std::string Hint;
  bool operator==(const TMapMark&) const = default;
};

// What is drawn over the picture: the player's position (when the map shown
// is of the zone the player is in and can place it) and the sightings of the
// mobs found that lie in the zone shown.
struct TMapMarks {
  std::optional<TMapMark> Player;
  std::vector<TMapMark> Sightings;
  bool operator==(const TMapMarks&) const = default;
};

// Where a mob found by the search was seen: East and South in the game's
// coordinates, Zone the zone's name (empty when the zones table does not
// know its number).
struct TSighting {
  std::string Name;
  std::string Level;
  int32_t East = 0;
  int32_t South = 0;
  std::string Zone;
};

// The map page's widgets as the map steps use them.
class TMapDisplay {
public:
  virtual ~TMapDisplay() = default;
  // Empties the selector (list and text) and lists Entries in order, none
  // selected. Must not run the selector's change handler.
  virtual void SetMapList(const std::vector<std::string>& Entries) = 0;
  // Selects entry Index without running the change handler.
  virtual void SelectMapEntry(int Index) = 0;
  // The selected entry's index; -1 when none is.
  virtual int SelectedMapEntry() const = 0;
  virtual void ShowPosition(const std::string& East, const std::string& South) = 0;
  // Removes the picture (and what is drawn over it).
  virtual void RemovePicture() = 0;
  // Removes the picture and shows Text in its place.
  virtual void ShowNoMap(const std::string& Text) = 0;
  // Draws Marks over the picture shown, in place of those drawn before.
  virtual void ShowMarks(const TMapMarks& Marks) = 0;
  // Shows the picture in the file Path at its natural size. When the file
  // cannot be read as a picture, no picture is shown and the reason is
  // returned; else the result is empty.
  virtual std::string LoadPicture(const std::string& Path) = 0;
  // The size of the part of the scroll box the picture is seen in.
  virtual int ViewWidth() const = 0;
  virtual int ViewHeight() const = 0;
  // Scrolls so that picture pixel (X, Y) is at the view's top left corner,
  // as far as the scroll range goes.
  virtual void ScrollTo(int32_t X, int32_t Y) = 0;
};

struct TScrollTarget {
  int32_t X = 0;
  int32_t Y = 0;
  bool operator==(const TScrollTarget&) const = default;
};

// The scroll position that puts (East, South) of Map in the middle of a view
// Width x Height pixels large, kept within the 32-bit range. Throws KelvoError("Division by zero")
// for a map whose UPPX or UPPY is 0.
TScrollTarget MapScrollTarget(const TZoneMap& Map, int32_t East, int32_t South, int Width,
                              int Height);

// The picture file of a map: File, whose separators may be "\" as in a maps
// file made on Windows, inside the folder MapsFolder.
std::string MapPicturePath(std::string_view MapsFolder, std::string_view File);

// Path as it is spelt on disk: Path itself when it names a file, else the
// file whose path differs from it only in letter case (ASCII), compared one
// folder at a time; the first in name order when several do. Empty when no
// file matches.
std::string FindFileIgnoringCase(const std::string& Path);

// The map page's state and steps. ZoneMaps (the parser's list) and Display
// must outlive it.
class TMapPosition final {
public:
  TMapPosition(TZoneMapList& ZoneMaps, TMapDisplay& Display)
      : FZoneMaps(ZoneMaps), FDisplay(Display) {}
  TMapPosition(const TMapPosition&) = delete;
  TMapPosition& operator=(const TMapPosition&) = delete;

  // The last position shown; a map the user picks shows it. Until the first
  // position is shown, a map picked shows (0, 0) without labels or marker.
  int32_t LastEast = 0;
  int32_t LastSouth = 0;
  bool PositionKnown = false;
  // The picture file shown last (or last tried, when it could not be read).
  std::string CurrentMapFile;
  // Brings the map page forward (unless the page is locked or a whole file
  // is being parsed). May be empty.
  std::function<void()> ShowPage;
  // One line of the debug log. May be empty.
  std::function<void(const std::string& Text)> Log;

  // Fills the selector with the maps of the zone the player is in (ZoneKey:
  // the zone's name, blanks as "_") and shows the first one; a zone without
  // maps says so in the picture's place.
  void LoadZoneMaps(const std::string& ZoneKey);
  // Takes (East, South) as the player's position and shows it in the labels
  // and, on the selected map, the picture, the marks and the scrolling.
  // Throws only what the display throws.
  void ShowMapPosition(int32_t East, int32_t South);
  // The sightings of the mobs found, drawn on the maps of their zone from now
  // on.
  void SetSightings(std::vector<TSighting> Sightings);
  // The selector's change handler: shows the map picked, or while the
  // selector lists zones, loads the maps of the zone picked.
  void cbxMapListChange();
  // Lists zone names in the selector (none selected) instead of maps.
  void ShowZoneList(const std::vector<std::string>& ZoneNames);
  bool ListsZones() const { return !FZoneKeys.empty(); }

  // The marks for the selected map at LastEast, LastSouth.
  TMapMarks Marks() const;

private:
  // The folder the maps file is in, where the pictures are.
  std::string MapsFolder() const;
  // Fills the selector with the maps of ZoneKey; false, with the selector
  // untouched and the lack said in the picture's place, when it has none.
  bool LoadMaps(const std::string& ZoneKey);
  // Whether the zone shown is the one named Zone (a zone name or key).
  bool IsShownZone(const std::string& Zone) const;
  // Shows LastEast, LastSouth as ShowMapPosition does.
  void ShowLastPosition();

  TZoneMapList& FZoneMaps;
  TMapDisplay& FDisplay;
  // The zone keys of the selector's entries while it lists zones.
  std::vector<std::string> FZoneKeys;
  // The zone of the last location report, and the zone whose maps are
  // listed (another when picked from the zone list).
  std::string FPlayerZoneKey;
  std::string FShownZoneKey;
  std::vector<TSighting> FSightings;
  // Maps that cannot place a position, told once each.
  std::set<std::string> FWarnedMaps;
};

} // namespace kelvo
