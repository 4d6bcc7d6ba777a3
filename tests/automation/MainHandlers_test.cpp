#include "automation/MainHandlers.h"

#include "TestUtil.h"
#include "automation/RecordingView.h"
#include "common/IniFile.h"
#include "common/KelvoError.h"
#include "common/NumberFormat.h"
#include "platform/fake/FakePlatform.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <filesystem>
#include <string>
#include <vector>

namespace kelvo {
namespace {

using test::AppendFile;
using test::ReadFile;
using test::TRecordingView;
using test::TTempDir;
using test::WriteFile;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::StartsWith;

// A clock that moves on by Step milliseconds each time it is read.
class TSteppingClock final : public TClock {
public:
  uint32_t Tick = 1000, Step = 0;
  uint32_t GetTickCount() override { return Tick += Step; }
  double Now() override { return 0; }
  void Sleep(uint32_t Ms) override { Tick += Ms; }
};

struct THandlersFixture {
  TRecordingView View;
  TSteppingClock Clock;
  TFakePlatform Fakes;
  TMainHandlers H{{Clock, Fakes.Keyboard, Fakes.Windows, Fakes.Random, Fakes.Sound, Fakes.Processes,
                   Fakes.Http},
                  View.Views()};
  void Parse(const std::vector<std::string>& Lines) {
    for (const auto& L : Lines)
      H.Parser->ParseLine(L);
  }
};

TEST(MainHandlers, CombatRefreshesHonourTheLocksAndTheWholeFileParse) {
  THandlersFixture F;
  F.Parse({"[12:00:00] The goblin attacks you and you block the blow!"});
  EXPECT_THAT(F.View.Take(),
              ElementsAre("UpdateInAttackDelay", "UpdateInAttackStats", "SelectPage 0"));
  F.View.InLocked = true;
  F.View.Locked = true;
  F.Parse({"[12:00:01] The goblin attacks you and you block the blow!"});
  EXPECT_THAT(F.View.Take(), ElementsAre("UpdateInAttackDelay"));
  F.View.InLocked = false;
  F.View.Locked = false;
  F.H.ParsingEntireFile = true;
  F.Parse({"[12:00:02] The goblin attacks you and you block the blow!"});
  EXPECT_THAT(F.View.Take(), ElementsAre("UpdateInAttackDelay", "UpdateInAttackStats"));
}

TEST(MainHandlers, AHugeMapCountIsToldInTheDebugLogOncePerZone) {
  TTempDir Dir;
  THandlersFixture F;
  F.H.Parser->ZoneMaps.MapsFileName = Dir / "maps.ini";
  WriteFile(Dir / "maps.ini", "[Camelot_Hills]\nMapCount=5000\n");
  F.Parse({"[12:00:00] (Region) You have entered Camelot Hills.",
           "[12:00:01] (Region) You have entered Camelot Hills."});
  EXPECT_EQ(F.H.Parser->ZoneMaps.Count(), 1000);
  const std::vector<std::string> Calls = F.View.Take();
  EXPECT_EQ(std::count(Calls.begin(), Calls.end(),
                       "Log " + F.H.Parser->ZoneMaps.MapsFileName +
                           ": [Camelot_Hills] MapCount=5000; only the first 1,000 maps are read"),
            1);
}

// An item value file that cannot be used is told on the Debug page once;
// the drops go on being parsed.
TEST(MainHandlers, AnItemValueFileThatCannotBeUsedIsToldInTheDebugLogOnce) {
  TTempDir Dir;
  THandlersFixture F;
  F.H.Parser->Drops.ItemsFileName = Dir / "Items.ini";
  WriteFile(Dir / "Items.ini", std::string("\xFF\xFE[\0S\0]\0", 8));
  F.Parse({"[12:00:00] The goblin drops a Rusty Sword.", "[12:00:01] The orc drops a Bone."});
  EXPECT_EQ(F.H.Parser->Drops.Count(), 2);
  const std::vector<std::string> Calls = F.View.Take();
  EXPECT_EQ(std::count(Calls.begin(), Calls.end(),
                       "Log Cannot use " + F.H.Parser->Drops.ItemsFileName +
                           ": it is saved as UTF-16; save it as ANSI or UTF-8 text. Sell values "
                           "are kept for this run only."),
            1);
}

TEST(MainHandlers, ALocationMovesTheMapPageOutsideAWholeFileParse) {
  THandlersFixture F;
  F.Parse({"[12:00:00]  In Camelot Hills: loc=26840,37152,1912 dir=301"});
  // A location in another zone enters it first.
  EXPECT_THAT(F.View.Take(),
              ElementsAre("Log (Region) You have entered Camelot Hills",
                          "Log Location: 26840 East  37152 South", "LoadZoneMaps Camelot_Hills",
                          "ShowMapPosition 26840 37152", "SelectPage 2"));
  // Locked: the map page follows, the page shown stays.
  F.View.Locked = true;
  F.Parse({"[12:00:01]  In Camelot Hills: loc=512,768,1 dir=3"});
  EXPECT_THAT(F.View.Take(), ElementsAre("Log Location: 512 East  768 South",
                                         "LoadZoneMaps Camelot_Hills", "ShowMapPosition 512 768"));
  F.View.Locked = false;
  F.H.ParsingEntireFile = true;
  F.Parse({"[12:00:02]  In Camelot Hills: loc=1,2,3 dir=4"});
  EXPECT_THAT(F.View.Take(), ElementsAre("Log Location: 1 East  2 South"));
}

TEST(MainHandlers, TargetMakesTheEnemyCurrentOnlyOutsideAWholeFileParse) {
  THandlersFixture F;
  F.H.ParsingEntireFile = true;
  F.Parse({"[12:00:00] You examine the grey wolf.  It is aggressive towards you."});
  EXPECT_THAT(F.View.Take(), IsEmpty());
  F.H.ParsingEntireFile = false;
  F.H.Parser->Enemies.Clear();
  F.View.OutLocked = true;
  F.Parse({"[12:00:01] You examine the grey wolf.  It is aggressive towards you."});
  ASSERT_NE(F.H.Parser->Enemies.Current, nullptr);
  EXPECT_EQ(F.H.Parser->Enemies.Current->Name, F.H.Parser->Target);
  EXPECT_THAT(F.View.Take(),
              ElementsAre("UpdateInAttackStats", "SelectPage 0", "UpdateMobKillCount"));
}

TEST(MainHandlers, ExperienceAddsABarOnlyForACurrentEnemy) {
  THandlersFixture F;
  F.Parse({"[12:00:00] You get 120 experience points."});
  EXPECT_THAT(F.View.Take(), ElementsAre("UpdateMobKillCount", "UpdateExperience"));
  F.H.Parser->Enemies.SelectEnemy("goblin");
  F.Parse(
      {"[12:00:01] You get 120 experience points.", "[12:00:02] You get 80 experience points."});
  EXPECT_THAT(F.View.Take(),
              ElementsAre("UpdateMobKillCount", "UpdateExperience", "AddExperienceBar 120",
                          "UpdateMobKillCount", "UpdateExperience", "AddExperienceBar 80"));
}

TEST(MainHandlers, SessionLinesAreLoggedAndResetTheHunt) {
  std::setlocale(LC_TIME, "C");
  THandlersFixture F;
  F.H.HuntAssist.AttackState = 5;
  F.H.Relaunch.RestartAt = 3;
  F.Parse({"*** Chat Log Opened: Sun Jan 15 19:02:11 2006"});
  EXPECT_THAT(F.View.Take(), ElementsAre("Log Session started: 15 Jan @ 19:02"));
  EXPECT_EQ(F.H.HuntAssist.AttackState, 0);
  EXPECT_EQ(F.H.HuntAssist.TargetRollRange, 10);
  EXPECT_EQ(F.H.Relaunch.RestartAt, 0);
  F.H.HuntAssist.AttackState = 6;
  F.Parse({"*** Chat Log Closed: Mon Jan 16 00:14:03 2006"});
  EXPECT_THAT(F.View.Take(), ElementsAre("Log Session ended: 16 Jan @ 00:14"));
  EXPECT_EQ(F.H.HuntAssist.AttackState, 0);
}

class TParseModes : public ::testing::Test {
protected:
  void SetUp() override {
    Old = std::filesystem::current_path();
    std::filesystem::current_path(Dir.Path()); // Items.ini is written here
  }
  void TearDown() override { std::filesystem::current_path(Old); }
  TTempDir Dir;
  std::filesystem::path Old;
  THandlersFixture F;
};

TEST_F(TParseModes, ParseAllShowsThePositionAtMostTwiceASecond) {
  const std::string Log = Dir / "chat.log";
  std::string Data;
  for (int I = 0; I < 40; ++I)
    Data += "[12:00:00] You sit down.\r\n";
  WriteFile(Log, Data);
  F.Clock.Step = 300; // each read of the clock: 300 ms
  F.H.ParseEntireFile(Log);
  std::vector<std::string> Painted;
  for (const auto& C : F.View.Calls)
    if (C.ends_with(" painted"))
      Painted.push_back(C);
  // The clock is read after lines 1, 17 and 33: shown after the first line,
  // then once more than 500 ms have passed (after line 33). The position is
  // the file's, which the reader takes in whole blocks.
  const std::string Shown =
      "SetFileLabel 1 " + FormatThousands64(static_cast<int64_t>(Data.size())) + " painted";
  EXPECT_THAT(Painted, ElementsAre(Shown, Shown));
  // The held-back refreshes are done before the time is taken; the time line
  // itself is flushed once the parse is over.
  const size_t N = F.View.Calls.size();
  EXPECT_EQ(F.View.Calls[N - 4], "FlushRefreshes");
  EXPECT_EQ(F.View.Calls[N - 3],
            "SetFileLabel 1 " + FormatThousands64(static_cast<int64_t>(Data.size())));
  EXPECT_THAT(F.View.Calls[N - 2], StartsWith("Log Total time: "));
  EXPECT_EQ(F.View.Calls[N - 1], "FlushRefreshes");
  EXPECT_FALSE(F.H.ParsingEntireFile);
}

TEST_F(TParseModes, ParseAllKeepsTheWindowPaintedShowsItsProgressAndCanBeCancelled) {
  const std::string Log = Dir / "chat.log";
  std::string Data;
  for (int I = 0; I < 400; ++I)
    Data += "[12:00:00] The goblin attacks you and you block the blow!\r\n";
  WriteFile(Log, Data);
  F.Clock.Step = 2; // each read of the clock: 2 ms
  std::vector<uint32_t> Serviced;
  F.View.OnKeepResponsive = [&] { Serviced.push_back(F.Clock.Tick); };
  F.H.ParseEntireFile(Log);
  // Serviced once 100 ms have passed since the last time, at the next look
  // at the clock (16 lines on): never much later than that.
  ASSERT_GE(Serviced.size(), 5u);
  for (size_t I = 1; I < Serviced.size(); ++I) {
    EXPECT_GE(Serviced[I] - Serviced[I - 1], 100u);
    EXPECT_LE(Serviced[I] - Serviced[I - 1], 170u);
  }
  ASSERT_GE(F.View.Progress.size(), 3u);
  EXPECT_TRUE(F.View.Progress.front().Running);
  EXPECT_FALSE(F.View.Progress.back().Running);
  EXPECT_EQ(F.View.Progress.back().Done, static_cast<int64_t>(Data.size()));
  EXPECT_GT(F.View.Progress.back().BytesPerSecond, 0);

  // Cancelled from the window while it is serviced: the parse ends after
  // the line it is on, and keeps what it read.
  F.View.Take();
  F.View.OnKeepResponsive = [this] { F.H.CancelParse(); };
  F.H.ParseEntireFile(Log);
  const int Read = F.H.Parser->Enemies.Items(0)->Blocks;
  EXPECT_GT(Read, 0);
  EXPECT_LT(Read, 200);
  EXPECT_THAT(F.View.Take(),
              Contains("Log Parse cancelled at line " + std::to_string(Read) + " of " + Log));
  EXPECT_FALSE(F.H.ParsingEntireFile);
  EXPECT_FALSE(F.View.Progress.back().Running);
  // The next parse starts afresh and reads to the end.
  F.View.OnKeepResponsive = nullptr;
  F.H.ParseEntireFile(Log);
  EXPECT_EQ(F.H.Parser->Enemies.Items(0)->Blocks, 400);
}

TEST_F(TParseModes, OnlyALongTickKeepsTheWindowPainted) {
  const std::string Log = Dir / "chat.log";
  WriteFile(Log, "");
  F.H.FollowLog(Log);
  F.Clock.Step = 50;
  std::string Lines;
  for (int I = 0; I < 200; ++I)
    Lines += "[12:00:00] You sit down.\r\n";
  AppendFile(Log, Lines);
  F.H.CheckTimerTick();
  EXPECT_EQ(F.View.KeptResponsive, 0);
  AppendFile(Log, Lines + Lines);
  F.H.CheckTimerTick();
  EXPECT_GT(F.View.KeptResponsive, 0);
}

TEST_F(TParseModes, ParseAllTwiceGivesTheSameStatistics) {
  const std::string Log = Dir / "chat.log";
  WriteFile(Log, "[12:00:00] The goblin attacks you and you block the blow!\r\n"
                 "[12:00:01] The orc attacks you and you block the blow!\r\n"
                 "[12:00:02] You get 12 realm points!\r\n"
                 "[12:00:03] You get 3 bounty points!\r\n"
                 "[12:00:04] You successfully make a Bronze Sword!  (96)\r\n"
                 "[12:00:05] You successfully make a Bronze Sword!  (94)\r\n");
  for (int Run = 0; Run < 2; ++Run) {
    F.H.ParseEntireFile(Log);
    ASSERT_EQ(F.H.Parser->Enemies.Count(), 2);
    EXPECT_EQ(F.H.Parser->Enemies.Items(0)->Blocks, 1);
    EXPECT_EQ(F.H.Parser->Enemies.Items(1)->Blocks, 1);
    EXPECT_EQ(F.H.Parser->RealmPoints, 12);
    EXPECT_EQ(F.H.Parser->BountyPoints, 3);
    // No craft of 99 or better: these count on from the previous parse
    // unless cleared.
    EXPECT_EQ(F.H.Parser->CraftCountSince(100), 2);
    EXPECT_EQ(F.H.Parser->CraftCountSince(99), 2);
    EXPECT_EQ(F.H.Parser->CraftCountSince(96), 1);
    // The chart of the experience gains starts again with the file.
    EXPECT_THAT(F.View.Take(), Contains("ResetExperienceGraph"));
  }
}

TEST_F(TParseModes, AFailedParseEndsTheWholeFileMode) {
  const std::string Log = Dir / "chat.log";
  // The long line crosses a read block: still one line.
  WriteFile(Log, "[12:00:00] You sit down.\r\n" + std::string(5000, 'x') +
                     "\r\n\r\n[99:00:00] You sit down.\r\n");
  try {
    F.H.ParseEntireFile(Log);
    ADD_FAILURE();
  } catch (const KelvoError& E) {
    EXPECT_STREQ(E.what(), "line 4: Invalid argument to time encode");
  }
  EXPECT_FALSE(F.H.ParsingEntireFile);
  EXPECT_EQ(F.View.Calls.back(), "FlushRefreshes");
  EXPECT_THROW(F.H.ParseEntireFile(""), KelvoError); // closes the open file: "Filename is blank"
  EXPECT_FALSE(F.H.ParsingEntireFile);
}

TEST_F(TParseModes, FollowTicksReadNewLinesAndAskForFastTicksInCombat) {
  const std::string Log = Dir / "chat.log";
  WriteFile(Log, "[12:00:00] The goblin attacks you and you block the blow!\r\n");
  EXPECT_THROW(F.H.FollowLog(""), KelvoError);
  F.H.FollowLog(Log);
  EXPECT_EQ(F.H.CheckTimerTick(), 1000);
  EXPECT_EQ(F.H.Parser->Enemies.Count(), 0); // what was there before is not read
  AppendFile(Log, "[12:00:01] The orc attacks you and you block the blow!\r\n");
  F.H.HuntAssist.AttackState = 6;
  EXPECT_EQ(F.H.CheckTimerTick(), 100);
  EXPECT_EQ(F.H.Parser->Enemies.Count(), 1);
  F.H.HuntAssist.AttackState = 4;
  EXPECT_EQ(F.H.CheckTimerTick(), 100);
  F.H.HuntAssist.AttackState = 5;
  EXPECT_EQ(F.H.CheckTimerTick(), 1000);
  // The pages show what the tick read once it is over.
  const auto Calls = F.View.Take();
  ASSERT_GE(Calls.size(), 2u);
  EXPECT_EQ(Calls[Calls.size() - 2], "SetFileLabel 3 " + std::to_string(ReadFile(Log).size()));
  EXPECT_EQ(Calls.back(), "FlushRefreshes");
}

TEST_F(TParseModes, AFollowTickHoldsThePageRefreshesUntilItEndsAlsoWhenItFails) {
  const std::string Log = Dir / "chat.log";
  WriteFile(Log, "");
  F.H.FollowLog(Log);
  AppendFile(Log, "[12:00:01] The orc attacks you and you block the blow!\r\n"
                  "[99:00:00] You sit down.\r\n");
  F.View.Take();
  EXPECT_THROW(F.H.CheckTimerTick(), KelvoError);
  EXPECT_FALSE(F.H.ParsingAppendedLines);
  EXPECT_FALSE(F.H.RefreshesHeld());
  const auto Calls = F.View.Take();
  ASSERT_FALSE(Calls.empty());
  EXPECT_EQ(Calls.front(), "UpdateInAttackDelay");
  EXPECT_EQ(Calls.back(), "FlushRefreshes");
}

// Pauses inside the engine's steps let the window's timers run: a tick that
// falls due meanwhile reads nothing, and the next tick catches up.
TEST_F(TParseModes, ATickWhileTheEngineIsBusyReadsNothing) {
  const std::string Log = Dir / "chat.log";
  WriteFile(Log, "");
  F.H.FollowLog(Log);
  AppendFile(Log, "[12:00:00] (Region) You have entered Camelot Hills.\r\n"
                  "[12:00:01] (Region) You have entered Lyonesse.\r\n");
  std::vector<int> Nested;
  F.View.OnCall = [&](const std::string& Call) {
    if (Call.starts_with("Log (Region)"))
      Nested.push_back(F.H.CheckTimerTick());
  };
  F.H.HuntAssist.AttackState = 6;
  F.View.Take();
  EXPECT_EQ(F.H.CheckTimerTick(), 100);
  EXPECT_THAT(Nested, ElementsAre(100, 100));
  EXPECT_THAT(F.View.Take(), ElementsAre("Log (Region) You have entered Camelot Hills",
                                         "Log (Region) You have entered Lyonesse",
                                         "SetFileLabel 3 " + std::to_string(ReadFile(Log).size()),
                                         "FlushRefreshes"));
  EXPECT_FALSE(F.H.Busy());

  // A handler is a step of its own, also outside a tick; so is a parse-all.
  std::vector<bool> BusyInside;
  F.View.OnCall = [&](const std::string&) { BusyInside.push_back(F.H.Busy()); };
  F.Parse({"[12:00:02] (Region) You have entered Camelot Hills."});
  F.H.ParseEntireFile(Log);
  EXPECT_THAT(BusyInside, ::testing::Each(true));
  EXPECT_GT(BusyInside.size(), 3u);
  EXPECT_FALSE(F.H.Busy());

  // So is a request of the window, also when it fails.
  bool Inside = false;
  EXPECT_THROW(F.H.RunBusy([&] {
    Inside = F.H.Busy();
    throw KelvoError("no answer");
  }),
               KelvoError);
  EXPECT_TRUE(Inside);
  EXPECT_FALSE(F.H.Busy());
}

// Following counts only the lines read since it began, and says so.
TEST_F(TParseModes, AFailedTickNamesTheLineReadSinceFollowingBegan) {
  const std::string Log = Dir / "chat.log";
  WriteFile(Log, "[12:00:00] You sit down.\r\n[12:00:01] You sit down.\r\n");
  F.H.FollowLog(Log);
  F.H.CheckTimerTick();
  AppendFile(Log, "[12:00:02] You sit down.\r\n[99:00:00] You sit down.\r\n");
  try {
    F.H.CheckTimerTick();
    ADD_FAILURE();
  } catch (const KelvoError& E) {
    EXPECT_STREQ(E.what(), "line 2 read since following began: Invalid argument to time encode");
  }
  // Errors that are not about a line keep their own text.
  try {
    F.H.ParseEntireFile(Dir / "missing.log");
    ADD_FAILURE();
  } catch (const KelvoError& E) {
    EXPECT_EQ(std::string(E.what()),
              "Cannot open file " + (Dir / "missing.log") + ": No such file or directory");
  }
}

TEST_F(TParseModes, ALogWithoutCarriageReturnsIsReportedOnce) {
  const std::string Log = Dir / "chat.log";
  const std::string Warning =
      "Log No line of " + Log + " ends with a carriage return; the game ends its lines with CR LF";
  WriteFile(Log, "[12:00:00] You sit down.\n[12:00:01] You sit down.\n");
  F.H.ParseEntireFile(Log);
  EXPECT_THAT(F.View.Take(), Contains(Warning));
  F.H.FollowLog(Log);
  AppendFile(Log, "[12:00:02] You sit down.\n");
  F.H.CheckTimerTick();
  EXPECT_THAT(F.View.Take(), Not(Contains(Warning)));
  // A new log under the same name is a new file to tell about.
  WriteFile(Log + ".new", "[12:00:03] You sit down.\n");
  std::filesystem::rename(Log + ".new", Log);
  F.H.CheckTimerTick();
  EXPECT_THAT(F.View.Take(), ElementsAre("Log Chat log replaced, reading from its start", Warning,
                                         "SetFileLabel 3 25", "FlushRefreshes"));
}

// The game rewrote its log, which grew past the read position before the
// tick: read from its start, statistics kept.
TEST_F(TParseModes, ATickRereadsARewrittenLog) {
  const std::string Log = Dir / "chat.log";
  const std::string Block = "[12:00:00] The goblin attacks you and you block the blow!\r\n";
  WriteFile(Log, Block);
  F.H.FollowLog(Log);
  AppendFile(Log, Block);
  F.H.CheckTimerTick();
  const std::string Orc = "[12:00:01] The orc attacks you and you block the blow!\r\n";
  WriteFile(Log, Orc + Orc + Orc);
  F.View.Take();
  F.H.CheckTimerTick();
  EXPECT_THAT(F.View.Calls, Contains("Log Chat log truncated, reading from its start"));
  ASSERT_EQ(F.H.Parser->Enemies.Count(), 2);
  EXPECT_EQ(F.H.Parser->Enemies.Items(0)->Blocks, 1);
  EXPECT_EQ(F.H.Parser->Enemies.Items(1)->Blocks, 3);
}

// Past 2 GiB the labels show the true figures (a sparse log here).
TEST_F(TParseModes, FollowShowsTheSizeOfALogPast2GiB) {
  const std::string Log = Dir / "chat.log";
  WriteFile(Log, "");
  std::filesystem::resize_file(Log, 3'000'000'000u);
  F.H.FollowLog(Log);
  AppendFile(Log, "[12:00:00] You sit down.\r\n");
  F.H.CheckTimerTick();
  EXPECT_THAT(F.View.Calls, Contains("SetFileLabel 3 3,000,000,026"));
}

TEST(MainHandlersSettings, LoadAndSave) {
  TTempDir Dir;
  const std::string File = Dir / "kelvo.ini";
  WriteFile(File, "[HuntAssist]\nTradeskillProgression=old\nStyleTimingFudge=$10\n");
  THandlersFixture F;
  {
    const TIniFile Ini(File);
    F.H.LoadSettings(Ini);
  }
  EXPECT_EQ(F.H.Tradeskill.TradeskillProgression, "old");
  EXPECT_EQ(F.H.HuntAssist.StyleTimingFudge, 16);
  EXPECT_EQ(F.H.HuntAssist.MinStyleTimingFudge, 1000);
  EXPECT_EQ(F.H.Tradeskill.TradeSkillProgressionIdx, 1);
  EXPECT_EQ(F.H.StyleProfile->ProfileName, "Default");
  ASSERT_EQ(F.View.Calls.size(), 1u);
  EXPECT_THAT(F.View.Calls[0], StartsWith("Log Style Profile: Default\r\n"));
  // Nothing to hunt and no progression: neither is written.
  F.H.Tradeskill.TradeskillProgression.clear();
  F.H.HuntAssist.StyleTimingFudge = 900;
  {
    TIniFile Ini(File);
    F.H.SaveSettings(Ini);
  }
  EXPECT_EQ(ReadFile(File), "[HuntAssist]\nTradeskillProgression=old\nStyleTimingFudge=$10\n");
  F.H.StyleProfile->Hunt = "wolf";
  F.H.Tradeskill.TradeskillProgression = "new";
  {
    TIniFile Ini(File);
    F.H.SaveSettings(Ini);
  }
  EXPECT_EQ(ReadFile(File), "[HuntAssist]\nTradeskillProgression=new\nStyleTimingFudge=900\n"
                            "MinStyleTimingFudge=1000\n");
}

} // namespace
} // namespace kelvo
