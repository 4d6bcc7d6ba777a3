/*
 * Checks the statistics kept on fights: a list of enemies with their hits and intervals, and for
 * each enemy a list of attack styles with damage figures. Selecting an enemy or style creates its
 * record if needed and makes it current, and later numbers go to the current record. Averages and
 * percentages are computed from counts, with 0 where there is nothing to divide by. Damage per
 * second needs the whole chain, from the style through its enemy up to the list that holds the
 * average interval.
 */
#include "chatparse/AttackStats.h"
#include "common/Text.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>

using namespace kelvo;

// Selecting the same enemy in another spelling returns the same record, which keeps the name it
// was created with. FindEnemy only looks, and gives a null pointer for an unknown name.
TEST(AttackStats, EnemyLookupIgnoresCaseIncludingLatin1) {
  TAttackStatsList L;
  TAttackStats* A = L.SelectEnemy("Goblin");
  EXPECT_EQ(L.SelectEnemy("goblin"), A);
  EXPECT_EQ(L.SelectEnemy("GOBLIN"), A);
  TAttackStats* B = L.SelectEnemy("\xC9lan"); // Élan
  EXPECT_EQ(L.FindEnemy("\xE9LAN"), B);
  EXPECT_EQ(L.Count(), 2);
  EXPECT_EQ(A->Name, "Goblin");
  EXPECT_EQ(A->Owner, &L);
  EXPECT_EQ(L.Current, B);
  EXPECT_EQ(L.FindEnemy("orc"), nullptr);
}

// The index has to be emptied along with the list, or a later lookup would return a pointer to a
// record that is gone. The averages start again from nothing as well.
TEST(AttackStats, ClearEmptiesListAndIndex) {
  TAttackStatsList L;
  L.SelectEnemy("goblin");
  L.AddOutInterval(2);
  L.Clear();
  EXPECT_EQ(L.Count(), 0);
  EXPECT_EQ(L.Current, nullptr);
  EXPECT_EQ(L.OutIntervalAvg, 0);
  EXPECT_EQ(L.OutIntervalCount, 0);
  EXPECT_EQ(L.FindEnemy("goblin"), nullptr);
  EXPECT_NE(L.SelectEnemy("goblin"), nullptr);
  EXPECT_EQ(L.Count(), 1);
}

// Intervals go in as seconds and the average is kept in milliseconds. It is updated from the old
// average and the count: 2000 and 3000 give 2500. Since the truncated average feeds the next step,
// rounding losses can carry on.
TEST(AttackStats, IntervalAveragesTruncate) {
  TAttackStatsList L;
  L.AddOutInterval(2);
  EXPECT_EQ(L.OutIntervalAvg, 2000);
  L.AddOutInterval(3);
  EXPECT_EQ(L.OutIntervalAvg, 2500);
  EXPECT_EQ(L.OutIntervalCount, 2);
  L.AddOutInterval(1); // (5000 + 1000) / 3
  EXPECT_EQ(L.OutIntervalAvg, 2000);
  TAttackStats E;
  E.AddInInterval(1);
  E.AddInInterval(2);
  E.AddInInterval(2); // (1500*2 + 2000) / 3 = 1666
  EXPECT_EQ(E.InIntervalAvg, 1666);
}

// The denominators grow by one kind at a time. With 3 hits the miss is 1 of 4, the block 1 of 5,
// the parry 1 of 6 and the evade 1 of 7, while the hits are 3 of all 7 attacks.
TEST(AttackStats, PercentagesChainTheirDenominators) {
  TAttackStats E;
  E.HitsHead = {2, 20};
  E.HitsArm = {1, 5};
  E.Misses = 1;
  E.Blocks = 1;
  E.Parries = 1;
  E.Evades = 1;
  EXPECT_EQ(E.TotalHits(), 3);
  EXPECT_EQ(E.TotalDamage(), 25);
  EXPECT_EQ(E.TotalAttacks(), 7);
  EXPECT_DOUBLE_EQ(E.MissPercent(), 25);
  EXPECT_DOUBLE_EQ(E.BlockPercent(), 20);
  EXPECT_NEAR(E.ParryPercent(), 16.67, 0.01);
  EXPECT_NEAR(E.EvadePercent(), 14.29, 0.01);
  EXPECT_NEAR(E.HitPercent(), 42.86, 0.01);
  // Locations are measured against hits alone: 2 of the 3 hits struck the head, for 20 / 2 = 10
  // damage on average.
  EXPECT_NEAR(E.LocationPercent(blHead), 66.67, 0.01);
  EXPECT_EQ(E.LocationAvgDamage(blHead), 10);
  // Numbers that name no location and a location without hits both give 0, so callers need no
  // check of their own.
  EXPECT_EQ(E.LocationPercent(6), 0);
  EXPECT_EQ(E.LocationAvgDamage(-1), 0);
  EXPECT_EQ(E.LocationAvgDamage(blFoot), 0);
  const TAttackStats Empty;
  EXPECT_EQ(Empty.HitPercent(), 0);
  EXPECT_EQ(Empty.LocationPercent(blHead), 0);
}

// Damage of 0 counts as an attempt without a hit and must not become the minimum. With no style
// selected, the record with the empty name is created to take it.
TEST(OutgoingDamage, MissOnFreshListCreatesPlainAttacks) {
  TOutgoingDmgList S;
  S.RecordDamage(0, 3);
  ASSERT_EQ(S.Count(), 1);
  const TOutgoingDamage& Plain = *S.Items(0);
  EXPECT_EQ(Plain.Name, "");
  EXPECT_EQ(Plain.Attempts, 1);
  EXPECT_EQ(Plain.Hits, 0);
  EXPECT_EQ(Plain.MinDamage, 0);
  EXPECT_EQ(S.Current, &Plain);
  // Recording moves the current record to Previous and makes plain attacks current, so here both
  // point to the same one.
  EXPECT_EQ(S.Previous, &Plain);
}

TEST(OutgoingDamage, MinMaxAndAverage) {
  TOutgoingDmgList S;
  S.SelectStyle("Backstab");
  S.RecordDamage(50, 3);
  // The reference is kept while more styles are added, which relies on records staying where they
  // are in memory.
  TOutgoingDamage& B = *S.Items(S.IndexOfStyle("Backstab"));
  EXPECT_TRUE(B.NewMin);
  EXPECT_TRUE(B.NewMax);
  S.SelectStyle("Backstab");
  S.RecordDamage(30, 3);
  // 30 beats the old minimum of 50, which is kept in PrevMin. The flags describe the latest hit,
  // so NewMax goes back to false.
  EXPECT_EQ(B.PrevMin, 50);
  EXPECT_TRUE(B.NewMin);
  EXPECT_FALSE(B.NewMax);
  S.SelectStyle("Backstab");
  S.RecordDamage(70, 3);
  EXPECT_EQ(B.MinDamage, 30);
  EXPECT_EQ(B.MaxDamage, 70);
  EXPECT_EQ(B.Hits, 3);
  EXPECT_EQ(B.Attempts, 3);
  EXPECT_EQ(B.TotalDamage, 150);
  EXPECT_EQ(B.AvgDamage(), 50);
  EXPECT_DOUBLE_EQ(B.HitPercent(), 100);
  // Each selection counts one attack; the next goes to plain attacks.
  S.RecordDamage(10, 3);
  EXPECT_EQ(B.Attempts, 3);
  EXPECT_EQ(S.Items(S.IndexOfStyle(""))->Attempts, 1);
}

// Sorting ignores case, but looking up a style does not: "Backstab" and "backstab" are two
// records, and "BACKSTAB" is not found.
TEST(OutgoingDamage, StylesSortedByFoldedNameKeepingPointers) {
  TOutgoingDmgList S;
  TOutgoingDamage* Z = S.SelectStyle("Zeal");
  TOutgoingDamage* B = S.SelectStyle("Backstab");
  S.SelectStyle("backstab");
  S.SelectStyle("Anger");
  ASSERT_EQ(S.Count(), 4);
  EXPECT_EQ(S.Items(0)->Name, "Anger");
  // Names that fold alike keep the order they were added in.
  EXPECT_EQ(S.Items(1), B);
  EXPECT_EQ(S.Items(2)->Name, "backstab");
  EXPECT_EQ(S.Items(3), Z);
  EXPECT_EQ(S.IndexOfStyle("Backstab") != S.IndexOfStyle("backstab"), true);
  EXPECT_EQ(S.Previous->Name, "backstab");
  EXPECT_EQ(S.Current->Name, "Anger");
  EXPECT_EQ(S.Items(S.IndexOfStyle("Backstab")), B);
  EXPECT_EQ(S.IndexOfStyle("BACKSTAB"), -1);
}

// The lookup through the names' short keys must find what a plain scan of
// the records finds: names sharing their first eight bytes, names that are
// prefixes of others, zero bytes, the empty name.
TEST(OutgoingDamage, StyleLookupMatchesAPlainScan) {
  const std::string Names[] = {"",
                               "Backstab",
                               "Backstab II",
                               "Backstab III",
                               "backstab",
                               "Backstabbing Strike",
                               "Backstab" + std::string(1, '\0'),
                               std::string("\0", 1),
                               "A",
                               "Evade and Strike",
                               "Evade and Strikes",
                               "Evade and Strike!",
                               "\xC9lan"};
  TOutgoingDmgList S;
  // A plain walk over the records with exact comparison serves as the reference. It gives -1 for
  // names not added yet, so misses are compared as well.
  const auto Scan = [&](const std::string& Name) {
    for (int I = 0; I < S.Count(); ++I)
      if (S.Items(I)->Name == Name)
        return I;
    return -1;
  };
  for (int Round = 0; Round < 2; ++Round) {
    for (size_t I = 0; I < std::size(Names); ++I) {
      // There are 13 names and 7 has no common factor with 13, so the steps reach each name once
      // per round. The second round starts three names further on, which adds them in another
      // order to a list that was cleared.
      S.SelectStyle(Names[(I * 7 + Round * 3) % std::size(Names)]);
      for (const std::string& N : Names)
        ASSERT_EQ(S.IndexOfStyle(N), Scan(N)) << "after " << I << " styles, looking for " << N;
    }
    // Sorting may move records to other positions, so the short keys have to move with them.
    S.SortByName();
    for (const std::string& N : Names)
      ASSERT_EQ(S.IndexOfStyle(N), Scan(N)) << "after sorting, looking for " << N;
    // Shares its first eight bytes with several styles and is the start of "Backstab II", yet was
    // not added itself.
    EXPECT_EQ(S.IndexOfStyle("Backstab I"), -1);
    S.Clear();
    EXPECT_EQ(S.IndexOfStyle(""), -1);
  }
  // Found by fuzzing: an empty name may come as a view without data.
  EXPECT_EQ(S.IndexOfStyle(std::string_view()), -1);
  // The view without data creates the plain record, and the ordinary empty string must then find
  // that one instead of adding a second.
  TOutgoingDamage* Plain = S.SelectStyle(std::string_view());
  EXPECT_EQ(S.SelectStyle(""), Plain);
}

// The average of 2 and 3 seconds is 2500 ms, so 50 damage per hit gives 50 / 2.5 = 20 a second.
TEST(OutgoingDamage, DamagePerSecondFollowsTheOwnerChain) {
  TAttackStatsList L;
  TAttackStats* E = L.SelectEnemy("goblin");
  E->Styles.SelectStyle("Backstab");
  E->Styles.RecordDamage(50, 3);
  // After recording, the style is in Previous, because Current has gone back to plain attacks.
  TOutgoingDamage& B = *E->Styles.Previous;
  EXPECT_EQ(B.DamagePerSecond(), 0); // no interval yet
  L.AddOutInterval(2);
  L.AddOutInterval(3);
  EXPECT_DOUBLE_EQ(B.DamagePerSecond(), 20);
  // This list belongs to no enemy, so there is no interval to reach and the result is 0 instead of
  // a null pointer being followed.
  TOutgoingDmgList Orphan;
  Orphan.RecordDamage(50, 3);
  EXPECT_EQ(Orphan.Items(0)->DamagePerSecond(), 0);
}
