// The parser's entry point: header lines, the log clock, the order of the
// message tests, Reset and the small queries.
#include "chatparse/ParserRecorder.h"
#include "common/DateTime.h"
#include "common/KelvoError.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>

using namespace kelvo;
using namespace kelvo::test;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// An empty line has to be dealt with before the timestamp is read. A non-empty line without a
// stamp counts as midnight and can push the date on a day, so reading the stamp here would move
// the clock from 10:00:00. The parser stores the text in Line and goes no further.
TEST(ChatParse, EmptyLineOnlyStoresLine) {
  TParserFixture F;
  F.Parse({"[10:00:00] abc"});
  const double Clock = F.Parser.LogDateTime();
  EXPECT_THAT(F.Parse({""}), IsEmpty());
  EXPECT_EQ(F.Parser.Line, "");
  EXPECT_EQ(F.Parser.LogDateTime(), Clock);
}

// Header lines carry no bracketed stamp, so date and time both come from the text after the colon.
// The closing line sets the clock just as the opening one does, besides clearing LogOpen.
TEST(ChatParse, HeaderLinesSetClockAndLogOpen) {
  TParserFixture F;
  EXPECT_THAT(F.Parse({"*** Chat Log Opened: Sat Jan 01 12:34:56 2005"}),
              ElementsAre("OnLogOpened"));
  EXPECT_TRUE(F.Parser.LogOpen);
  EXPECT_EQ(FormatIsoDateTime(F.Parser.LogDateTime()), "2005-01-01 12:34:56");

  EXPECT_THAT(F.Parse({"*** Chat Log Closed: Sun Feb 27 08:00:01 2005"}),
              ElementsAre("OnLogClosed"));
  EXPECT_FALSE(F.Parser.LogOpen);
  EXPECT_EQ(FormatIsoDateTime(F.Parser.LogDateTime()), "2005-02-27 08:00:01");
}

// The fields of a header fall back separately. "Foo" turns the month into 12, while day, time and
// year are still read from the line. A "***" line with no date at all puts the clock at 1899-12-31
// midnight, and as it does not announce an opened log, LogOpen ends up false.
TEST(ChatParse, HeaderWithUnknownMonthOrNoDateUsesDefaults) {
  TParserFixture F;
  F.Parse({"*** Chat Log Opened: Sat Foo 01 12:34:56 2005"});
  EXPECT_EQ(FormatIsoDateTime(F.Parser.LogDateTime()), "2005-12-01 12:34:56");
  F.Parse({"*** x"});
  EXPECT_EQ(FormatIsoDateTime(F.Parser.LogDateTime()), "1899-12-31 00:00:00");
  EXPECT_FALSE(F.Parser.LogOpen);
}

// February 30 passes as numbers and is refused by the date encoding. Line is stored before the
// header is interpreted, so it already holds the failing text, while LogOpen is still true from
// the first header.
TEST(ChatParse, HeaderWithImpossibleDateFailsAfterNothingChanged) {
  TParserFixture F;
  F.Parse({"*** Chat Log Opened: Sat Jan 01 12:34:56 2005"});
  EXPECT_THROW(
      {
        try {
          F.Parser.ParseLine("*** Chat Log Opened: Tue Feb 30 12:34:56 2005");
        } catch (const KelvoError& E) {
          EXPECT_STREQ(E.what(), "Invalid argument to date encode");
          // EXPECT_THROW looks at the type alone, so the text is compared in here and the
          // exception passed on. Without the rethrow the outer check would report that nothing was
          // thrown.
          throw;
        }
      },
      KelvoError);
  EXPECT_EQ(F.Parser.Line, "*** Chat Log Opened: Tue Feb 30 12:34:56 2005");
  EXPECT_TRUE(F.Parser.LogOpen);
}

// Date and time are stored one after the other. 2005-01-01 is valid and is assigned before hour 25
// is refused, so a caller that catches the error finds the new date already in LogDate.
TEST(ChatParse, HeaderWithImpossibleTimeFailsAfterTheDateWasSet) {
  TParserFixture F;
  EXPECT_THROW(F.Parser.ParseLine("*** Chat Log Opened: Sat Jan 01 25:34:56 2005"), KelvoError);
  EXPECT_EQ(F.Parser.LogDate, EncodeDate(2005, 1, 1));
}

// A stamp earlier than the one before it means midnight has passed: 23:59:58 followed by 00:00:03
// adds one to LogDate. The comparison is strict, so two lines stamped 10:00:00 stay on the same
// day.
TEST(ChatParse, ClockRollsOverToTheNextDay) {
  TParserFixture F;
  F.Parse({"*** Chat Log Opened: Sat Jan 01 23:59:00 2005", "[23:59:58] a"});
  const double Day = F.Parser.LogDate;
  F.Parse({"[00:00:03] b"});
  EXPECT_EQ(F.Parser.LogDate, Day + 1);
  EXPECT_EQ(FormatIsoDateTime(F.Parser.LogDateTime()), "2005-01-02 00:00:03");
  F.Parse({"[10:00:00] c", "[10:00:00] d"});
  EXPECT_EQ(F.Parser.LogDate, Day + 1);
}

// Every second of a day, each stamp twice and out of order, against
// EncodeTime: the clock's shortcuts must give exactly its value.
TEST(ChatParse, ClockMatchesEncodeTimeForEverySecond) {
  TParserFixture F;
  char Line[32];
  int Wrong = 0;
  for (int S = 0; S < 86400; ++S) {
    // 7919 shares no factor with 86400, so the products hit each second once. They also jump
    // about: S = 1 gives 02:11:59, and S = 11 gives 87109 - 86400 = 709, which is 00:11:49. Values
    // remembered from the previous stamp are therefore seldom right for the next one.
    const int Secs = (S * 7919) % 86400; // a permutation of the day's seconds
    std::snprintf(Line, sizeof Line, "[%02d:%02d:%02d] x", Secs / 3600, Secs / 60 % 60, Secs % 60);
    for (int Twice = 0; Twice < 2; ++Twice) {
      F.Parser.ParseLine(Line);
      // The doubles are compared for exact equality, since a shortcut that is off by a rounding
      // step would already break equal-stamp comparisons. Mismatches are added up so that a broken
      // clock gives one failure with a count, not up to 172800 messages.
      Wrong += F.Parser.LogTime != EncodeTime(Secs / 3600, Secs / 60 % 60, Secs % 60, 0);
    }
  }
  EXPECT_EQ(Wrong, 0);
}

// Fields that are not two plain digits are read as integer text, each on
// its own; the separators are never looked at.
TEST(ChatParse, OddTimestampFieldsAreReadOneByOne) {
  // Hour, minute and second sit at fixed offsets 1, 4 and 7, two characters each. "[9:05:07]" thus
  // yields "9:", "5:" and "7]", none of them a number, so all three become 0. Integer text allows
  // a leading blank, a plus sign and "$" for hexadecimal, which makes "$A" ten. On a line that is
  // cut short, a missing field counts as 0 and a single digit still counts.
  struct {
    const char* Line;
    int Hour, Min, Sec;
  } Cases[] = {
      {"[ 9:05:07] x", 9, 5, 7},    {"[09: 5: 7] x", 9, 5, 7}, {"[$A:00:00] x", 10, 0, 0},
      {"[12-34-56] x", 12, 34, 56}, {"[9:05:07] x", 0, 0, 0},  {"[12:34:5", 12, 34, 5},
      {"[12:34", 12, 34, 0},        {"[+1:+2:+3] x", 1, 2, 3}, {"[1a:00:00] x", 0, 0, 0},
  };
  for (const auto& C : Cases) {
    TParserFixture F;
    F.Parser.ParseLine(C.Line);
    EXPECT_EQ(F.Parser.LogTime, EncodeTime(C.Hour, C.Min, C.Sec, 0)) << C.Line;
  }
}

// The text at the three field positions is "o ", "ta" and "p ", which reads as 00:00:00. That is
// earlier than 12:00:00, so the midnight rule applies and LogDate goes from 0 to 1.
TEST(ChatParse, LineWithoutTimestampSetsMidnightAndAdvancesTheDay) {
  TParserFixture F;
  F.Parse({"[12:00:00] a", "no stamp here"});
  EXPECT_EQ(F.Parser.LogDate, 1);
  EXPECT_EQ(F.Parser.LogTime, 0);
}

// Text that is no number becomes 0, but a number out of range is an error, and "-1" is such a
// number. The time is encoded before the clock is assigned, so the noon stamp survives the
// failure, although Line already holds the new text.
TEST(ChatParse, ImpossibleTimestampFailsAndLeavesTheClock) {
  const char* Bad[] = {"[25:00:00] x", "[12:60:00] x", "[12:00:60] x", "[-1:00:00] x"};
  for (const char* Line : Bad) {
    TParserFixture F;
    F.Parse({"[12:00:00] a"});
    const double Before = F.Parser.LogDateTime();
    try {
      F.Parser.ParseLine(Line);
      ADD_FAILURE() << Line << " did not fail";
    } catch (const KelvoError& E) {
      EXPECT_STREQ(E.what(), "Invalid argument to time encode") << Line;
    }
    EXPECT_EQ(F.Parser.LogDateTime(), Before) << Line;
    EXPECT_EQ(F.Parser.Line, Line);
  }
}

// Each line must reach the row that the order of the tests gives it, even
// when a later test would match too.
TEST(ChatParse, DispatchOrderDecides) {
  struct {
    const char* Line;
    std::vector<std::string> Events;
  } Cases[] = {
      // A "You attack" line ending like an outgoing miss is a miss.
      {"[12:00:00] You attack the orc with your sword and the orc evades your attack!",
       {"OnStyleFailed", "OnOutgoingAttack"}},
      // Consumed lines raise nothing.
      {"[12:00:00] You target the goblin.", {}},
      {"[12:00:00] @@You send, \"the goblin drops a Sword.\"", {}},
      {"[12:00:00] @@[Guild] Bob: the orc drops a Sword.", {}},
      {"[12:00:00] You hit for 5 extra damage!", {}},
      {"[12:00:00] You cast a Fire Bolt and the goblin hits your head for 3 damage!", {}},
      // A say line quoting " drops " stays a say line.
      {"[12:00:00] @@You say, \"the goblin drops a Sword.\"", {"OnSay"}},
      // "You get" beats " drops ".
      {"[12:00:00] You get a Sword the goblin drops and put it in your backpack.", {"OnPickUp"}},
      // " gives you " beats " hits your ".
      {"[12:00:00] Bob hits your friend and gives you a hug.", {}},
      // Too short for any prefix: only the clock moves.
      {"[12:00:00] abc", {}},
      {"[12:00:00] You stand up.", {"OnStandUp"}},
      {"[12:00:00] You have died. You are dead.", {"OnDeath"}},
      {"[12:00:00] Your target is not in view!", {"OnTargetNotInView"}},
      {"[12:00:00] You must be in combat mode to select your next attack style!",
       {"OnNotInCombatMode"}},
      {"[12:00:00]  Hit ESCAPE to exit.", {"OnEscapeToExit"}},
      {"[12:00:00] You fail to make the Bronze Sword.", {"OnCraftFailed"}},
      {"[12:00:00] You must talk to your Order Trainer to raise your skill.", {"OnTrainerNeeded"}},
      {"[12:00:00] You must perform the Backstab style first!", {"OnMustPerform"}},
      {"[12:00:00] You wield the longsword.", {"OnWield"}},
  };
  for (const auto& C : Cases) {
    // A new parser for each row keeps an enemy, style or clock left by one line from changing what
    // the next line raises.
    TParserFixture F;
    EXPECT_EQ(F.Parse({C.Line}), C.Events) << C.Line;
  }
}

TEST(ChatParse, ResetClearsPerLogStateOnly) {
  TParserFixture F;
  // The log touches zone, clock, experience, enemies, drops, crafting, points, task and speech, so
  // that the checks below can tell what Reset clears from what it keeps.
  F.Parse({"*** Chat Log Opened: Sat Jan 01 12:00:00 2005",
           "[12:00:00] (Region) You have entered Camelot Hills.",
           "[12:00:01]  In Camelot Hills: loc=812,617,237 dir=253",
           "[12:00:02] You examine the goblin.  It is aggressive towards you.",
           "[12:00:03] You attack the goblin with your sword and hit for 40 damage!",
           "[12:00:04] You get 100 experience points.", "[12:00:04] You get 12 realm points!",
           "[12:00:04] You get 3 bounty points!", "[12:00:05] The goblin drops a Rusty Sword.",
           "[12:00:06] @@You say, \"hi\"",
           "[12:00:07] You have been asked to make a Bronze Sword for Lady Ann.",
           "[12:00:08] You successfully make a Bronze Sword!  (95)"});
  F.Parser.Reset();
  const TDAOCChatParser& P = F.Parser;
  EXPECT_FALSE(P.ZoneKnown);
  EXPECT_EQ(P.Zone, "");
  EXPECT_EQ(P.LogDateTime(), 0);
  EXPECT_EQ(P.Experience, 0);
  EXPECT_EQ(P.LastOutAttackTime, 0);
  EXPECT_EQ(P.LastOutAttackTick, 0u);
  EXPECT_EQ(P.Enemies.Count(), 0);
  // Current here and Last below point at records of lists that have just been emptied, so they
  // must become null and not stay on old records.
  EXPECT_EQ(P.Enemies.Current, nullptr);
  EXPECT_EQ(P.Drops.Count(), 0);
  EXPECT_EQ(P.Drops.Last, nullptr);
  EXPECT_EQ(P.CraftQualityCount(95), 0);
  EXPECT_EQ(P.CraftQualityCount(101), 0);
  // Kept:
  EXPECT_EQ(P.LocEast, 812);
  EXPECT_EQ(P.LocSouth, 617);
  EXPECT_EQ(P.Target, "goblin");
  EXPECT_EQ(P.TaskNPC, "Lady Ann");
  EXPECT_EQ(P.TaskItem, "Bronze Sword");
  EXPECT_EQ(P.RealmPoints, 12);
  EXPECT_EQ(P.BountyPoints, 3);
  EXPECT_EQ(P.SaidText, "hi");
  EXPECT_TRUE(P.LogOpen);
  // The craft history is held apart from the counts per quality: CraftQualityCount(95) is 0 by
  // now, yet the one craft still counts here.
  EXPECT_EQ(P.CraftCountSince(96), 1);
}

TEST(ChatParse, Queries) {
  TParserFixture F;
  F.Parser.Zone = "Camelot Hills";
  EXPECT_EQ(F.Parser.ZoneKey(), "Camelot_Hills");
  F.Parse({"[12:00:00] You successfully make a Bronze Sword!  (99)",
           "[12:00:01] You successfully make a Bronze Sword!  (99)"});
  EXPECT_EQ(F.Parser.CraftQualityCount(99), 2);
  // 101 is not a quality but asks for the total, here the two items of quality 99. A value below
  // the tracked range, such as 93, gives 0 from both queries.
  EXPECT_EQ(F.Parser.CraftQualityCount(101), 2);
  EXPECT_EQ(F.Parser.CraftQualityCount(93), 0);
  // No item of quality 100 was made, so the count since the last one covers both crafts.
  // ClearCraftQuality leaves this count alone, as the last check shows.
  EXPECT_EQ(F.Parser.CraftCountSince(100), 2);
  EXPECT_EQ(F.Parser.CraftCountSince(93), 0);
  F.Parser.ClearCraftQuality();
  EXPECT_EQ(F.Parser.CraftQualityCount(101), 0);
  EXPECT_EQ(F.Parser.CraftCountSince(100), 2);
}
