// Combat lines: incoming outcomes and hits, outgoing attacks per style, and
// the two attack intervals.
#include "chatparse/ParserRecorder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace kelvo;
using namespace kelvo::test;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST(CombatLines, IncomingOutcomesCountAndRaiseInOrder) {
  struct {
    const char* Suffix;
    // A pointer to member lets each row name the counter it expects to change, so a single loop
    // can check all four outcomes.
    int32_t TAttackStats::*Counter;
    const char* Event;
  } Cases[] = {
      {" attacks you and you block the blow!", &TAttackStats::Blocks, "OnBlock"},
      {" attacks you and you parry the blow!", &TAttackStats::Parries, "OnParry"},
      {" attacks you and you evade the blow!", &TAttackStats::Evades, "OnEvade"},
      {" attacks you and misses!", &TAttackStats::Misses, "OnEnemyMiss"},
  };
  for (const auto& C : Cases) {
    TParserFixture F;
    // Handlers see the attacker current and counted when their event comes.
    int32_t SeenCount = -1;
    std::string SeenName;
    const std::string Event = C.Event;
    // This replaces the recorder's own handler, so it has to push the event name itself or the
    // list below would lack its third entry. It reads Enemies.Current during the callback, which
    // proves that the enemy is selected and counted before the event is raised. SeenCount starts
    // at -1 so that a handler that never ran differs from a count of 0.
    F.Parser.OnIncomingStats = [&](TDAOCChatParser& P) {
      F.Events.push_back("OnIncomingStats");
      SeenName = P.Enemies.Current->Name;
      SeenCount = P.Enemies.Current->*C.Counter;
    };
    const auto Events = F.Parse({std::string("[12:00:01] The goblin") + C.Suffix});
    EXPECT_THAT(Events, ElementsAre(Event, "OnIncomingAttack", "OnIncomingStats")) << C.Suffix;
    EXPECT_EQ(SeenName, "goblin");
    EXPECT_EQ(SeenCount, 1);
    // The name is stored without its leading "The ", and the single attack line creates a single
    // record.
    EXPECT_EQ(F.Parser.Enemies.Count(), 1);
  }
}

TEST(CombatLines, IncomingHitTalliesBodyLocation) {
  struct {
    const char* Line;
    // Each body location keeps a hit count and a damage sum. The row names the one that should
    // change, and TotalHits() being 1 shows that no other location was counted as well.
    TBodyHits TAttackStats::*Location;
    int32_t Damage;
  } Cases[] = {
      {"[12:00:01] The goblin hits your head for 25 damage!", &TAttackStats::HitsHead, 25},
      {"[12:00:01] The goblin hits your hand for 7 damage!", &TAttackStats::HitsHand, 7},
      {"[12:00:01] The goblin hits your arm for 13 damage!", &TAttackStats::HitsArm, 13},
      {"[12:00:01] The goblin hits your foot for 4 damage!", &TAttackStats::HitsFoot, 4},
      {"[12:00:01] The goblin hits your leg for 101 damage!", &TAttackStats::HitsLeg, 101},
      {"[12:00:01] The goblin hits your torso for 66 damage!", &TAttackStats::HitsTorso, 66},
      // The number must start exactly at its position.
      {"[12:00:01] The goblin hits your torso for  66 damage!", &TAttackStats::HitsTorso, 0},
      // Cut off right at the damage: the count still goes up.
      {"[12:00:01] The goblin hits your head for ", &TAttackStats::HitsHead, 0},
  };
  for (const auto& C : Cases) {
    TParserFixture F;
    EXPECT_THAT(F.Parse({C.Line}),
                ElementsAre("OnEnemyHit", "OnIncomingAttack", "OnIncomingStats"));
    const TAttackStats& E = *F.Parser.Enemies.Current;
    EXPECT_EQ(E.Name, "goblin");
    EXPECT_EQ((E.*C.Location).Count, 1) << C.Line;
    EXPECT_EQ((E.*C.Location).Damage, C.Damage) << C.Line;
    EXPECT_EQ(E.TotalHits(), 1) << C.Line;
  }
}

// "back" has no tally of its own. The line is still a hit: it raises the same three events and
// makes the goblin current, but the totals stay at 0 because they are built from the known
// locations.
TEST(CombatLines, IncomingHitOnUnknownLocationIsNotTallied) {
  TParserFixture F;
  EXPECT_THAT(F.Parse({"[12:00:03] The goblin hits your back for 7 damage!"}),
              ElementsAre("OnEnemyHit", "OnIncomingAttack", "OnIncomingStats"));
  EXPECT_EQ(F.Parser.Enemies.Current->TotalHits(), 0);
  EXPECT_EQ(F.Parser.Enemies.Current->TotalDamage(), 0);
}

// Gaps come from the stamps in the lines, not from the tick counter, which stays at 777 here and
// is merely noted in LastInAttackTick. An attack left out of the average still becomes the start
// of the next gap: 12:00:29 is 9 s after 12:00:20, giving (3000 + 9000) / 2 = 6000. Measured from
// the last averaged attack at 12:00:04 it would be 25 s and would be dropped.
TEST(CombatLines, IncomingIntervalAveragesOnlyGapsUnderTenSeconds) {
  TParserFixture F;
  F.Clock.Tick = 777;
  F.Parse({"[12:00:01] The goblin attacks you and you block the blow!",
           "[12:00:04] The goblin attacks you and misses!"});
  // E is read again after the second Parse, so the goblin's record has to stay in place while more
  // lines arrive.
  const TAttackStats& E = *F.Parser.Enemies.Current;
  EXPECT_EQ(E.InIntervalAvg, 3000);
  EXPECT_EQ(E.InIntervalCount, 1);
  EXPECT_EQ(E.LastInAttackTick, 777u);
  F.Parse({"[12:00:20] The goblin attacks you and misses!",   // 16 s: not averaged
           "[12:00:20] The goblin attacks you and misses!",   // same second: not averaged
           "[12:00:29] The goblin attacks you and misses!",   // 9 s
           "[12:00:39] The goblin attacks you and misses!"}); // exactly 10 s: not averaged
  EXPECT_EQ(E.InIntervalCount, 2);
  EXPECT_EQ(E.InIntervalAvg, 6000);
}

// The first " with your " ends the name and the first " and hit for " gives
// the damage, wherever they stand, also right after "You attack ".
TEST(CombatLines, OutgoingAttackReadsTheFirstOccurrences) {
  // In the first row " and hit for " begins with the very blank that ends "You attack ", so the
  // damage is 5 and that same text is also the enemy's name. In the second row the name stops at
  // the axe, which leaves "orc" without its article. In the third the name is empty, and an enemy
  // with an empty name is recorded all the same.
  struct {
    const char* Line;
    const char* Enemy;
    int32_t Damage;
  } Cases[] = {
      {"[12:00:00] You attack and hit for 5 with your sword and hit for 10 damage!",
       "and hit for 5", 5},
      {"[12:00:00] You attack the orc with your axe with your sword and hit for 7 damage!", "orc",
       7},
      {"[12:00:00] You attack  with your sword and hit for 3 damage!", "", 3},
  };
  for (const auto& C : Cases) {
    TParserFixture F;
    F.Parse({C.Line});
    ASSERT_NE(F.Parser.Enemies.Current, nullptr) << C.Line;
    EXPECT_EQ(F.Parser.Enemies.Current->Name, C.Enemy) << C.Line;
    // A hit ends the current style, so the record that took the damage is found in Previous.
    EXPECT_EQ(F.Parser.Enemies.Current->Styles.Previous->TotalDamage, C.Damage) << C.Line;
  }
}

// Both texts are found wherever they fall against the sixteen-byte steps of
// the search, and right at the end of the line.
TEST(CombatLines, OutgoingAttackFindsItsTextsAtEveryOffset) {
  // Forty characters carry both texts across more than two sixteen-byte steps, and length 0 puts "
  // with your " directly after "You attack ".
  for (int Len = 0; Len <= 40; ++Len) {
    // Blanks before "w" and "a" make false starts of both texts.
    std::string Name;
    for (int I = 0; I < Len; ++I)
      Name += "x wa"[I % 4];
    // The two weapon names shift the second text against the first. The second tail also stops
    // right after the digits, so the search and the number reading must cope with the end of the
    // line.
    for (const char* Tail : {"sword and hit for 12 damage!", "a and hit for 12"}) {
      const std::string Line = "[12:00:00] You attack " + Name + " with your " + Tail;
      TParserFixture F;
      F.Parse({Line});
      ASSERT_NE(F.Parser.Enemies.Current, nullptr) << Line;
      // Some lengths end the name in a blank: length 2 gives "x ". That blank belongs to the name
      // and must come back untrimmed.
      EXPECT_EQ(F.Parser.Enemies.Current->Name, Name) << Line;
      EXPECT_EQ(F.Parser.Enemies.Current->Styles.Previous->TotalDamage, 12) << Line;
    }
  }
}

TEST(CombatLines, OutgoingAttackRecordsOnCurrentStyleThenPlainAttacks) {
  TParserFixture F;
  F.Clock.Tick = 4242;
  // Styles belong to an enemy. With none current yet this line has nothing to select and raises no
  // event, so the style is prepared again once the goblin has attacked.
  EXPECT_THAT(F.Parse({"[12:00:04] You prepare to perform a Backstab!"}), IsEmpty());
  F.Parse({"[12:00:04] The goblin attacks you and misses!",
           "[12:00:04] You prepare to perform a Backstab!"});
  EXPECT_THAT(F.Parse({"[12:00:05] You attack the goblin with your sword and hit for 40 damage!"}),
              ElementsAre("OnOutgoingAttack"));
  // The hit goes to the prepared style, which then moves to Previous, while Current returns to the
  // unnamed style of plain attacks. An attack without a new style line would therefore not count
  // as another Backstab.
  const TOutgoingDmgList& S = F.Parser.Enemies.Current->Styles;
  ASSERT_NE(S.Previous, nullptr);
  EXPECT_EQ(S.Previous->Name, "Backstab");
  EXPECT_EQ(S.Previous->Hits, 1);
  EXPECT_EQ(S.Previous->TotalDamage, 40);
  EXPECT_EQ(S.Previous->LastKind, 3);
  EXPECT_EQ(S.Current->Name, "");
  EXPECT_EQ(F.Parser.LastOutAttackTick, 4242u);

  // Extra damage folds into the hit just recorded.
  EXPECT_THAT(F.Parse({"[12:00:06] You hit the goblin for 9 extra damage!"}),
              ElementsAre("OnExtraDamage"));
  // Extra damage goes to Previous, because Current is already the plain style. The last hit grows
  // from 40 to 49 and Hits stays at 1. As it is the only hit, minimum and maximum move with it.
  EXPECT_EQ(S.Previous->TotalDamage, 49);
  EXPECT_EQ(S.Previous->MaxDamage, 49);
  EXPECT_EQ(S.Previous->MinDamage, 49);
  EXPECT_EQ(S.Previous->Hits, 1);
}

// After hits of 30 and 20 the minimum is 20, but the extra 15 turns the second hit into 35. The
// minimum from before that hit must therefore still be known, or 20 would remain although no hit
// has that size any more. The total is 30 + 20 + 15 = 65.
TEST(CombatLines, ExtraDamageKeepsAnOlderSmallerMinimum) {
  TParserFixture F;
  F.Parse({"[12:00:01] The goblin attacks you and misses!",
           "[12:00:02] You attack the goblin with your sword and hit for 30 damage!",
           "[12:00:03] You attack the goblin with your sword and hit for 20 damage!",
           "[12:00:04] You hit the goblin for 15 extra damage!"});
  const TOutgoingDamage& Plain = *F.Parser.Enemies.Current->Styles.Items(0);
  // 20 + 15 = 35 is above the earlier minimum 30, which comes back.
  EXPECT_EQ(Plain.MinDamage, 30);
  EXPECT_EQ(Plain.MaxDamage, 35);
  EXPECT_EQ(Plain.TotalDamage, 65);
}

// Evade, parry and a plain miss are handled alike: the selected style gains an attempt but no hit,
// and the next attack is plain again.
TEST(CombatLines, OutgoingMissesCountAttemptsAndEndTheStyle) {
  const char* Misses[] = {
      "[12:00:05] You attack the goblin with your sword and the goblin evades your attack!",
      "[12:00:05] You attack the goblin with your sword and the goblin parries your attack!",
      "[12:00:05] You miss!",
  };
  for (const char* Miss : Misses) {
    TParserFixture F;
    F.Parse({"[12:00:01] The goblin attacks you and misses!",
             "[12:00:02] You perform your Garrote perfectly!"});
    EXPECT_THAT(F.Parse({Miss}), ElementsAre("OnStyleFailed", "OnOutgoingAttack")) << Miss;
    const TOutgoingDmgList& S = F.Parser.Enemies.Current->Styles;
    // The style is looked up by name because after a miss neither pointer leads to it. Previous is
    // the plain style too, whereas a hit would have left it on the style used.
    const TOutgoingDamage& Garrote = *S.Items(S.IndexOfStyle("Garrote"));
    EXPECT_EQ(Garrote.Attempts, 1);
    EXPECT_EQ(Garrote.Hits, 0);
    EXPECT_EQ(S.Current->Name, "");
    EXPECT_EQ(S.Previous->Name, "");
  }
}

// Events and records are separate: misses, failures and fatigue are reported even with nobody to
// record them on, while a performed style stays silent. The last line has no " with your ", so it
// names no enemy and creates none, yet it still raises its event.
TEST(CombatLines, WithoutCurrentEnemyNothingIsRecorded) {
  TParserFixture F;
  EXPECT_THAT(F.Parse({"[12:00:05] You miss!"}), ElementsAre("OnStyleFailed", "OnOutgoingAttack"));
  EXPECT_THAT(F.Parse({"[12:00:05] You fail to execute your Backstab!"}),
              ElementsAre("OnStyleFailed"));
  EXPECT_THAT(F.Parse({"[12:00:05] You perform your Backstab perfectly!"}), IsEmpty());
  EXPECT_THAT(F.Parse({"[12:00:05] You are too fatigued to perform the Backstab!"}),
              ElementsAre("OnTooFatigued"));
  EXPECT_THAT(F.Parse({"[12:00:06] You attack and hit for 5 damage!"}),
              ElementsAre("OnOutgoingAttack"));
  EXPECT_EQ(F.Parser.Enemies.Count(), 0);
}

// The first " perfectly." ends the style's name even after a " perfectly!";
// without one, the first " perfectly!" does.
TEST(CombatLines, PerformedStyleNameEndsAtTheFirstPerfectlyWithADotElseABang) {
  // In the first row the form with a dot wins although the one with a bang comes earlier.
  // "perfectly?" is neither form and stays part of the name. In the last row the first "perfectly"
  // has no dot or bang after it and the second has no blank before it, so the line does not match.
  struct {
    const char* Line;
    const char* Style; // nullptr: the line is not a performed style
  } Cases[] = {
      {"[12:00:02] You perform your A perfectly! B perfectly. (+5)", "A perfectly! B"},
      {"[12:00:02] You perform your A perfectly? B perfectly! (+5)", "A perfectly? B"},
      {"[12:00:02] You perform your A perfectly! B perfectly! (+5)", "A"},
      {"[12:00:02] You perform your A perfectly", nullptr},
      {"[12:00:02] You perform your A perfectlyperfectly.", nullptr},
  };
  for (const auto& C : Cases) {
    TParserFixture F;
    // Without a current enemy a performed style raises nothing, which would look the same as a
    // line that was not recognised.
    F.Parse({"[12:00:01] The goblin attacks you and misses!"});
    const auto Events = F.Parse({C.Line});
    if (C.Style) {
      EXPECT_THAT(Events, ElementsAre("OnStylePerformed")) << C.Line;
      EXPECT_EQ(F.Parser.Enemies.Current->Styles.Current->Name, C.Style) << C.Line;
    } else {
      EXPECT_THAT(Events, IsEmpty()) << C.Line;
    }
  }
}

// Selecting a style moves the one before it to Previous even when no attack came between them.
// "badly" is not a performed style and raises nothing. Fatigue drops the selection back to the
// plain style.
TEST(CombatLines, StyleLinesSelectTheNamedStyle) {
  TParserFixture F;
  F.Parse({"[12:00:01] The goblin attacks you and misses!"});
  EXPECT_THAT(F.Parse({"[12:00:02] You perform your Side Slash perfectly."}),
              ElementsAre("OnStylePerformed"));
  EXPECT_EQ(F.Parser.Enemies.Current->Styles.Current->Name, "Side Slash");
  EXPECT_THAT(F.Parse({"[12:00:02] You perform your Side Slash badly."}), IsEmpty());
  EXPECT_THAT(F.Parse({"[12:00:03] You prepare to perform a Backstab!"}),
              ElementsAre("OnStylePrepared"));
  EXPECT_EQ(F.Parser.Enemies.Current->Styles.Current->Name, "Backstab");
  EXPECT_EQ(F.Parser.Enemies.Current->Styles.Previous->Name, "Side Slash");
  EXPECT_THAT(F.Parse({"[12:00:04] You are too fatigued to perform the Backstab!"}),
              ElementsAre("OnTooFatigued"));
  EXPECT_EQ(F.Parser.Enemies.Current->Styles.Current->Name, "");
}

// Bow shots raise no event but are recorded under the plain style, and they make the enemy they
// name current, even when they miss.
TEST(CombatLines, RangedAttacks) {
  TParserFixture F;
  EXPECT_THAT(F.Parse({"[12:00:07] You shoot the goblin with your bow and hit for 33 damage!"}),
              IsEmpty());
  const TOutgoingDamage& Plain = *F.Parser.Enemies.Current->Styles.Items(0);
  EXPECT_EQ(F.Parser.Enemies.Current->Name, "goblin");
  EXPECT_EQ(Plain.TotalDamage, 33);
  EXPECT_EQ(Plain.LastKind, 1);
  F.Parse({"[12:00:07] You shoot Bob the Great with your bow and hit for 33 damage!"});
  // The name is put together without the word "the", and the blanks on both sides of it remain,
  // hence the two in a row.
  EXPECT_EQ(F.Parser.Enemies.Current->Name, "Bob  Great");
  // A miss records an attempt without damage.
  F.Parse({"[12:00:08] You shoot the goblin with your bow and miss!"});
  EXPECT_EQ(F.Parser.Enemies.FindEnemy("goblin")->Styles.Items(0)->Attempts, 2);
  // Never reaching "with": nothing is recorded.
  F.Parse({"[12:00:09] You shoot wildly into the air!"});
  EXPECT_EQ(F.Parser.Enemies.Count(), 2);
  EXPECT_EQ(F.Parser.Enemies.Current->Name, "goblin");
}

// The outgoing gaps are 2 s and 3 s, so the average is 2500. A miss counts as an attack here, and
// the goblin's own attack at 12:00:01 does not. Wielding a weapon clears count and average
// together, so that later gaps do not mix with those of the previous weapon.
TEST(CombatLines, OutgoingIntervalAndWield) {
  TParserFixture F;
  F.Parse({"[12:00:01] The goblin attacks you and misses!",
           "[12:00:02] You attack the goblin with your sword and hit for 1 damage!",
           "[12:00:04] You attack the goblin with your sword and hit for 1 damage!",
           "[12:00:07] You miss!"});
  EXPECT_EQ(F.Parser.Enemies.OutIntervalCount, 2);
  EXPECT_EQ(F.Parser.Enemies.OutIntervalAvg, 2500);
  EXPECT_THAT(F.Parse({"[12:00:08] You wield the longsword."}), ElementsAre("OnWield"));
  EXPECT_EQ(F.Parser.Enemies.OutIntervalCount, 0);
  EXPECT_EQ(F.Parser.Enemies.OutIntervalAvg, 0);
}

// The second header sets the clock back on the same date, which a line's stamp cannot do because
// an earlier stamp means the next day. The gap becomes 2 s - 5 s = -3000 and is averaged as it is.
TEST(CombatLines, OutgoingIntervalGoingBackwardsIsAveraged) {
  TParserFixture F;
  F.Parse({"*** Chat Log Opened: Sat Jan 01 12:00:05 2005", "[12:00:05] You miss!",
           "*** Chat Log Opened: Sat Jan 01 12:00:02 2005", "[12:00:02] You miss!"});
  EXPECT_EQ(F.Parser.Enemies.OutIntervalCount, 1);
  EXPECT_EQ(F.Parser.Enemies.OutIntervalAvg, -3000);
}

// The target's brackets and article are removed from its name. A death line also makes its enemy
// current, creating the record if the name is new. For healing, the recorder appends the amount to
// the event name, and the number is found whether or not the healer has an article.
TEST(CombatLines, DiesCombatTargetAndHealed) {
  TParserFixture F;
  EXPECT_THAT(F.Parse({"[12:00:01] You enter combat mode and target [the Forest Giant]"}),
              ElementsAre("OnCombatTarget"));
  EXPECT_EQ(F.Parser.Enemies.Current->Name, "Forest Giant");
  EXPECT_THAT(F.Parse({"[12:00:02] The goblin dies!"}), ElementsAre("OnEnemyDies"));
  EXPECT_EQ(F.Parser.Enemies.Current->Name, "goblin");
  EXPECT_THAT(F.Parse({"[12:00:10] You are healed by Anna for 150 hit points."}),
              ElementsAre("OnHealed 150"));
  EXPECT_THAT(F.Parse({"[12:00:10] You are healed by the cleric for 20 hit points."}),
              ElementsAre("OnHealed 20"));
}

// Once the article is gone, "Goblin" and "goblin" differ only in case and share one record. Both
// misses are counted there, under the spelling that came first.
TEST(CombatLines, EnemyNamesIgnoreCaseAndKeepFirstSpelling) {
  TParserFixture F;
  F.Parse({"[12:00:01] Goblin attacks you and misses!",
           "[12:00:02] The goblin attacks you and misses!"});
  ASSERT_EQ(F.Parser.Enemies.Count(), 1);
  EXPECT_EQ(F.Parser.Enemies.Items(0)->Name, "Goblin");
  EXPECT_EQ(F.Parser.Enemies.Items(0)->Misses, 2);
}
