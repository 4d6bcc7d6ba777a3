/*
 * Plays timed game messages and ticks through a hunt script and checks which style keys are typed,
 * when, and where the style chain stands afterwards. Blocks, parries, hits and the game's verdicts
 * move NextStyle, and a tick types the pending style if the timing allows. An even NextStyle is a
 * style still to be typed; typing it adds one, and the odd value waits for the game's word.
 * UseChains supplies the styles and Engage brings the fight to a known start, so later steps must
 * carry times after Engage's 1000.
 */
#include "automation/HuntScript.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace kelvo {
namespace {

using test::THuntScript;
using test::Tick;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::Not;

// Block, Parry and Hit are the wolf's attacks on the player, while Swing is the player's own
// attack. The direction matters: an incoming hit can spoil a pending block style, and an outgoing
// swing ends the wait for a verdict.
const std::string Block = "The wolf attacks you and you block the blow!";
const std::string Parry = "The wolf attacks you and you parry the blow!";
const std::string Hit = "The wolf hits your torso for 5 damage!";
const std::string Swing = "You attack the wolf with your sword and hit for 20 damage!";
const std::string Performed = "You perform your Bash perfectly!";

// Each slot gets its own key text, so the key log alone tells which chain and which step was
// typed. Block and parry have two styles each, enough to show a chain advancing and then ending.
void UseChains(THuntScript& S) {
  TStyleControlInfo& P = S.Profile();
  P.StyleDefault1 = "sa";
  P.StyleBlock1 = "ba";
  P.StyleBlock2 = "bb";
  P.StyleParry1 = "pa";
  P.StyleParry2 = "pb";
}

// In combat with the wolf, no swing interval known yet (styles go out on
// the next tick), the normal chain's first style pending.
void Engage(THuntScript& S) {
  UseChains(S);
  S.Hunt().SetAttackState(1);
  S.Run({{0, "The wolf attacks you and misses!"},
         {1000, "You enter combat mode and target [the wolf]"}});
  // ASSERT_EQ leaves by a plain return, so this helper has to return void.
  ASSERT_EQ(S.Hunt().AttackState, 6);
  ASSERT_EQ(S.Hunt().NextStyle, 2);
  // Keys hands over what was typed since the last call; calling it here drops the opening keys
  // from what the tests compare.
  S.Keys();
}

TEST(StyleChains, BlocksParriesAndTheGamesVerdictsSteerTheNextStyle) {
  struct TCase {
    const char* Name;
    std::vector<test::TStep> Script;
    std::vector<std::string> Keys;
    // Where the chain stands after the last step. The block chain runs 8 (ba pending), 9 (ba
    // typed), then bb, and success at 11 leads back to 2, the normal chain's first style.
    uint8_t NextStyle;
  } const Cases[] = {
      {"block chain",
       {{2000, Block}, {2100, Tick}, {3000, Performed}, {3100, Tick}, {4000, Performed}},
       {"2100 ba", "3100 bb"},
       2},
      {"parry chain",
       {{2000, Parry}, {2100, Tick}, {3000, Performed}, {3100, Tick}, {4000, Performed}},
       {"2100 pa", "3100 pb"},
       2},
      {"a block re-aims a pending parry",
       {{2000, Parry}, {2500, Block}, {2600, Tick}},
       {"2600 ba"},
       9},
      {"a parry leaves a block style out alone",
       {{2000, Block}, {2100, Tick}, {2500, Parry}, {2600, Tick}},
       {"2100 ba"},
       9},
      {"a hit ruins a pending block style",
       {{2000, Block}, {2050, Hit}, {2100, Tick}},
       {"2100 sa"},
       3},
      {"a swing before the style's verdict, after a block: the block chain",
       {{2100, Tick}, {2500, Block}, {3000, Swing}, {3100, Tick}},
       {"2100 sa", "3100 ba"},
       9},
      {"not in combat mode: typed again",
       {{2100, Tick},
        {2200, "You must be in combat mode to select your next attack style!"},
        {2300, Tick}},
       {"2100 sa", "2300 sa"},
       3},
      {"a failed style starts over",
       {{2100, Tick}, {2500, "You fail to execute your Bash!"}},
       {"2100 sa"},
       2},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    THuntScript S;
    Engage(S);
    S.Run(C.Script);
    EXPECT_THAT(S.Keys(), ElementsAreArray(C.Keys));
    EXPECT_EQ(S.Hunt().NextStyle, C.NextStyle);
  }
}

TEST(StyleChains, TheTraceNamesEachTurnOfTheChain) {
  THuntScript S;
  Engage(S);
  // Engage has already left traces, and they stay in the list, so the comparison starts behind
  // them.
  const size_t From = S.Traces.size();
  S.Run({{2000, Block}, {2050, Hit}, {2100, Tick}, {2500, Block}, {3000, Swing}, {3100, Tick}});
  // A block is traced as "Block" and then "In Attack". The first one moves the pending 2 to 8; the
  // second finds 3, a style already typed, and changes nothing until the swing sets 3 back to 2
  // and the tick picks the block style instead.
  EXPECT_THAT(std::vector<std::string>(S.Traces.begin() + From, S.Traces.end()),
              ElementsAre("Block", "Setting next attack style from 2 to 8", "In Attack",
                          "Dammit that in attack ruined our style we were going to choose",
                          "Setting next attack style from 8 to 2", "In Attack", "SendKeys: sa",
                          "style 2 now prepared (3)", "Block", "In Attack", "Out attack",
                          "Setting next attack style from 3 to 2",
                          "DoPrepareStyle: Overriding due to in attack", "SendKeys: ba",
                          "style 8 now prepared (9)"));
}

// "EBPassist": a block starts the fight from idle; a finished chain is not
// followed by the normal one.
TEST(StyleChains, EBPassistChainsStopAtSlotZero) {
  THuntScript S;
  UseChains(S);
  // The odd spelling shows that the hunt name is matched without regard to case.
  S.Profile().Hunt = "ebpASSIST";
  S.Run({{0, Block},
         {1000, Tick},
         {1500, "You enter combat mode and target [the wolf]"},
         {2000, Performed},
         {2100, Tick},
         {3000, Performed},
         {3100, Tick},
         {3200, "The wolf attacks you and misses!"},
         {3300, Tick}});
  EXPECT_THAT(S.Keys(),
              ElementsAre("0 /face[cr]", "350 <shift>1", "450 </shift>", "1000 ba", "2100 bb"));
  // Slot 0 means nothing is pending, which is why the ticks at 3100 and 3300 type nothing, even
  // after another attack by the wolf.
  EXPECT_EQ(S.Hunt().NextStyle, 0);
  EXPECT_THAT(S.Traces, Contains("Style success. going from style 11 to 0"));
  // A parry starts a chain again.
  S.Run({{4000, Parry}, {4100, Tick}});
  EXPECT_THAT(S.Keys(), ElementsAre("4100 pa"));
}

// The next swing is expected at 10 000 ms; the style goes out within the
// allowance before it, never at or after it.
TEST(StyleChains, AStyleIsTypedOnlyWithinTheAllowanceBeforeTheSwing) {
  struct TCase {
    uint32_t T0, TickAt;
    bool Typed;
  } const Cases[] = {
      {1'000'000, 8950, false},
      {1'000'000, 9500, true},
      {1'000'000, 10000, false},
      // The swing falls past the wrap of the tick count: the unsigned window
      // then has no room, and the style waits for the next swing.
      {0xFFFFFFFFu - 9300, 9500, false},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.TickAt);
    THuntScript S(C.T0);
    Engage(S);
    S.Run({{4000, Swing}});
    // Two swings are needed before an interval is known: 7000 - 4000 gives 3000, and the next
    // swing is expected at 7000 + 3000.
    S.Run({{7000, Swing}}); // stamped 3 s later: the interval is 3000 ms
    ASSERT_EQ(S.H->Parser->Enemies.OutIntervalAvg, 3000);
    // The sum wraps in 32 bits just as the tick count does: in the last case it comes to 699, and
    // the tick at 9500 reads 199.
    ASSERT_EQ(S.Hunt().NextOutAttackTick(), C.T0 + 10000);
    S.Run({{C.TickAt, Tick}});
    EXPECT_EQ(S.Keys().size(), C.Typed ? 1u : 0u);
  }
}

TEST(StyleChains, TimingSamplesSetTheAllowanceNoLowerThanItsFloor) {
  for (const auto& [Min, Fudge] : {std::pair{1000, 1000}, {500, 800}}) {
    THuntScript S;
    Engage(S);
    // Set after Engage and before the first sample. The samples centre on 800, so a floor of 1000
    // wins over them, while a floor of 500 lets 800 through.
    S.Hunt().MinStyleTimingFudge = Min;
    // Each typed style, then the game's word on it 500, 600 and 700 ms later:
    // with two 100 ms ticks added, samples of 700, 800 and 900.
    S.Run({{2100, Tick},
           {2600, "You prepare to perform a Bash!"},
           {2700, "You must be in combat mode to select your next attack style!"},
           {2800, Tick},
           {3400, "You must perform the Bash first!"},
           {3500, "You must be in combat mode to select your next attack style!"},
           {3600, Tick},
           {4300, "You are too fatigued to perform the Bash!"}});
    EXPECT_THAT(S.Hunt().StyleTimingSamples, ElementsAre(700, 800, 900));
    EXPECT_EQ(S.Hunt().StyleTimingFudge, Fudge);
  }
}

TEST(StyleChains, NothingOfTheVerdictCountsBeforeCombatIsConfirmed) {
  THuntScript S;
  UseChains(S);
  // With a second normal style present, a success wrongly counted would have a next style to move
  // on to.
  S.Profile().StyleDefault2 = "sb";
  S.Hunt().SetAttackState(1);
  S.Run({{0, "The wolf attacks you and misses!"},
         {100, Tick},
         {500, Performed},
         {600, "You fail to execute your Bash!"}});
  EXPECT_EQ(S.Hunt().AttackState, 5);
  // The tick at 100 typed the first style, giving 3. Neither the success nor the failure moved it;
  // a failure that counted would have set it back to 2.
  EXPECT_EQ(S.Hunt().NextStyle, 3);
  // The match is case-sensitive, so the lower-case "style 2 now prepared" line does not trip it,
  // while "Style success" would.
  EXPECT_THAT(S.Traces, Not(Contains(::testing::StartsWith("Style"))));
}

} // namespace
} // namespace kelvo
