#include "zones/ZoneMaps.h"

#include "TestUtil.h"
#include "common/KelvoError.h"

#include <gtest/gtest.h>

using namespace kelvo;
using namespace kelvo::test;

namespace {
struct TMapsFixture {
  TTempDir Dir;
  TZoneMapList Maps;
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
  F.Maps.LoadForZone("Camelot_Hills");
  EXPECT_EQ(F.Maps.ZoneSection, "Camelot_Hills");
  ASSERT_EQ(F.Maps.Count(), 1);
  const TZoneMap& M = *F.Maps.Items(0);
  EXPECT_EQ(M.Left, 10);
  EXPECT_EQ(M.Top, -5);
  EXPECT_EQ(M.UPPX, 800);
  EXPECT_EQ(M.UPPY, 800);
  EXPECT_EQ(M.File, "hills.jpg");
  EXPECT_EQ(M.Desc, "Hills");
  EXPECT_EQ(M.MapX(4000), 510);

  F.Maps.LoadForZone("Black_Mountains_South");
  EXPECT_EQ(F.Maps.ZoneSection, "Albion_Mountains");
  ASSERT_EQ(F.Maps.Count(), 2);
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
