/*
 * Checks how a zone map list is filled from an INI file and how a map turns zone coordinates into
 * picture coordinates. Each list test writes its own file through the fixture, loads zones by name
 * and looks at the resulting list, while the coordinate test sets a map's fields directly. Several
 * zones are loaded in turn on one object, because a load must replace what the former one left.
 */
#include "zones/ZoneMaps.h"

#include "TestUtil.h"
#include "common/KelvoError.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kelvo;
using namespace kelvo::test;

namespace {
struct TMapsFixture {
  TTempDir Dir;
  TZoneMapList Maps{0}; // sees every edit at once
  TMapsFixture(const std::string& Ini) {
    Maps.MapsFileName = Dir / "maps/maps.ini";
    WriteFile(Maps.MapsFileName, Ini);
  }
};
} // namespace

TEST(ZoneMaps, SectionFromZoneKeyOrAlias) {
  TMapsFixture F("[ZoneAliases]\r\nBlack_Mountains_South=Albion_Mountains\r\n"
                 "[camelot_hills]\r\nMapCount=1\r\nMap0_Left=10\r\nMap0_Top=-5\r\n"
                 "Map0_UPPX=800\r\nMap0_UPPY=$320\r\nMap0_File=hills.jpg\r\nMap0_Desc=Hills\r\n"
                 "[Albion_Mountains]\r\nMapCount=2\r\nMap0_File=mountains.jpg\r\n");
  // The file spells this section in lower case, yet it is found, and ZoneSection keeps the
  // caller's spelling.
  F.Maps.LoadForZone("Camelot_Hills");
  EXPECT_EQ(F.Maps.ZoneSection, "Camelot_Hills");
  ASSERT_EQ(F.Maps.Count(), 1);
  const TZoneMap& M = *F.Maps.Items(0);
  EXPECT_EQ(M.Left, 10);
  EXPECT_EQ(M.Top, -5);
  EXPECT_EQ(M.UPPX, 800);
  // $320 is hexadecimal: 3 * 256 + 2 * 16 = 800.
  EXPECT_EQ(M.UPPY, 800);
  EXPECT_EQ(M.File, "hills.jpg");
  EXPECT_EQ(M.Desc, "Hills");
  // 10 + 4000 * 100 / 800 = 510, the offset Left plus the scaled coordinate.
  EXPECT_EQ(M.MapX(4000), 510);

  F.Maps.LoadForZone("Black_Mountains_South");
  EXPECT_EQ(F.Maps.ZoneSection, "Albion_Mountains");
  ASSERT_EQ(F.Maps.Count(), 2);
  // Map1 has no keys in the file, so this entry shows the defaults.
  const TZoneMap& Second = *F.Maps.Items(1);
  EXPECT_EQ(Second.Left, 0);
  EXPECT_EQ(Second.UPPX, 1);
  EXPECT_EQ(Second.UPPY, 1);
  EXPECT_EQ(Second.File, "");
}

TEST(ZoneMaps, EmptyOrUnknownZonesGiveEmptyLists) {
  TMapsFixture F("[A]\nMapCount=1\n");
  F.Maps.LoadForZone("A");
  ASSERT_EQ(F.Maps.Count(), 1);
  F.Maps.SelectedIndex = 3;
  F.Maps.LoadForZone("");
  EXPECT_EQ(F.Maps.Count(), 0);
  EXPECT_EQ(F.Maps.ZoneSection, "");
  EXPECT_EQ(F.Maps.SelectedIndex, 3); // only the map page changes it
  F.Maps.LoadForZone("Nowhere");
  EXPECT_EQ(F.Maps.Count(), 0);
  F.Maps.MapsFileName = F.Dir / "missing.ini";
  F.Maps.LoadForZone("A");
  EXPECT_EQ(F.Maps.Count(), 0);
  EXPECT_THROW(F.Maps.Items(0), KelvoError);
}

TEST(ZoneMaps, PictureCoordinates) {
  TZoneMap M;
  M.UPPX = 300;
  M.UPPY = 800;
  M.Top = 7;
  EXPECT_EQ(M.MapX(-100), -33); // truncation toward zero
  EXPECT_EQ(M.MapY(4000), 507);
  M.UPPX = 0;
  try {
    M.MapX(1);
    FAIL();
  } catch (const KelvoError& E) {
    EXPECT_STREQ(E.what(), "Division by zero");
  }
}

TEST(ZoneMaps, AHugeMapCountIsCappedAndToldOncePerZone) {
  TMapsFixture F("[ZoneAliases]\nHills_West=Hills\n"
                 "[Hills]\nMapCount=2147483647\nMap999_File=last.jpg\nMap1000_File=over.jpg\n"
                 "[Vale]\nMapCount=1000\n");
  std::vector<std::string> Told;
  F.Maps.OnWarning = [&](const std::string& Text) { Told.push_back(Text); };
  // Vale has exactly 1000 maps and gives no warning; Hills, loaded both directly and through its
  // alias, gives a single one.
  for (const char* Zone : {"Hills", "Vale", "Hills_West", "Hills"}) {
    F.Maps.LoadForZone(Zone);
    ASSERT_EQ(F.Maps.Count(), 1000) << Zone;
  }
  F.Maps.LoadForZone("Hills");
  EXPECT_EQ(F.Maps.Items(999)->File, "last.jpg");
  ASSERT_EQ(Told.size(), 1u);
  EXPECT_EQ(Told[0], F.Maps.MapsFileName +
                         ": [Hills] MapCount=2147483647; only the first 1,000 maps are read");
}

TEST(ZoneMaps, TheMapsFileIsReadAgainWhenItChanges) {
  TMapsFixture F("[A]\nMapCount=1\nMap0_File=old.jpg\n");
  F.Maps.LoadForZone("A");
  EXPECT_EQ(F.Maps.Items(0)->File, "old.jpg");
  // The same list object is kept, so the new count and name can only come from reading the file a
  // second time.
  WriteFile(F.Maps.MapsFileName, "[A]\nMapCount=2\nMap0_File=new.jpg\n");
  F.Maps.LoadForZone("A");
  ASSERT_EQ(F.Maps.Count(), 2);
  EXPECT_EQ(F.Maps.Items(0)->File, "new.jpg");
}
