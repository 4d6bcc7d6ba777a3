// Points, drops, pick-ups, sales, crafting and tradeskill tasks.
#include "chatparse/ParserRecorder.h"
#include "common/IniFile.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace kelvo;
using namespace kelvo::test;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The attack line makes the goblin the current enemy and stamps it with the fake clock's tick, 99.
// The experience line then adds the points to the parser's total, credits that enemy with them and
// with one kill, and sets the stamp back to 0.
TEST(ProgressLines, ExperienceCreditsTheCurrentEnemy) {
  TParserFixture F;
  F.Clock.Tick = 99;
  F.Parse({"[12:00:00] The goblin attacks you and misses!"});
  ASSERT_EQ(F.Parser.Enemies.Current->LastInAttackTick, 99u);
  EXPECT_THAT(F.Parse({"[12:00:00] You get 1,234 experience points."}),
              ElementsAre("OnExperience"));
  const TAttackStats& E = *F.Parser.Enemies.Current;
  EXPECT_EQ(F.Parser.Experience, 1234);
  EXPECT_EQ(E.LastExperience, 1234);
  EXPECT_EQ(E.Kills, 1);
  EXPECT_EQ(E.LastInAttackTick, 0u);
  // Each award fits in 32 bits, but the total does not: 1,234 plus twice 2,000,000,000 is
  // 4,000,001,234, above the 32-bit limit of 2,147,483,647.
  F.Parse({"[12:00:00] You get 2,000,000,000 experience points.",
           "[12:00:00] You get 2,000,000,000 experience points."});
  EXPECT_EQ(F.Parser.Experience, 4000001234LL); // 64-bit total
}

// All these lines begin with "You get" and a number, so the words after the number decide which
// total moves. The line about Specialization Points raises no event and must not count as
// experience, which is why Experience is still 0 after it.
TEST(ProgressLines, PointsByKind) {
  TParserFixture F;
  EXPECT_THAT(F.Parse({"[12:00:00] You get 12 realm points!"}), ElementsAre("OnRealmPoints"));
  EXPECT_THAT(F.Parse({"[12:00:00] You get 3 bounty points!"}), ElementsAre("OnBountyPoints"));
  EXPECT_THAT(F.Parse({"[12:00:00] You get 1 Specialization Points this level."}), IsEmpty());
  EXPECT_EQ(F.Parser.RealmPoints, 12);
  EXPECT_EQ(F.Parser.BountyPoints, 3);
  EXPECT_EQ(F.Parser.Experience, 0);
  // Experience without any enemy: only the total moves.
  EXPECT_THAT(F.Parse({"[12:00:00] You get 5 experience points."}), ElementsAre("OnExperience"));
  EXPECT_EQ(F.Parser.Experience, 5);
}

// Names are matched without regard to case: "rusty sword" finds the dropped "Rusty Sword", so no
// second item appears and the source stays "goblin".
TEST(ProgressLines, PickUpReusesAnyItemOfThatName) {
  TParserFixture F;
  F.Parse({"[12:00:00] The goblin drops a Rusty Sword."});
  EXPECT_THAT(F.Parse({"[12:00:01] You get a rusty sword and put it in your backpack."}),
              ElementsAre("OnPickUp"));
  EXPECT_EQ(F.Parser.Drops.Count(), 1);
  EXPECT_EQ(F.Parser.Drops.Last->Source, "goblin");
  F.Parse({"[12:00:02] You get a Bronze Key and put it in your backpack."});
  EXPECT_EQ(F.Parser.Drops.Last->Name, "Bronze Key");
  // An item first seen as a pick-up has no known dropper and gets "*" as its source.
  EXPECT_EQ(F.Parser.Drops.Last->Source, "*");
  // Without the backpack text the line is ignored.
  EXPECT_THAT(F.Parse({"[12:00:03] You get a hug."}), IsEmpty());
  EXPECT_EQ(F.Parser.Drops.Count(), 2);
}

// Each row gives a drop line with the item name, source and magic flag it must yield. A leading
// "The " is cut from the source, while "Forest Giant" stays whole. In these rows the names that
// start with a capital after the article count as magic. For "amber." the full stop goes first and
// then two letters, which leaves "ber".
TEST(ProgressLines, DropsCutArticleAndFullStop) {
  struct {
    const char* Line;
    const char* Item;
    const char* Source;
    bool Magic;
  } Cases[] = {
      {"[12:00:00] The goblin drops a Rusty Sword.", "Rusty Sword", "goblin", true},
      {"[12:00:00] The goblin drops an Apple.", "Apple", "goblin", true},
      {"[12:00:00] Forest Giant drops a bone of the beast.", "bone of the beast", "Forest Giant",
       false},
      // A name starting with a small "a" loses two letters.
      {"[12:00:00] The goblin drops amber.", "ber", "goblin", false},
  };
  for (const auto& C : Cases) {
    // A new fixture for each row makes sure that Last and the events come from this line and not
    // from an earlier row.
    TParserFixture F;
    EXPECT_THAT(F.Parse({C.Line}), ElementsAre("OnDrop"));
    ASSERT_NE(F.Parser.Drops.Last, nullptr);
    EXPECT_EQ(F.Parser.Drops.Last->Name, C.Item);
    EXPECT_EQ(F.Parser.Drops.Last->Source, C.Source);
    EXPECT_EQ(F.Parser.Drops.Last->IsMagic, C.Magic);
  }
}

// Two drops of the same name from different sources are kept as two items. One sale prices both,
// whatever the case of the name in the line, and raises no event.
TEST(ProgressLines, SaleSetsValueOnEveryItemOfThatNameAndSavesIt) {
  TParserFixture F;
  F.Parse(
      {"[12:00:00] The goblin drops a Rusty Sword.", "[12:00:00] The orc drops a Rusty Sword."});
  EXPECT_THAT(F.Parse({"[12:00:00] The merchant gives you 35 copper for the rusty sword."}),
              IsEmpty());
  EXPECT_EQ(F.Parser.Drops.Items(0)->Value, 35);
  EXPECT_EQ(F.Parser.Drops.Items(1)->Value, 35);
  EXPECT_EQ(F.Parser.Drops.Count(), 2);
  // A new TIniFile has to read the value from disk, which shows that the sale was saved and not
  // just kept in memory. Key lookups ignore case, so this does not tell which spelling was stored.
  EXPECT_EQ(TIniFile(F.Parser.Drops.ItemsFileName).ReadInteger("SellValue", "Rusty Sword", 0), 35);
  // An unknown item is added with the empty source.
  F.Parse({"[12:00:01] The merchant gives you 7 copper for the Old Boot."});
  EXPECT_EQ(F.Parser.Drops.Count(), 3);
  EXPECT_EQ(F.Parser.Drops.Items(2)->Source, "");
  EXPECT_EQ(F.Parser.Drops.Items(2)->Value, 7);
  // Paid in silver: not recorded.
  F.Parse({"[12:00:02] The merchant gives you 2 silver, 10 copper for the Gold Ring."});
  // The mixed price leaves no trace at all: no "Gold Ring" is added, not even one without a value.
  EXPECT_EQ(F.Parser.Drops.Count(), 3);
}

TEST(ProgressLines, KnownValueIsLoadedForNewItems) {
  TParserFixture F;
  // The file must be there before the drop line is parsed, because the value is looked up when the
  // item is created.
  WriteFile(F.Parser.Drops.ItemsFileName, "[SellValue]\nApple=2\n");
  F.Parse({"[12:00:00] The goblin drops an Apple."});
  EXPECT_EQ(F.Parser.Drops.Last->Value, 2);
}

// CraftQualityCount(Q) counts items of exactly quality Q, while CraftCountSince(Q) counts the
// items made after the last one of quality Q or better.
TEST(ProgressLines, ItemMadeCountsQualities) {
  TParserFixture F;
  EXPECT_THAT(F.Parse({"[12:00:00] You successfully make a Bronze Sword!  (99)"}),
              ElementsAre("OnCraftMade 99"));
  EXPECT_EQ(F.Parser.CraftQualityCount(99), 1);
  EXPECT_EQ(F.Parser.CraftCountSince(100), 1);
  // The item of quality 99 sets the counters for 94 to 99 back to 0, but the one for 100 goes on
  // to 1.
  for (int Q = 94; Q <= 99; ++Q)
    EXPECT_EQ(F.Parser.CraftCountSince(Q), 0) << Q;
  EXPECT_THAT(F.Parse({"[12:00:01] You successfully make a Bronze Sword!  (100)"}),
              ElementsAre("OnCraftMade 100", "OnMasterpiece"));
  EXPECT_EQ(F.Parser.CraftCountSince(100), 0);
  // Below 94 and without a quality: counted in the total and "since" only.
  EXPECT_THAT(F.Parse({"[12:00:02] You successfully make a Bronze Sword!  (80)",
                       "[12:00:03] You successfully make a Bronze Sword!"}),
              ElementsAre("OnCraftMade 80", "OnCraftMade 0"));
  // The four items are those of quality 99, 100 and 80 and the one without a quality. The last two
  // came after the 100, so the counter for 94 stands at 2.
  EXPECT_EQ(F.Parser.CraftTotal, 4);
  EXPECT_EQ(F.Parser.CraftCountSince(94), 2);
  int32_t Sum = 0;
  for (int Q = 94; Q <= 100; ++Q)
    Sum += F.Parser.CraftQualityCount(Q);
  // Of the four items, the 99 and the 100 fall in the range 94 to 100; the other two have no count
  // of their own there.
  EXPECT_EQ(Sum, 2);
}

// The two wordings give the names in opposite order: "make a ITEM for NPC" and "NPC wants a ITEM
// made for". Names are put together from words joined by single blanks, so an apostrophe or a
// hyphen inside a name comes out as a blank.
TEST(ProgressLines, TradeskillTasks) {
  TParserFixture F;
  EXPECT_THAT(F.Parse({"[12:00:00] You have been asked to make a Bronze Sword for Lady Ann."}),
              ElementsAre("OnTradeskillTask"));
  EXPECT_EQ(F.Parser.TaskItem, "Bronze Sword");
  EXPECT_EQ(F.Parser.TaskNPC, "Lady Ann");
  EXPECT_THAT(F.Parse({"[12:00:01] The trainer says, \"Sir O'Neil wants a Steel Long-Sword made "
                       "for him.\""}),
              ElementsAre("OnTradeskillTask"));
  EXPECT_EQ(F.Parser.TaskNPC, "Sir O Neil");
  EXPECT_EQ(F.Parser.TaskItem, "Steel Long Sword");
}

// The first line has no "for" to end the item name, and the second has "made for" but no "wants"
// before it. The task of the earlier line must survive both, so nothing may be stored before the
// whole line has been recognised.
TEST(ProgressLines, TaskLinesWithoutStopWordLeaveTheTask) {
  TParserFixture F;
  F.Parse({"[12:00:00] You have been asked to make a Bronze Sword for Lady Ann."});
  EXPECT_THAT(F.Parse({"[12:00:01] You have been asked to make a mess.",
                       "[12:00:02] Bob: I had this made for me"}),
              IsEmpty());
  EXPECT_EQ(F.Parser.TaskItem, "Bronze Sword");
  EXPECT_EQ(F.Parser.TaskNPC, "Lady Ann");
}
