#include "automation/CatchUp.h"

#include "TestUtil.h"
#include "automation/HuntScript.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace kelvo {
namespace {

using test::AppendFile;
using test::THuntScript;
using test::TTempDir;
using test::WriteFile;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::StartsWith;

constexpr int32_t At(int H, int M, int S) {
  return H * 3600 + M * 60 + S;
}

TEST(CatchUp, StampsAndTheNewestCompleteLine) {
  EXPECT_EQ(StampSeconds("[14:03:07] You sit down."), At(14, 3, 7));
  for (const char* Bad : {"", "*** Chat Log Opened: Sun Dec 13 14:03:07 2026", "[24:00:00] x",
                          "[12:60:00] x", "[1a:00:00] x", "[12:00:00 x", "12:00:00] x"})
    EXPECT_FALSE(StampSeconds(Bad).has_value()) << Bad;

  const struct {
    const char* Tail;
    bool WholeFirstLine;
    std::optional<int32_t> Newest;
  } Cases[] = {
      {"[12:00:00] a\r\n[12:00:09] b\r\n", true, At(12, 0, 9)},
      // An unfinished last line is not a line yet.
      {"[12:00:00] a\r\n[12:00:09] b\r\n[12:00:11] unfinish", true, At(12, 0, 9)},
      // Lines without a stamp are passed over.
      {"[12:00:00] a\r\n*** Chat Log Closed: Sun Dec 13 12:00:05 2026\r\n\r\n", true, At(12, 0, 0)},
      // The first line of a tail that starts inside the file may be cut.
      {":00:00] a\r\n", false, std::nullopt},
      {"[12:00:00] a\r\n", true, At(12, 0, 0)},
      {"", true, std::nullopt},
  };
  for (const auto& C : Cases)
    EXPECT_EQ(NewestStampSeconds(C.Tail, C.WholeFirstLine), C.Newest) << C.Tail;
}

TEST(CatchUp, StaleMeansMoreThanTheLimitBehindTheNewestAcrossMidnightToo) {
  const struct {
    int32_t Line, Newest, Limit;
    bool Stale;
  } Cases[] = {
      {At(12, 0, 0), At(12, 0, 5), 5, false},
      {At(12, 0, 0), At(12, 0, 6), 5, true},
      {At(23, 59, 58), At(0, 0, 2), 5, false}, // over midnight, 4 s
      {At(23, 59, 50), At(0, 0, 2), 5, true},
      {At(12, 0, 30), At(12, 0, 0), 5, false}, // after the newest: written during the tick
      {At(1, 0, 0), At(12, 0, 0), 5, true},    // eleven hours behind
      {At(13, 30, 0), At(12, 0, 0), 5, true},  // further ahead than any tick: doubt is history
  };
  for (const auto& C : Cases)
    EXPECT_EQ(StampIsStale(C.Line, C.Newest, C.Limit), C.Stale)
        << C.Line << " " << C.Newest << " " << C.Limit;
}

// The engine following a real file, with the hunt assist on.
class TFollowScript : public THuntScript {
public:
  TFollowScript() {
    Profile().Hunt = "*";
    Profile().EnterCombat = "[f1]";
    Hunt().AttackState = 1;
    WriteFile(Log, "");
    H->FollowLog(Log);
  }
  // Lines stamped from FromSecs on, one a second, each a text of Texts in turn.
  void Append(int32_t FromSecs, int Count, const std::vector<std::string>& Texts) {
    std::string Data;
    for (int I = 0; I < Count; ++I)
      Data += Stamp(FromSecs + I) + Texts[static_cast<size_t>(I) % Texts.size()] + "\r\n";
    AppendFile(Log, Data);
  }
  static std::string Stamp(int32_t Secs) {
    char Text[16];
    std::snprintf(Text, sizeof Text, "[%02d:%02d:%02d] ", Secs / 3600 % 24, Secs / 60 % 60,
                  Secs % 60);
    return Text;
  }
  // A tick whose search roll misses, so that only the lines type keys.
  int Tick() {
    F.Random.Rolls = {1};
    return H->CheckTimerTick();
  }

  TTempDir Dir;
  const std::string Log = Dir / "chat.log";
};

const std::vector<std::string> Fight = {
    "You examine the goblin.  It is aggressive towards you.",
    "The goblin hits your torso for 10 damage!",
    "The goblin attacks you and you block the blow!",
    "You attack the goblin with your sword and hit for 20 damage!",
    "You get 1,234 experience points.",
    "You have died.  Your spirit drifts away.",
};
const std::string Hit = "The goblin hits your torso for 10 damage!";

TEST(CatchUp, ABacklogTypesNothingAndWaitsForNothingThenTheNextLineActsAsEver) {
  TFollowScript S;
  // 400 lines from 12:00:00 on, then the newest line, a minute after the last.
  S.Append(At(12, 0, 0), 400, Fight);
  S.Append(At(12, 7, 40), 1, {"You sit down."});
  const uint32_t Before = S.F.Clock.Tick;
  S.Tick();
  EXPECT_THAT(S.Keys(), IsEmpty());
  EXPECT_EQ(S.F.Clock.Tick, Before); // not one pause
  EXPECT_THAT(S.Logged(),
              Contains("Caught up with 400 lines written while Kelvo was behind; the automation "
                       "ignored them"));
  // The figures were kept: every hit of the backlog counted.
  ASSERT_NE(S.H->Parser->Enemies.Current, nullptr);
  EXPECT_EQ(S.H->Parser->Enemies.Current->TotalDamage(), 67 * 10);
  // The dead character's assist rests where the backlog left it.
  EXPECT_EQ(S.Hunt().AttackState, 0);
  EXPECT_FALSE(S.H->ParsingEntireFile);
  EXPECT_FALSE(S.H->CatchingUp);

  // A line of now acts as it does for an engine that was never behind.
  S.Hunt().AttackState = 1;
  S.Append(At(12, 7, 41), 1, {Hit});
  S.Tick();
  TFollowScript Fresh;
  Fresh.F.Clock.Tick = S.F.Clock.Tick;
  const uint32_t FreshStart = Fresh.F.Clock.Tick;
  Fresh.Append(At(12, 7, 41), 1, {Hit});
  Fresh.Tick();
  const std::vector<std::string> Typed = S.Keys(), Expected = Fresh.Keys();
  EXPECT_THAT(Typed, Not(IsEmpty()));
  EXPECT_EQ(Typed.size(), Expected.size());
  EXPECT_EQ(Fresh.F.Clock.Tick - FreshStart, S.F.Clock.Tick - Before);
  EXPECT_EQ(S.Hunt().AttackState, Fresh.Hunt().AttackState);
}

TEST(CatchUp, TheLinesOfTheLastSecondsActAndAZeroLimitTurnsItOff) {
  const struct {
    int32_t StaleSeconds;
    int32_t Gap; // between the line and the newest
    bool Acts;
  } Cases[] = {{5, 5, true}, {5, 6, false}, {0, 600, true}, {60, 59, true}};
  for (const auto& C : Cases) {
    TFollowScript S;
    S.H->StaleSeconds = C.StaleSeconds;
    S.Append(At(12, 0, 0), 1, {Hit});
    S.Append(At(12, 0, 0) + C.Gap, 1, {"You sit down."});
    S.Tick();
    EXPECT_EQ(!S.Keys().empty(), C.Acts) << C.StaleSeconds << " " << C.Gap;
    EXPECT_EQ(S.Hunt().AttackState == 5, C.Acts);
  }
}

TEST(CatchUp, ALostConnectionInTheBacklogStillSchedulesTheRelaunchWithoutKeys) {
  TFollowScript S;
  S.F.Clock.NowValue = 46000.5;
  S.Append(At(12, 0, 0), 2, {" Hit ESCAPE to exit.", "You sit down."});
  S.Append(At(12, 5, 0), 1, {"You sit down."});
  S.Tick();
  EXPECT_THAT(S.Keys(), IsEmpty()); // no escapes for a screen that is long gone
  EXPECT_NE(S.H->Relaunch.RestartAt, 0);
  EXPECT_THAT(S.Logged(), Contains(StartsWith("We went LD!  Restart scheduled for ")));

  // A new session after the lost connection: the game is up again.
  TFollowScript T;
  AppendFile(T.Log, "[12:00:00]  Hit ESCAPE to exit.\r\n"
                    "*** Chat Log Opened: Sun Dec 13 12:03:00 2026\r\n"
                    "[12:03:01] You sit down.\r\n");
  T.Append(At(12, 5, 0), 1, {"You sit down."});
  T.Tick();
  EXPECT_EQ(T.H->Relaunch.RestartAt, 0);
  EXPECT_THAT(T.Keys(), IsEmpty());
}

TEST(CatchUp, TheMapShowsTheLastLocationOfTheBacklogWithoutJumping) {
  TFollowScript S;
  S.Append(At(12, 0, 0), 2,
           {" In Camelot Hills: loc=100,200,1 dir=3", " In Camelot Hills: loc=512,768,1 dir=3"});
  S.Append(At(12, 1, 0), 1, {"You sit down."});
  S.Tick();
  std::vector<std::string> Map;
  for (const std::string& C : S.View.Calls)
    if (C.starts_with("LoadZoneMaps") || C.starts_with("ShowMapPosition") ||
        C.starts_with("SelectPage"))
      Map.push_back(C);
  EXPECT_THAT(Map, ElementsAre("LoadZoneMaps Camelot_Hills", "ShowMapPosition 512 768"));
}

} // namespace
} // namespace kelvo
