/*
 * Checks that commands the player says in the game's chat change the hunt settings and type the
 * right answer back as keys. Say feeds a command in as a logged speech line; the keys the script
 * recorded are then compared as readable text, and the changed fields through the one line that
 * State builds. The random-text test calls the command handler directly, and the whole-file test
 * goes through the file parser, where commands take effect but no keys come out. Keys pile up in a
 * script object, so a test that says several commands notes the key count in between.
 */
#include "automation/HuntScript.h"
#include "automation/TypedText.h"

#include "TestUtil.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <random>

namespace kelvo {
namespace {

using test::THuntScript;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The fields the commands change, in one line.
std::string State(THuntScript& S) {
  const THuntAssist& A = S.Hunt();
  // The order matters to the table below, which matches neighbouring fields such as "Hunt=wolf
  // State=2" as one piece of this line.
  return "Hunt=" + S.Profile().Hunt + " State=" + std::to_string(A.AttackState) +
         " Fudge=" + std::to_string(A.StyleTimingFudge) +
         " Min=" + std::to_string(A.MinStyleTimingFudge) +
         " Idx=" + std::to_string(S.H->Tradeskill.TradeSkillProgressionIdx) +
         " Max=" + std::to_string(S.Profile().MaxRandomMobSelect);
}

// Said in the game, as the chat log records it.
void Say(THuntScript& S, const std::string& Text) {
  S.Run({{S.Elapsed(), "@@You say, \"" + Text + "\""}});
}

TEST(ChatCommands, TheFirstMatchingCommandIsObeyedAndAnswered) {
  struct TCase {
    const char* Said;
    const char* Typed;
    const char* State; // after the command, from Hunt=wolf State=2 and the rest as set up
  };
  // A number must fill the whole rest of the text, or a fallback is set and answered: "1500abc"
  // gives 1000, not 1500, and 99999999999, which does not fit in 32 bits, gives 1. In key strings
  // + shifts the next key and ~ is Enter, so "a+b~" types a, B and [cr].
  const TCase Cases[] = {
      {"hunting wolf", "'Autohunt set to [wolf]", "Hunt=wolf State=2"},
      {"HUNTING *", "'Autohunt set to [*]", "Hunt=* State=2"},
      {"hunting ", "'Autohunt set to []", "Hunt= State=2"},
      {"hunting a (b)+c", "'Autohunt set to [a (b)+c]", "Hunt=a (b)+c State=2"},
      // The words without a value count only as whole words: the text ends
      // after them or goes on with neither a letter nor a digit.
      {"hunter", "", "Hunt=wolf State=2"},
      {"Hunter LFG", "", "Hunt=wolf State=2"},
      {"hunting", "", "Hunt=wolf State=2"},
      {"hunt", "", "Hunt=wolf State=1"},
      {"hunt now", "", "Hunt=wolf State=1"},
      {"hunt!", "", "Hunt=wolf State=1"},
      {"hunt2", "", "Hunt=wolf State=2"},
      {"hunt\xE9", "", "Hunt=wolf State=2"},
      {"xp", "'Experience earned: 1,234,567", "Hunt=wolf State=2"},
      {"xp?", "'Experience earned: 1,234,567", "Hunt=wolf State=2"},
      {"XP please", "'Experience earned: 1,234,567", "Hunt=wolf State=2"},
      {"xpath", "", "Hunt=wolf State=2"},
      {"reset attackstate", "", "Hunt=wolf State=0"},
      {"reset attackstate.", "", "Hunt=wolf State=0"},
      {"reset attackstates", "", "Hunt=wolf State=2"},
      {"reset", "", "Hunt=wolf State=2"},
      {"attackstate?", "'Attackstate 2 style 4", "Hunt=wolf State=2"},
      {"attackstates", "", "Hunt=wolf State=2"},
      {"killcount", "", "Hunt=wolf State=2"}, // no current enemy
      {"styletimingfudge 1500", "'StyleTimingFudge set to [1500]", "Fudge=1500 Min=900"},
      {"styletimingfudge 1500abc", "'StyleTimingFudge set to [1000]", "Fudge=1000 Min=900"},
      {"styletimingfudge abc", "'StyleTimingFudge set to [1000]", "Fudge=1000 Min=900"},
      {"styletimingfudge", "", "Fudge=1000 Min=900"},
      {"MinStyleTimingFudge -20", "'MinStyleTimingFudge set to [-20]", "Fudge=1000 Min=-20"},
      {"tradeskillprogressionidx 3", "'TradeSkillProgressionIdx set to [3]", "Idx=3"},
      {"tradeskillprogressionidx 99999999999", "'TradeSkillProgressionIdx set to [1]", "Idx=1"},
      {"maxrandommobselect 4", "'MaxRandomMobSelect set to [4]", "Max=4"},
      {"Sendkeys [f6]", "[f6]", "Hunt=wolf State=2"},
      {"ssendkeys a+b~", "aB[cr]", "Hunt=wolf State=2"},
      {"sendkeys 5", "{5}", "Hunt=wolf State=2"},
      {"sendkeys", "", "Hunt=wolf State=2"},
      {"hello there", "", "Hunt=wolf State=2"},
  };
  // A new script for each row keeps one command's changes out of the next.
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Said);
    THuntScript S;
    S.Hunt().AttackState = 2;
    S.Hunt().NextStyle = 4;
    // Differs from the other fudge, which stays at 1000, so a command that set the wrong one of
    // the two would show.
    S.Hunt().MinStyleTimingFudge = 900;
    S.H->Tradeskill.TradeSkillProgressionIdx = 1;
    S.Profile().MaxRandomMobSelect = 1;
    S.H->Parser->Experience = 1234567;
    Say(S, C.Said);
    EXPECT_EQ(test::TypedText(S.F.Keys), C.Typed);
    // Only the fields a row names are compared, as a substring of the whole line.
    EXPECT_THAT(State(S), ::testing::HasSubstr(C.State));
  }
}

TEST(ChatCommands, KillcountNamesTheCurrentEnemyLiterally) {
  THuntScript S;
  TAttackStats* E = S.H->Parser->Enemies.SelectEnemy("Sir ~Bob^ (the 100%)");
  E->Kills = 3;
  // Logged returns what was logged since its last call, so this drops earlier lines before the
  // check for none.
  S.Logged();
  Say(S, "killcount");
  EXPECT_EQ(test::TypedText(S.F.Keys), "'Sir ~Bob^ (the 100%) killed 3 times");
  EXPECT_THAT(S.Logged(), IsEmpty());
  const size_t Said = S.F.Keys.size();
  Say(S, "killcounter");
  EXPECT_EQ(S.F.Keys.size(), Said) << "not the whole word";

  // A letter the layout has no key for is left out, said once in the log.
  const size_t Before = S.F.Keys.size();
  // The name's two \xE9 bytes are the letters without a key: five characters shrink to "Grtl", and
  // one log line lists both.
  S.H->Parser->Enemies.SelectEnemy("Gr\xE9t\xE9l")->Kills = 1;
  Say(S, "killcount");
  EXPECT_EQ(test::TypedText(S.F.Keys, Before), "'Grtl killed 1 times");
  EXPECT_THAT(S.Logged(),
              ElementsAre("Left out of the typed text (no key on the keyboard layout): \xE9\xE9"));
}

// Whatever the interpolated text holds, the game receives its characters.
TEST(ChatCommands, InterpolatedTextTypesLiterally) {
  // The fixed seed gives the same texts on each run, so a failing round can be repeated.
  std::mt19937 Rng(20261213);
  const std::string Alphabet = "+^%~()[]{}ab Z9'\"!@#$&*-_=|\\;:,.<>/?`";
  // Both bounds are inclusive, hence the minus one; a length of 0 also tries the empty text.
  std::uniform_int_distribution<size_t> Pick(0, Alphabet.size() - 1), Length(0, 12);
  for (int Round = 0; Round < 300; ++Round) {
    std::string Text;
    for (size_t N = Length(Rng); N > 0; --N)
      Text += Alphabet[Pick(Rng)];
    SCOPED_TRACE(Text);
    THuntScript S;
    // Goes past the log line, whose own quotes would otherwise mix with the quotes in the random
    // text.
    S.H->ChatCommands.DoChatCommand("hunting " + Text);
    ASSERT_EQ(S.Profile().Hunt, Text);
    ASSERT_EQ(test::TypedText(S.F.Keys), "'Autohunt set to [" + Text + "]");
  }
}

// The four commands cover a text setting, a number, raw keys and a state change; the first two
// would be answered with typed text if they were said live.
TEST(ChatCommands, AWholeFileParseObeysButTypesNothing) {
  test::TTempDir Dir;
  const std::string Log = Dir / "chat.log";
  test::WriteFile(Log, "[12:00:00] @@You say, \"hunting bear\"\r\n"
                       "[12:00:01] @@You say, \"styletimingfudge 1200\"\r\n"
                       "[12:00:02] @@You say, \"sendkeys [f6]\"\r\n"
                       "[12:00:03] @@You say, \"hunt\"\r\n");
  THuntScript S;
  S.H->ParseEntireFile(Log);
  EXPECT_EQ(S.Profile().Hunt, "bear");
  EXPECT_EQ(S.Hunt().StyleTimingFudge, 1200);
  // The parse's end leaves the state the last command set.
  EXPECT_EQ(S.Hunt().AttackState, 1);
  EXPECT_EQ(test::TypedText(S.F.Keys), "");
}

TEST(ChatCommands, ABadKeyStringStopsWithTheKeyLanguagesError) {
  THuntScript S;
  // The inner catch checks the message and throws again, because EXPECT_THROW checks only the
  // type.
  EXPECT_THROW(
      {
        try {
          Say(S, "sendkeys a[f6");
        } catch (const std::exception& E) {
          EXPECT_THAT(E.what(), ::testing::HasSubstr("No closing brace"));
          throw;
        }
      },
      std::exception);
  // Keys ahead of the faulty brace have already gone out when the error is thrown.
  EXPECT_EQ(test::TypedText(S.F.Keys), "a");
}

TEST(ChatCommands, MyPlanIsLoadsTheProfileAndDescribesIt) {
  test::TTempDir Dir;
  THuntScript S;
  S.H->SettingsFile = Dir / "kelvo.ini";
  // The Wolves section has no MaxRandomMobSelect, so the 2 expected below can only come from
  // Hunt_Default.
  test::WriteFile(S.H->SettingsFile, "[Hunt_Default]\r\nMaxRandomMobSelect=2\r\n"
                                     "[Hunt_Wolves]\r\nHunt=wolf\r\nPull=[f2]\r\n");
  // Emptied first, so that "wolf" has to come from the file.
  S.Profile().Hunt.clear();
  S.Logged();
  Say(S, "my plan is Wolves");
  EXPECT_EQ(S.Profile().ProfileName, "Wolves");
  EXPECT_EQ(S.Profile().Hunt, "wolf");
  EXPECT_EQ(S.Profile().MaxRandomMobSelect, 2);
  EXPECT_EQ(test::TypedText(S.F.Keys), "'StyleProfile set to [Wolves]");
  EXPECT_THAT(S.Logged(), ElementsAre(S.Profile().Describe()));

  // A name without a section loads the defaults and is answered literally.
  const size_t Before = S.F.Keys.size();
  // The command words match in any case, while the name keeps its own spelling. Sent as a key
  // string, its + would shift the b instead of being typed.
  Say(S, "MY PLAN IS (a)+b");
  EXPECT_EQ(S.Profile().ProfileName, "(a)+b");
  EXPECT_EQ(S.Profile().Hunt, "");
  EXPECT_EQ(test::TypedText(S.F.Keys, Before), "'StyleProfile set to [(a)+b]");
  EXPECT_THAT(S.Logged(), ElementsAre(::testing::StartsWith("Style Profile: (a)+b\r\n")));
}

} // namespace
} // namespace kelvo
