#pragma once
// The Map page: the search strip, the map selector, the position labels, and
// below them the map picture above the found mobs (a splitter; the mobs'
// part stays collapsed until the first search). What the page shows for a
// location is decided by TMapPosition; the page is its widgets.
#include "automation/PageViews.h"
#include "ui/MobGrid.h"
#include "zones/MapPosition.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <string>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QSplitter;
class QTreeView;

namespace kelvo {

class TdmdMobInfo;
class TMapPicture;

class TMapPage final : public QWidget, public TMapView, private TMapDisplay {
  Q_OBJECT

public:
  // ZoneMaps: the parser's list of the zone's maps; it must outlive the page.
  explicit TMapPage(TZoneMapList& ZoneMaps, QWidget* Parent = nullptr);

  QLineEdit* edtMobSearch = nullptr;
  QPushButton* Button1 = nullptr;
  QComboBox* cbxMapList = nullptr;
  QPushButton* btnLocHistory = nullptr;
  QLabel* lblEast = nullptr;
  QLabel* lblSouth = nullptr;
  QSplitter* splMap = nullptr;
  QScrollArea* sbxMap = nullptr;
  // The picture with the player's position and the mobs' sightings drawn
  // over it, or the text saying that there is no map.
  TMapPicture* imgMap = nullptr;
  // One row per mob found, its sightings as rows below it.
  QTreeView* grdMobs = nullptr;
  // What grdMobs shows: the store's mobs table, with each mob's sightings.
  TMobGridModel* MobModel = nullptr;
  // Shown while a request to the mob service runs: what it waits for, and
  // the button that ends it (Escape does too).
  QWidget* pnlMobBusy = nullptr;
  QLabel* lblMobBusy = nullptr;
  QPushButton* btnMobCancel = nullptr;

  // LastEast, LastSouth, CurrentMapFile and the map steps. The window sets
  // its ShowPage (the engine's jump to this page) and Log.
  TMapPosition Position;
  // Runs a request as a step of the engine (set by the window); empty: the
  // request just runs.
  std::function<void(const std::function<void()>& Step)> RunBusy;
  // The mob information store, made after the window; until it is set the
  // search and the zone list fail with an error. The page becomes the
  // store's OnWait: the store must not fetch once the page is gone.
  void SetMobInfo(TdmdMobInfo* Store);
  // Ends a running request to the mob service (the window is closing).
  void CancelMobRequest();

  // TMapView
  void LoadZoneMaps(const std::string& ZoneKey) override { Position.LoadZoneMaps(ZoneKey); }
  void ShowMapPosition(int32_t East, int32_t South) override {
    Position.ShowMapPosition(East, South);
  }

  void cbxMapListChange() { Position.cbxMapListChange(); }
  // Refreshes the store's realms and zones and lists the zones' names in the
  // map selector; picking one shows that zone's maps.
  void btnLocHistoryClick();
  // Enter ('\r') searches for the text typed and becomes no character.
  void edtMobSearchKeyPress(char& Key);
  void SearchMob(const std::string& Name);
  // grdMobs shows the store's mobs table as it is now.
  void ShowMobs();
  // The map draws the sightings of the mobs table as it is now.
  void ShowSightings();

protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;
  void showEvent(QShowEvent* Event) override;

private:
  // TMapDisplay
  void SetMapList(const std::vector<std::string>& Entries) override;
  void SelectMapEntry(int Index) override;
  int SelectedMapEntry() const override;
  void ShowPosition(const std::string& East, const std::string& South) override;
  void RemovePicture() override;
  void ShowNoMap(const std::string& Text) override;
  void ShowMarks(const TMapMarks& Marks) override;
  std::string LoadPicture(const std::string& Path) override;
  int ViewWidth() const override;
  int ViewHeight() const override;
  void ScrollTo(int32_t X, int32_t Y) override;

  void CreateStrip();
  void CreateMobGrid();
  void CreateBusyStrip();
  // While the store's fetch runs: the busy strip and cursor, the window's
  // events, user input held but for Escape and the Cancel button.
  void WaitForMobService(const std::function<bool()>& Finished);
  void ApplyScroll();
  TdmdMobInfo& MobInfo() const;
  void RunRequest(const std::function<void()>& Step);

  TdmdMobInfo* FMobInfo = nullptr;
  // The picture pixel to bring to the middle of the view, kept until the
  // page is visible (a hidden scroll box has no scroll range yet).
  std::optional<std::pair<int64_t, int64_t>> FPendingCentre;
};

} // namespace kelvo
