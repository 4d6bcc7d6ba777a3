#include "automation/HuntScript.h"

#include "TestUtil.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace kelvo {
namespace {

using test::THuntScript;
using test::Tick;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

const std::string Examine = "You examine the wolf.  It is aggressive towards you.";
const std::string Misses = "The wolf attacks you and misses!";
const std::string Kill = "You get 1,234 experience points.";
const std::string Died = "You have died.  Your spirit drifts away.";

TEST(HuntFight, APulledFightFromExamineToKillTimesItsStylesBeforeTheSwing) {
  THuntScript S;
  S.Profile().StyleDefault1 = "sa";
  S.Profile().StyleDefault2 = "sb";
  S.Run({
      {0, Examine},
      {1000, Tick}, // waiting for the pulled wolf
      {2000, "The wolf hits your torso for 10 damage!"},
      {2100, Tick}, // the attack began: the first style at once
      {2300, "You prepare to perform a Slash!"},
      {2500, "You enter combat mode and target [the wolf]"},
      {3000, "You perform your Slash perfectly!"},
      {3000, "You attack the wolf with your sword and hit for 20 damage!"},
      {3100, Tick}, // no swing interval known yet: at once
      {3200, Tick}, // typed, awaiting the verdict
      {4000, "The wolf hits your torso for 30 damage!"},
      {6000, "You perform your Thrust perfectly!"},
      {6000, "You attack the wolf with your sword and hit for 20 damage!"},
      {7500, Tick}, // next swing at 9000, allowance 1400: too early
      {7700, Tick},
      {7900, "You prepare to perform a Slash!"},
      {8000, "The wolf hits your leg for 25 damage!"},
      {9000, "You perform your Slash perfectly!"},
      {9000, "You attack the wolf with your sword and hit for 20 damage!"},
      {10700, Tick}, // next swing at 12000, allowance now 1200
      {11000, Tick},
      {12000, "You perform your Thrust perfectly!"},
      {12000, "You attack the wolf with your sword and hit for 20 damage!"},
      {12500, Kill},
  });
  EXPECT_THAT(S.Keys(), ElementsAre("0 /face[cr]", "350 <shift>1", "850 </shift>", "850 pull",
                                    "2100 sa", "3100 sb", "7700 sa", "11000 sb", "13000 c"));
  EXPECT_THAT(S.Intervals, ElementsAre(100, 1000, 100, 100, 100, 100, 100, 100));
  EXPECT_THAT(S.Logged(), ElementsAre("Combat over, took 55 damage in 11 secs",
                                      "Rest time adjusted to 21000 ticks"));
  const THuntAssist& A = S.Hunt();
  EXPECT_EQ(A.AttackState, 7);
  EXPECT_EQ(A.RestUntilTick, S.T0 + 34000);
  EXPECT_EQ(A.StyleTimingFudge, 1200);
  EXPECT_EQ(A.TargetRollRange, 2);
  EXPECT_EQ(A.NextStyle, 0);
  // The trace tells the story in the system's own words.
  for (const char* T :
       {"Target: wolf", "Setting attack state to: 3", "Setting attack state to: 4",
        "Setting next attack style from 0 to 2", "style 2 now prepared (3)",
        "Style success. going from style 3 to 4", "Style success. going from style 5 to 2",
        "Setting attack state to: 7", "Setting next attack style from 2 to 0"})
    EXPECT_THAT(S.Traces, Contains(T));
}

// A fight the wolf begins: 50 damage, a rest of 10 s and 200 ms a point from
// the fight's end, and the ways a rest ends. The same at the wrap of the
// tick count.
TEST(HuntFight, ARestAfterAFightEndsByHealsTheTimerOrThePlayer) {
  const std::vector<test::TStep> Fight = {
      {0, Misses}, // not pulled: face, combat page, enter combat
      {2000, "The wolf hits your torso for 50 damage!"},
      {5000, Kill},
  };
  struct TCase {
    const char* Name;
    std::vector<test::TStep> Tail;
    std::vector<int32_t> Rolls;
    std::vector<std::string> Keys;
    std::vector<std::string> Log;
    uint8_t State;
  } const Cases[] = {
      {"timer",
       {{25000, Tick}, {25600, Tick}, {26600, Tick}, {27600, Tick}},
       {1, 0},
       {"27600 c"},
       {},
       1},
      {"heal",
       {{8000, "You are healed by Anna for 20 hit points."}, {21400, Tick}, {21600, Tick}},
       {},
       {},
       {"Rest time adjusted to 16000 ticks"},
       2},
      {"player",
       {{8000, "You stand up."}, {9000, "You are healed by Anna for 20 hit points."}},
       {},
       {},
       {},
       1},
      // Attacked while resting: turn, stand up, then start as any fight.
      {"attacked",
       {{8000, Misses}},
       {},
       {"8000 /face[cr]", "8100 c", "8350 /face[cr]", "8700 <shift>1", "8800 </shift>",
        "9050 [f6]"},
       {},
       5},
  };
  for (const uint32_t T0 : {1'000'000u, 0xFFFFFFFFu - 3000}) {
    for (const TCase& C : Cases) {
      SCOPED_TRACE(std::string(C.Name) + " from " + std::to_string(T0));
      THuntScript S(T0);
      S.Profile().EnterCombat = "[f6]";
      S.Hunt().SetAttackState(1); // the chat command "hunt"
      S.Run(Fight);
      EXPECT_THAT(S.Keys(),
                  ElementsAre("0 /face[cr]", "350 <shift>1", "450 </shift>", "700 [f6]", "5500 c"));
      EXPECT_THAT(S.Logged(), ElementsAre("Combat over, took 50 damage in 5 secs",
                                          "Rest time adjusted to 20000 ticks"));
      EXPECT_EQ(S.Hunt().AttackState, 7);
      S.F.Random.Rolls.assign(C.Rolls.begin(), C.Rolls.end());
      S.Run(C.Tail);
      EXPECT_THAT(S.Keys(), ElementsAreArray(C.Keys));
      EXPECT_THAT(S.Logged(), ElementsAreArray(C.Log));
      EXPECT_EQ(S.Hunt().AttackState, C.State);
    }
  }
}

TEST(HuntFight, ARestThresholdAndAPendingPullTimeoutShapeTheRest) {
  struct TCase {
    int32_t MinDamageForRest, PullTimeout;
    std::vector<std::string> Log;
    uint8_t State;
  } const Cases[] = {
      // 50 damage at or below the threshold, the pull long over: no rest.
      {100, 0, {"Combat over, took 50 damage in 5 secs"}, 1},
      // The pull's timeout still ahead: the rest lasts until it.
      {100, 60, {"Combat over, took 50 damage in 5 secs", "Rest time adjusted to 54850 ticks"}, 7},
      {0, 60, {"Combat over, took 50 damage in 5 secs", "Rest time adjusted to 54850 ticks"}, 7},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.MinDamageForRest);
    THuntScript S;
    S.Profile().MinDamageForRest = C.MinDamageForRest;
    S.Profile().PullTimeout = C.PullTimeout;
    S.Run({{0, Examine},
           {1000, Misses},
           {2000, "The wolf hits your torso for 50 damage!"},
           {5500, Kill}});
    EXPECT_THAT(S.Logged(), ElementsAreArray(C.Log));
    EXPECT_EQ(S.Hunt().AttackState, C.State);
  }
}

TEST(HuntFight, LootIsPickedUpMagicOrOfValueAndRetriedUntilTheListIsEmpty) {
  test::TTempDir Dir;
  THuntScript S;
  S.H->Parser->Drops.ItemsFileName = Dir / "Items.ini";
  test::WriteFile(Dir / "Items.ini", "[SellValue]\nbone fragment=-1\nWolf Pelt=-1\n");
  S.Hunt().SetAttackState(1);
  S.Run({
      {0, "The wolf drops a Wolf Pelt."},
      {2000, "The wolf drops a bone fragment."}, // worth less than nothing
      {3000, "The wolf drops a torn cloth."},
      {5000, "You get a torn cloth and put it in your backpack."},
  });
  EXPECT_THAT(S.Keys(), ElementsAre("0 [f7]", "200 g", "3000 [f7]", "3200 g"));
  ASSERT_TRUE(S.Hunt().PendingLoot);
  EXPECT_THAT(*S.Hunt().PendingLoot, ElementsAre("Wolf Pelt")); // still on the ground
  S.Run({
      {6000, "You get a Bronze Key and put it in your backpack."}, // not ours: try again
      {8000, "You get a Wolf Pelt and put it in your backpack."},
      {9000, "You get a Bronze Key and put it in your backpack."}, // list done with
  });
  EXPECT_THAT(S.Keys(), ElementsAre("6000 [f7]", "6200 g"));
  EXPECT_FALSE(S.Hunt().PendingLoot);
  // A pull forgets what was left on the ground.
  S.Run({{10000, "The wolf drops a Wolf Pelt."}, {12000, Examine}});
  EXPECT_FALSE(S.Hunt().PendingLoot);
}

TEST(HuntFight, DeathReleasesAndQuitsUnlessNoPull) {
  struct TCase {
    const char* Hunt;
    uint8_t StartState;
    std::vector<std::string> Keys, Log;
  } const Cases[] = {
      {"wolf",
       1,
       {"0 /face[cr]", "350 <shift>1", "450 </shift>", "700 [f6]", "5000 /release[cr]",
        "20000 /quit[cr]"},
       {"You're dead.  You happy now?  AttackState=5  NextStyle=2"}},
      // nopull joins the wolf's fight from idle without facing or paging.
      {"NoPull", 0, {"250 [f6]"}, {"You're dead.  You happy now?  AttackState=5  NextStyle=2"}},
      // Idle and not joining: the death is none of the assist's business.
      {"wolf", 0, {}, {}},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Hunt);
    THuntScript S;
    S.Profile().Hunt = C.Hunt;
    S.Profile().EnterCombat = "[f6]";
    S.Hunt().AttackState = C.StartState;
    S.Run({{0, Misses}, {5000, Died}});
    EXPECT_THAT(S.Keys(), ElementsAreArray(C.Keys));
    EXPECT_THAT(S.Logged(), ElementsAreArray(C.Log));
    EXPECT_EQ(S.Hunt().AttackState, 0);
    EXPECT_EQ(S.Hunt().NextStyle, 0);
  }
}

TEST(HuntFight, APullOutOfViewGoesBackToHunting) {
  THuntScript S;
  S.Hunt().SetAttackState(1);
  S.Hunt().TargetRollRange = 52;
  S.Run({{0, Examine}, {1000, Tick}, {1500, "Your target is not in view!"}});
  EXPECT_THAT(S.Keys(), ElementsAre("0 /face[cr]", "350 <shift>1", "850 </shift>", "850 pull"));
  EXPECT_EQ(S.Hunt().AttackState, 1);
  EXPECT_EQ(S.Hunt().TargetRollRange, 10);
  // Set directly, without a trace.
  EXPECT_EQ(S.Traces.back(), "Setting attack state to: 4");
  // Only a pull waiting for its target goes back.
  S.Hunt().TargetRollRange = 30;
  S.Run({{2000, "Your target is not in view!"}});
  EXPECT_EQ(S.Hunt().TargetRollRange, 30);
  EXPECT_EQ(S.Intervals, std::vector<int>{100});
}

TEST(HuntFight, TheTargetRollGrowsTo102AndPressesTheTargetKeyARandomNumberOfTimes) {
  THuntScript S;
  S.Profile().MaxRandomMobSelect = 3;
  S.Hunt().SetAttackState(1);
  S.Hunt().TargetRollRange = 2; // as after a fight
  for (int I = 0; I < 12; ++I)
    S.F.Random.Rolls.insert(S.F.Random.Rolls.end(), {0, 2}); // search; press three times
  std::vector<test::TStep> Ticks;
  for (uint32_t I = 0; I < 12; ++I)
    Ticks.push_back({I * 1000, Tick});
  S.Run({Ticks.front()});
  EXPECT_THAT(S.Keys(), ElementsAre("0 [f8]", "250 [f8]", "500 [f8]", "750 n"));
  S.Run({Ticks.begin() + 1, Ticks.end()});
  std::vector<int32_t> Rolls;
  for (size_t I = 0; I < S.F.Random.Ranges.size(); I += 2) {
    Rolls.push_back(S.F.Random.Ranges[I]);
    EXPECT_EQ(S.F.Random.Ranges[I + 1], 3);
  }
  EXPECT_THAT(Rolls, ElementsAre(2, 12, 22, 32, 42, 52, 62, 72, 82, 92, 102, 102));
  EXPECT_EQ(S.Hunt().TargetRollRange, 102);
}

// The time since the last buff is a signed difference: a buff more than
// about 24 days old counts as recent.
TEST(HuntFight, BuffsComeBeforeASearchOnceTheirTimeoutHasPassed) {
  struct TCase {
    uint32_t T0;
    int32_t LastBuffTick;
    std::vector<std::string> Keys;
  } const Cases[] = {
      {700'000, 0, {"0 <shift>2", "500 </shift>", "500 buff", "500 [f8]", "750 n"}},
      {500'000, 0, {"0 [f8]", "250 n"}},
      {0x90000000u, 0, {"0 [f8]", "250 n"}},
      {300'000, -400'000, {"0 <shift>2", "500 </shift>", "500 buff", "500 [f8]", "750 n"}},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.T0);
    THuntScript S(C.T0);
    S.Profile().Buff = "buff";
    S.Profile().BuffTimeout = 600;
    S.Profile().QuickbarPageBuff = 2;
    S.Hunt().SetAttackState(1);
    S.Hunt().LastBuffTick = C.LastBuffTick;
    S.Run({{0, Tick}});
    EXPECT_THAT(S.Keys(), ElementsAreArray(C.Keys));
  }
}

// No hunt, a target not hunted, or a window of the program in front: the
// fight goes by without a key (and without a state change or a pause
// unless the assist was on).
TEST(HuntFight, NothingIsTypedWithoutAHuntOrIntoTheProgramsOwnWindow) {
  struct TCase {
    const char* Hunt;
    bool KelvoInFront;
    uint32_t Took;
  } const Cases[] = {{"", false, 6000}, {"bear", false, 6000}, {"wolf", true, 21700}};
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Hunt);
    THuntScript S;
    S.Profile().Hunt = C.Hunt;
    S.View.OwnActive = C.KelvoInFront;
    S.Run({{0, Examine},
           {500, Tick},
           {1000, Misses},
           {1100, "The wolf attacks you and you block the blow!"},
           {1200, "You attack the wolf with your sword and hit for 20 damage!"},
           {1300, Tick},
           {5000, Kill},
           {5100, "The wolf drops a Wolf Pelt."},
           {6000, Died}});
    EXPECT_THAT(S.Keys(), IsEmpty());
    EXPECT_EQ(S.Hunt().AttackState, 0);
    EXPECT_EQ(S.Elapsed(), C.Took);
  }
}

// A direct damage is cast at the pull and again once its timeout has run.
TEST(HuntFight, DirectDamageWaitsForItsTimeout) {
  THuntScript S;
  S.Profile().DirectDamage = "dd";
  S.Profile().DirectDamageTimeout = 5;
  S.Profile().EnterCombat = "[f6]";
  S.Run({{0, Examine},
         {1000, Misses},
         {1100, Tick},
         {5800, Tick},
         {5900, Tick},
         {6000, "You enter combat mode and target [the wolf]"},
         {6100, Tick}});
  EXPECT_THAT(S.Keys(), ElementsAre("0 /face[cr]", "350 <shift>1", "850 </shift>", "850 pull",
                                    "850 dd", "1000 [f6]", "5900 dd"));
}

// An old log read whole: its "hunt" commands and drops change the state as
// when it is followed, without a pause or a key.
TEST(HuntFight, AWholeFileParseEndsQuicklyInTheStateFollowingReaches) {
  test::TTempDir Dir;
  const std::string Log = Dir / "chat.log";
  test::WriteFile(Log, "[12:00:00] @@You say, \"hunt\"\r\n"
                       "[12:00:01] The wolf attacks you and misses!\r\n"
                       "[12:00:02] The wolf drops a Wolf Pelt.\r\n"
                       "[12:00:03] You get 100 experience points.\r\n"
                       "[12:00:04] You have died.  Your spirit drifts away.\r\n"
                       "[12:00:05] @@You say, \"hunt\"\r\n"
                       "[12:00:06] The wolf drops a Bear Claw.\r\n"
                       "[12:00:07] The wolf attacks you and you block the blow!\r\n"
                       "[12:00:08] You stand up.\r\n");
  struct TResult {
    uint32_t Took;
    std::vector<std::string> Keys, Dead;
    uint8_t State, NextStyle;
    std::vector<std::string> Loot;
  };
  const auto Read = [&](bool Whole) {
    THuntScript S;
    S.Profile().Hunt.clear();
    S.H->Parser->Drops.ItemsFileName = Dir / "Items.ini";
    S.F.Random.Rolls = {1}; // no search on the tick
    if (Whole) {
      S.H->ParseEntireFile(Log);
    } else {
      S.H->FollowLog(Log);
      S.H->Parser->Reset();  // from the start, as the whole-file parse reads
      S.H->StaleSeconds = 0; // every line as if it had just been written
      S.H->CheckTimerTick();
    }
    TResult R{S.Elapsed(), S.Keys(), {}, S.Hunt().AttackState, S.Hunt().NextStyle, {}};
    for (const auto& L : S.Logged())
      if (L.starts_with("You're dead"))
        R.Dead.push_back(L);
    if (S.Hunt().PendingLoot)
      R.Loot = *S.Hunt().PendingLoot;
    return R;
  };
  const TResult Whole = Read(true), Followed = Read(false);
  EXPECT_EQ(Whole.Took, 0u);
  EXPECT_THAT(Whole.Keys, IsEmpty());
  // Followed, the pick-ups and the death pause as they type.
  EXPECT_EQ(Followed.Took, 16900u);
  EXPECT_THAT(Followed.Keys, ElementsAre("0 [f7]", "200 g", "950 /release[cr]", "15950 /quit[cr]",
                                         "15950 [f7]", "16150 g"));
  EXPECT_EQ(Whole.State, Followed.State);
  EXPECT_EQ(Whole.State, 1);
  EXPECT_EQ(Whole.NextStyle, Followed.NextStyle);
  EXPECT_EQ(Whole.Loot, Followed.Loot);
  EXPECT_THAT(Whole.Loot, ElementsAre("Wolf Pelt", "Bear Claw"));
  EXPECT_EQ(Whole.Dead, Followed.Dead);
  EXPECT_THAT(Whole.Dead, ElementsAre("You're dead.  You happy now?  AttackState=1  NextStyle=0"));
}

// The combat page's reset during a fight leaves no enemy to count.
TEST(HuntFight, AFightWhoseEnemyWasResetAwayCountsNoDamage) {
  THuntScript S;
  S.Run({{0, Examine}, {1000, Misses}, {2000, "The wolf hits your torso for 50 damage!"}});
  S.H->Parser->Enemies.Clear();
  S.Run({{5000, Kill}});
  EXPECT_THAT(S.Logged(), ElementsAre("Combat over, less than 0 damage in 4 secs",
                                      "Rest time adjusted to 10000 ticks"));
  EXPECT_EQ(S.Hunt().CombatDamage, 0);
  EXPECT_EQ(S.Hunt().AttackState, 7);
}

TEST(HuntFight, AHealInCombatLowersTheDamageCountedForTheFight) {
  THuntScript S;
  S.Run({{0, Examine},
         {1000, Misses},
         {1500, "You enter combat mode and target [the wolf]"},
         {2000, "The wolf hits your torso for 50 damage!"},
         {3000, "You are healed by Anna for 20 hit points."},
         {5000, Kill}});
  EXPECT_THAT(S.Logged(), Contains("Combat over, took 30 damage in 4 secs"));
}

} // namespace
} // namespace kelvo
