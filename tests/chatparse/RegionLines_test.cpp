// Region, location, say, examine and all-chat lines.
#include "chatparse/ParserRecorder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace kelvo;
using namespace kelvo::test;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The handler here replaces the recorder's own, because it must copy Zone and ZoneKnown while the
// event runs. It still adds the event name, so the lists that Parse returns stay complete. The
// copies show that the event comes before the zone is cleared: the handler sees "Camelot Hills",
// the code after Parse sees "".
TEST(RegionLines, EnterAndLeaveZone) {
  TParserFixture F;
  std::string ZoneSeen;
  // Starts as true so that the false expected after the first line can only come from the handler.
  bool KnownSeen = true;
  F.Parser.OnZoneLeave = [&](TDAOCChatParser& P) {
    F.Events.push_back("OnZoneLeave");
    ZoneSeen = P.Zone;
    KnownSeen = P.ZoneKnown;
  };
  // Leaving before any zone is known.
  EXPECT_THAT(F.Parse({"[12:00:00] (Region) You have left Camelot Hills."}),
              ElementsAre("OnZoneLeave"));
  EXPECT_FALSE(KnownSeen);
  // Leaving a zone counts as knowledge too: the parser now knows that it is in no named zone.
  EXPECT_TRUE(F.Parser.ZoneKnown);

  EXPECT_THAT(F.Parse({"[12:00:00] (Region) You have entered Camelot Hills."}),
              ElementsAre("OnZoneEnter"));
  EXPECT_EQ(F.Parser.Zone, "Camelot Hills");
  EXPECT_THAT(F.Parse({"[12:00:10] (Region) You have left Camelot Hills."}),
              ElementsAre("OnZoneLeave"));
  EXPECT_EQ(ZoneSeen, "Camelot Hills");
  EXPECT_TRUE(KnownSeen);
  EXPECT_EQ(F.Parser.Zone, "");
  EXPECT_TRUE(F.Parser.ZoneKnown);
}

// The zone name is looked up as an alias with its blank written as an underscore, and the alias
// names the section that holds the maps. MapCount=2 gives two entries although the section names a
// file for just the first.
TEST(RegionLines, ZoneEnterLoadsTheZoneMaps) {
  TParserFixture F;
  WriteFile(F.Parser.ZoneMaps.MapsFileName,
            "[ZoneAliases]\nCamelot_Hills=Albion\n[Albion]\nMapCount=2\nMap0_File=a.jpg\n");
  F.Parse({"[12:00:00] (Region) You have entered Camelot Hills."});
  EXPECT_EQ(F.Parser.ZoneMaps.ZoneSection, "Albion");
  ASSERT_EQ(F.Parser.ZoneMaps.Count(), 2);
  EXPECT_EQ(F.Parser.ZoneMaps.Items(0)->File, "a.jpg");
  // Reset keeps the maps of the last zone.
  F.Parser.Reset();
  EXPECT_EQ(F.Parser.ZoneMaps.Count(), 2);
  // A zone without maps empties the list and is still entered.
  EXPECT_THAT(F.Parse({"[12:00:01] (Region) You have entered Nowhere."}),
              ElementsAre("OnZoneEnter"));
  EXPECT_EQ(F.Parser.ZoneMaps.Count(), 0);
  EXPECT_EQ(F.Parser.Zone, "Nowhere");
}

// The text after "(Region)" is too short to hold a zone name, so the name comes out empty. Zone is
// set to "X" first to make that change visible.
TEST(RegionLines, ShortRegionLineEntersTheEmptyZone) {
  TParserFixture F;
  F.Parser.Zone = "X";
  EXPECT_THAT(F.Parse({"[12:00:00] (Region) Hi"}), ElementsAre("OnZoneEnter"));
  EXPECT_EQ(F.Parser.Zone, "");
  EXPECT_TRUE(F.Parser.ZoneKnown);
}

// A location report also tells the zone. The first one changes Zone and raises OnZoneEnter before
// OnLocation; the same line again raises OnLocation alone. The first two numbers after "loc="
// become LocEast and LocSouth.
TEST(RegionLines, LocationReports) {
  TParserFixture F;
  const std::string Loc = "[12:00:00]  In Camelot Hills: loc=812,617,237 dir=253";
  EXPECT_THAT(F.Parse({Loc}), ElementsAre("OnZoneEnter", "OnLocation"));
  EXPECT_EQ(F.Parser.Zone, "Camelot Hills");
  EXPECT_EQ(F.Parser.LocEast, 812);
  EXPECT_EQ(F.Parser.LocSouth, 617);
  EXPECT_THAT(F.Parse({Loc}), ElementsAre("OnLocation"));
  // Without a colon: the empty zone name, numbers from the seventh character.
  EXPECT_THAT(F.Parse({"[12:00:00]  In nowhere 12 34"}), ElementsAre("OnZoneEnter", "OnLocation"));
  EXPECT_EQ(F.Parser.Zone, "");
  EXPECT_EQ(F.Parser.LocEast, 12);
  EXPECT_EQ(F.Parser.LocSouth, 34);
}

TEST(RegionLines, SayExamineAndAllChat) {
  TParserFixture F;
  EXPECT_THAT(F.Parse({"[12:00:00] @@You say, \"hello\""}), ElementsAre("OnSay"));
  EXPECT_EQ(F.Parser.SaidText, "hello");

  // Starts as "unset" so that the empty string expected below proves that the handler ran and
  // found no current enemy.
  std::string CurrentSeen = "unset";
  F.Parser.OnTarget = [&](TDAOCChatParser& P) {
    F.Events.push_back("OnTarget");
    CurrentSeen = P.Enemies.Current ? P.Enemies.Current->Name : "";
  };
  EXPECT_THAT(F.Parse({"[12:00:00] You examine the Forest Giant.  It is aggressive towards you."}),
              ElementsAre("OnTarget"));
  EXPECT_EQ(F.Parser.Target, "Forest Giant");
  EXPECT_EQ(CurrentSeen, ""); // raised before the enemy is selected
  EXPECT_EQ(F.Parser.Enemies.Current->Name, "Forest Giant");
  // This line lacks the full stop and the text after the name, and the next one has a different
  // verb. Neither raises OnTarget, so Target keeps the earlier name.
  EXPECT_THAT(F.Parse({"[12:00:00] You examine nothing"}), IsEmpty());
  EXPECT_THAT(F.Parse({"[12:00:00] You target the goblin."}), IsEmpty());
  EXPECT_EQ(F.Parser.Target, "Forest Giant");

  EXPECT_THAT(F.Parse({"[12:00:00] [ALL]:  ]Anyone here?"}), ElementsAre("OnAllChat Anyone here?"));
}
