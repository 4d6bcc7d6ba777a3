#include "zones/MapPosition.h"

#include "TestUtil.h"
#include "common/KelvoError.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

using namespace kelvo;
using namespace kelvo::test;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// The map page's widgets as a list of what they were told, in order.
class TRecordingDisplay final : public TMapDisplay {
public:
  std::vector<std::string> Calls;
  int Selected = -1;
  int Width = 400, Height = 300;
  // Pictures that cannot be read, with the reason.
  std::map<std::string, std::string> Unreadable;

  void SetMapList(const std::vector<std::string>& Entries) override {
    std::string Call = "List";
    for (const auto& E : Entries)
      Call += " [" + E + "]";
    Calls.push_back(Call);
    Selected = -1;
  }
  void SelectMapEntry(int Index) override {
    Calls.push_back("Select " + std::to_string(Index));
    Selected = Index;
  }
  int SelectedMapEntry() const override { return Selected; }
  void ShowPosition(const std::string& East, const std::string& South) override {
    Calls.push_back("Position " + East + " " + South);
  }
  // What is drawn over the picture, told with every position shown; kept
  // apart from Calls.
  TMapMarks Marks;
  int MarksShown = 0;

  void RemovePicture() override { Calls.push_back("RemovePicture"); }
  void ShowNoMap(const std::string& Text) override { Calls.push_back("NoMap " + Text); }
  void ShowMarks(const TMapMarks& M) override {
    Marks = M;
    ++MarksShown;
  }
  std::string LoadPicture(const std::string& Path) override {
    Calls.push_back("Load " + Path);
    const auto It = Unreadable.find(Path);
    return It == Unreadable.end() ? "" : It->second;
  }
  int ViewWidth() const override { return Width; }
  int ViewHeight() const override { return Height; }
  void ScrollTo(int32_t X, int32_t Y) override {
    Calls.push_back("Scroll " + std::to_string(X) + "," + std::to_string(Y));
  }
  std::vector<std::string> Take() { return std::exchange(Calls, {}); }
};

// A maps folder in a scratch working folder, and the map page over it. The
// pictures are files of any content: the display is what reads them.
class MapPositionTest : public ::testing::Test {
protected:
  void SetUp() override {
    Old = std::filesystem::current_path();
    std::filesystem::current_path(Dir.Path());
    WriteFile("maps/maps.ini", "[ZoneAliases]\n"
                               "Black_Mountains_South=Albion_Mountains\n"
                               "[Camelot_Hills]\nMapCount=2\n"
                               "Map0_UPPX=12800\nMap0_UPPY=12800\nMap0_File=camelot_hills.jpg\n"
                               "Map0_Desc=Camelot Hills\n"
                               "Map1_Left=-640\nMap1_Top=-896\nMap1_UPPX=3200\nMap1_UPPY=3200\n"
                               "Map1_File=Mill\\Old_Mill.PNG\nMap1_Desc=The old mill\n"
                               "[Albion_Mountains]\nMapCount=1\nMap0_UPPX=800\nMap0_UPPY=800\n"
                               "Map0_File=mountains.bmp\nMap0_Desc=Mountains\n");
    WriteFile("maps/camelot_hills.jpg", "hills");
    WriteFile("maps/mill/old_mill.png", "mill");
    WriteFile("maps/mountains.bmp", "mountains");
    P.ShowPage = [this] { D.Calls.push_back("ShowPage"); };
    P.Log = [this](const std::string& Text) { D.Calls.push_back("Log " + Text); };
  }
  void TearDown() override { std::filesystem::current_path(Old); }

  // What ParserLocation does with the map page.
  void Report(const std::string& ZoneKey, int32_t East, int32_t South) {
    P.LoadZoneMaps(ZoneKey);
    P.ShowMapPosition(East, South);
  }
  // The user picks entry Index of the selector.
  void Pick(int Index) {
    D.Selected = Index;
    P.cbxMapListChange();
  }

  TTempDir Dir;
  std::filesystem::path Old;
  TZoneMapList Maps{0}; // sees every edit at once
  TRecordingDisplay D;
  TMapPosition P{Maps, D};
};

TEST_F(MapPositionTest, ALocationShowsTheZonesFirstMapAndLoadsThePictureOnce) {
  Report("Camelot_Hills", 26840, 37152);
  // The selector's change runs once, for the position shown before (0, 0).
  // 26840 * 100 / 12800 = 209 and 37152 * 100 / 12800 = 290, less half the view.
  EXPECT_THAT(D.Take(), ElementsAre("List [Camelot Hills] [The old mill]", "Select 0", "ShowPage",
                                    "Load maps/camelot_hills.jpg", "Scroll -200,-150",
                                    "Position 26,840 37,152", "ShowPage", "Scroll 9,140"));
  EXPECT_EQ(Maps.SelectedIndex, 0);
  EXPECT_EQ(P.CurrentMapFile, "maps/camelot_hills.jpg");
  EXPECT_EQ(P.LastEast, 26840);
  EXPECT_EQ(P.LastSouth, 37152);

  // Another report on the same map only writes the labels and scrolls.
  Report("Camelot_Hills", 1000, 2000);
  const auto Calls = D.Take();
  EXPECT_EQ(std::count_if(Calls.begin(), Calls.end(),
                          [](const std::string& C) { return C.starts_with("Load "); }),
            0);
  EXPECT_EQ(Calls.back(), "Scroll -193,-135");
}

TEST_F(MapPositionTest, PickingAnotherMapShowsTheLastPositionAndAReportGoesBackToTheFirst) {
  Report("Camelot_Hills", 26840, 37152);
  D.Take();
  // A Windows file name: "\" and other letter case than on disk.
  Pick(1);
  EXPECT_THAT(D.Take(), ElementsAre("Position 26,840 37,152", "ShowPage",
                                    "Load maps/mill/old_mill.png", "Scroll -2,115"));
  EXPECT_EQ(Maps.SelectedIndex, 1);
  Report("Camelot_Hills", 26840, 37152);
  EXPECT_EQ(Maps.SelectedIndex, 0);
  EXPECT_EQ(P.CurrentMapFile, "maps/camelot_hills.jpg");
}

TEST_F(MapPositionTest, AnAliasedZoneUsesItsSectionsMaps) {
  Report("Black_Mountains_South", -100, 4000);
  // -100 * 100 / 800 truncates toward zero to -12.
  EXPECT_THAT(D.Take(), ElementsAre("List [Mountains]", "Select 0", "ShowPage",
                                    "Load maps/mountains.bmp", "Scroll -200,-150",
                                    "Position -100 4,000", "ShowPage", "Scroll -212,350"));
  EXPECT_EQ(Maps.ZoneSection, "Albion_Mountains");
}

TEST_F(MapPositionTest, AZoneWithoutMapsSaysSoAndTheLabelsShowThePosition) {
  Report("Camelot_Hills", 10, 20);
  D.Take();
  const struct {
    const char* Zone;
    const char* Said;
  } Cases[] = {{"Lyonesse", "NoMap No map of Lyonesse; add one in maps/maps.ini"},
               {"Forest_of_the_Wolves", "NoMap No map of Forest of the Wolves; add one in "
                                        "maps/maps.ini"},
               {"", "NoMap No map: the zone is not known yet"}};
  for (const auto& C : Cases) {
    Report(C.Zone, 30, 4000);
    EXPECT_THAT(D.Take(), ElementsAre("List", C.Said, "Position 30 4,000")) << C.Zone;
    EXPECT_EQ(Maps.SelectedIndex, -1);
    EXPECT_EQ(P.CurrentMapFile, "");
  }
  // The position still counts for a map picked later, and coming back reads
  // the picture again.
  EXPECT_EQ(P.LastEast, 30);
  EXPECT_EQ(P.LastSouth, 4000);
  Report("Camelot_Hills", 10, 20);
  const auto Calls = D.Take();
  EXPECT_EQ(std::count(Calls.begin(), Calls.end(), "Load maps/camelot_hills.jpg"), 1);

  // Maps read from the copy shipped with the program: the advice is still
  // the working folder's file, which the player can edit.
  Maps.MapsFileName = Dir / "maps/maps.ini";
  Report("Lyonesse", 1, 2);
  EXPECT_THAT(D.Take(), Contains("NoMap No map of Lyonesse; add one in maps/maps.ini"));
}

TEST_F(MapPositionTest, AMissingPictureIsRemovedAndLoadedAgainOnceItIsBack) {
  Report("Camelot_Hills", 0, 0);
  std::filesystem::remove("maps/camelot_hills.jpg");
  D.Take();
  P.ShowMapPosition(12800, 12800);
  EXPECT_THAT(D.Take(), ElementsAre("Position 12,800 12,800", "ShowPage", "RemovePicture"));
  EXPECT_EQ(P.CurrentMapFile, "");
  WriteFile("maps/camelot_hills.jpg", "hills");
  P.ShowMapPosition(12800, 12800);
  EXPECT_THAT(D.Take(), ElementsAre("Position 12,800 12,800", "ShowPage",
                                    "Load maps/camelot_hills.jpg", "Scroll -100,-50"));
}

TEST_F(MapPositionTest, AnUnreadablePictureIsLoggedOnceAndNotRetried) {
  D.Unreadable["maps/camelot_hills.jpg"] = "Unsupported image format";
  Report("Camelot_Hills", 0, 0);
  Report("Camelot_Hills", 0, 0);
  const auto Calls = D.Take();
  EXPECT_EQ(std::count(Calls.begin(), Calls.end(), "Load maps/camelot_hills.jpg"), 1);
  EXPECT_EQ(std::count(Calls.begin(), Calls.end(),
                       "Log Map picture maps/camelot_hills.jpg cannot be shown: "
                       "Unsupported image format"),
            1);
  EXPECT_EQ(P.CurrentMapFile, "maps/camelot_hills.jpg");
}

TEST_F(MapPositionTest, AMapWithoutUnitsPerPixelIsToldOnceAndFollowingGoesOn) {
  WriteFile("maps/maps.ini",
            "[Camelot_Hills]\nMapCount=1\nMap0_UPPX=0\nMap0_File=camelot_hills.jpg\n");
  EXPECT_NO_THROW(Report("Camelot_Hills", 5, 5));
  EXPECT_NO_THROW(Report("Camelot_Hills", 6, 6));
  const auto Calls = D.Take();
  EXPECT_EQ(std::count_if(Calls.begin(), Calls.end(),
                          [](const std::string& C) { return C.starts_with("Log "); }),
            1);
  EXPECT_EQ(std::count_if(Calls.begin(), Calls.end(),
                          [](const std::string& C) { return C.starts_with("Scroll"); }),
            0);
  EXPECT_EQ(Calls.back(), "ShowPage");
}

TEST_F(MapPositionTest, PickingAZoneFromTheZoneListLoadsItsMapsByZoneKey) {
  Report("Camelot_Hills", 26840, 37152);
  P.ShowZoneList({"Lough Derg", "Black Mountains South", "Camelot Hills"});
  EXPECT_TRUE(P.ListsZones());
  D.Take();
  Pick(1);
  EXPECT_THAT(D.Take(), ElementsAre("List [Mountains]", "Select 0", "Position 26,840 37,152",
                                    "ShowPage", "Load maps/mountains.bmp", "Scroll 3155,4494"));
  EXPECT_FALSE(P.ListsZones());
  // The map list is back: entries are maps again.
  Pick(0);
  EXPECT_EQ(Maps.SelectedIndex, 0);

  // A zone without maps says so, and the zone list stays to pick another.
  P.ShowZoneList({"Lough Derg", "Camelot Hills"});
  D.Take();
  Pick(0);
  EXPECT_THAT(D.Take(), ElementsAre("NoMap No map of Lough Derg; add one in maps/maps.ini"));
  EXPECT_EQ(Maps.SelectedIndex, -1);
  EXPECT_TRUE(P.ListsZones());
  Pick(1);
  EXPECT_EQ(Maps.SelectedIndex, 0);
  EXPECT_FALSE(P.ListsZones());
}

// Sightings of the mobs found, in and out of the zone shown.
std::vector<TSighting> Goblins() {
  return {{"goblin", "9", 12800, 25600, "camelot hills"},
          {"goblin", "11", 0, 0, "Black Mountains South"},
          {"wolf", "3", 6400, 0, "Camelot Hills"},
          {"ghost", "50", 100, 100, ""}}; // a zone number the zones table does not know
}

TEST_F(MapPositionTest, ThePlayerAndTheSightingsInTheZoneShownAreMarked) {
  P.SetSightings(Goblins());
  EXPECT_EQ(D.MarksShown, 0) << "no map shown yet";
  Report("Camelot_Hills", 26840, 37152);
  // 12800 units per 100 pixels: 26840 -> 209, 37152 -> 290.
  EXPECT_EQ(D.Marks.Player, (TMapMark{209, 290, "You: 26,840 East, 37,152 South"}));
  EXPECT_THAT(D.Marks.Sightings,
              ElementsAre(TMapMark{100, 200, "goblin, level 9"}, TMapMark{50, 0, "wolf, level 3"}));
  // The mill's own scale and offset.
  Pick(1);
  EXPECT_EQ(D.Marks.Player,
            (TMapMark{26840 / 32 - 640, 37152 / 32 - 896, "You: 26,840 East, 37,152 South"}));
  EXPECT_EQ(D.Marks.Sightings.front(), (TMapMark{400 - 640, 800 - 896, "goblin, level 9"}));

  // A new search redraws at once; a zone reached through an alias matches by
  // its name and by its section.
  const int Before = D.MarksShown;
  P.SetSightings({});
  EXPECT_EQ(D.MarksShown, Before + 1);
  EXPECT_THAT(D.Marks.Sightings, IsEmpty());
  P.SetSightings(Goblins());
  Report("Black_Mountains_South", 800, 1600);
  EXPECT_EQ(D.Marks.Player, (TMapMark{100, 200, "You: 800 East, 1,600 South"}));
  EXPECT_THAT(D.Marks.Sightings, ElementsAre(TMapMark{0, 0, "goblin, level 11"}));
}

TEST_F(MapPositionTest, BeforeTheFirstReportAPickedMapShowsNoPosition) {
  P.ShowZoneList({"Camelot Hills"});
  D.Take();
  Pick(0);
  EXPECT_THAT(D.Take(), ElementsAre("List [Camelot Hills] [The old mill]", "Select 0", "ShowPage",
                                    "Load maps/camelot_hills.jpg", "Scroll -200,-150"));
  EXPECT_EQ(D.Marks.Player, std::nullopt);
}

TEST_F(MapPositionTest, AZonePickedFromTheZoneListShowsSightingsButNotThePlayer) {
  P.SetSightings(Goblins());
  Report("Lyonesse", 26840, 37152);
  P.ShowZoneList({"Camelot Hills"});
  Pick(0);
  EXPECT_EQ(D.Marks.Player, std::nullopt) << "the player is in Lyonesse";
  EXPECT_EQ(D.Marks.Sightings.size(), 2u);
  // A map that cannot place a position marks nothing.
  WriteFile("maps/maps.ini",
            "[Camelot_Hills]\nMapCount=1\nMap0_UPPX=0\nMap0_File=camelot_hills.jpg\n");
  Report("Camelot_Hills", 5, 5);
  EXPECT_EQ(D.Marks, TMapMarks{});
}

TEST(MapScrollTarget, PutsThePositionInTheMiddleOfTheView) {
  TZoneMap Map;
  Map.UPPX = 800;
  Map.UPPY = 300;
  Map.Left = 10;
  Map.Top = -4;
  const struct {
    int32_t East, South;
    int Width, Height;
    TScrollTarget Expected;
  } cases[] = {
      {4000, 300, 0, 0, {510, 96}},    // x = 4000 * 100 / 800 + 10
      {4000, 300, 101, 51, {460, 71}}, // halves truncated
      {-100, -100, 0, 0, {-2, -37}},   // truncation toward zero
      {0, 0, 640, 480, {-310, -244}},  // a scroll box limits it to 0
  };
  for (const auto& C : cases)
    EXPECT_EQ(MapScrollTarget(Map, C.East, C.South, C.Width, C.Height), C.Expected)
        << C.East << "," << C.South << " in " << C.Width << "x" << C.Height;
  // At the ends of the 32-bit range, no wrapping to the other end.
  TZoneMap Edge;
  Edge.UPPX = Edge.UPPY = 100;
  Edge.Left = INT32_MIN;
  EXPECT_EQ(MapScrollTarget(Edge, 0, 0, 10, 10), (TScrollTarget{INT32_MIN, -5}));
  Edge.Left = INT32_MAX;
  EXPECT_EQ(MapScrollTarget(Edge, 0, 0, -10, 10), (TScrollTarget{INT32_MAX, -5}));
  Map.UPPY = 0;
  EXPECT_THROW(MapScrollTarget(Map, 1, 1, 10, 10), KelvoError);
}

TEST(MapPicturePath, JoinsTheMapsFolderWithWindowsOrLinuxSeparators) {
  EXPECT_EQ(MapPicturePath("maps", "camelot.jpg"), "maps/camelot.jpg");
  EXPECT_EQ(MapPicturePath("maps", "Albion\\Hills.JPG"), "maps/Albion/Hills.JPG");
  EXPECT_EQ(MapPicturePath("/srv/maps/", "a/b.png"), "/srv/maps/a/b.png");
  EXPECT_EQ(MapPicturePath("", "x.bmp"), "x.bmp");
}

TEST(FindFileIgnoringCase, FindsTheFileAsItIsSpeltOnDisk) {
  TTempDir Dir;
  const std::string Root = Dir.Path().string();
  WriteFile(Dir / "Maps/Albion/Hills.jpg", "x");
  WriteFile(Dir / "Maps/albion/hills.jpg", "y"); // another folder of the same name
  WriteFile(Dir / "maps/only.PNG", "z");
  std::filesystem::create_directories(Dir / "Maps/folder.jpg");
  const struct {
    std::string Path, Expected;
  } cases[] = {
      {Root + "/Maps/Albion/Hills.jpg", Root + "/Maps/Albion/Hills.jpg"}, // exact
      {Root + "/MAPS/ALBION/HILLS.JPG", Root + "/Maps/Albion/Hills.jpg"}, // first in name order
      {Root + "/maps/albion/hills.jpg", Root + "/Maps/albion/hills.jpg"},
      {Root + "/MAPS/Only.png", Root + "/maps/only.PNG"}, // found in the second "maps" folder
      {Root + "/maps/missing.jpg", ""},
      {Root + "/maps/folder.jpg", ""}, // a folder is no picture file
      {Root + "/maps/", ""},
      {"", ""},
  };
  for (const auto& C : cases)
    EXPECT_EQ(FindFileIgnoringCase(C.Path), C.Expected) << C.Path;
}

} // namespace
