#include "input/FileChatParse.h"

#include "TestUtil.h"
#include "chatparse/ParserRecorder.h"
#include "common/KelvoError.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace kelvo;
using namespace kelvo::test;
using ::testing::ElementsAre;

namespace {
struct TFileFixture {
  TTempDir Dir;
  TFakeClock Clock;
  TDAOCFileChatParser Parser{Clock};
  std::vector<std::string> Events;
  std::string Log = Dir / "chat.log";

  TFileFixture() {
    Parser.Drops.ItemsFileName = Dir / "Items.ini";
    Parser.ZoneMaps.MapsFileName = Dir / "maps/maps.ini";
    RecordEvents(Parser, Events);
  }
  void ParseAll() {
    while (!Parser.AtEnd())
      Parser.ParseNextLine();
  }
};
const std::string Block = "[12:00:01] The goblin attacks you and you block the blow!\r\n";
} // namespace

TEST(FileChatParse, ClosedParserDoesNothing) {
  TFileFixture F;
  EXPECT_TRUE(F.Parser.AtEnd());
  EXPECT_EQ(F.Parser.LogPosition(), 0);
  EXPECT_EQ(F.Parser.LogSize(), 0);
  F.Parser.ParseNextLine();
  EXPECT_EQ(F.Parser.Line, "");
  F.Parser.OpenLog(""); // nothing open, nothing named: no error
  EXPECT_EQ(F.Parser.LogFileName, "");
}

TEST(FileChatParse, ParseAllThenReopenSameNameKeepsPosition) {
  TFileFixture F;
  WriteFile(F.Log, Block + Block + "[12:00:02] You get 5 experience points.\r\nno end");
  F.Parser.OpenLog(F.Log);
  F.ParseAll();
  EXPECT_EQ(F.Parser.Enemies.Current->Blocks, 2);
  EXPECT_EQ(F.Parser.Experience, 5);
  const int32_t End = F.Parser.LogPosition();
  EXPECT_EQ(End, F.Parser.LogSize());
  // The unterminated last line was not parsed.
  EXPECT_EQ(F.Parser.Line, "");
  F.Parser.OpenLog(F.Log);
  EXPECT_EQ(F.Parser.LogPosition(), End);
  EXPECT_EQ(F.Parser.Experience, 5);
  // A fresh pass needs Reset, which rewinds.
  F.Parser.Reset();
  EXPECT_EQ(F.Parser.LogPosition(), 0);
  EXPECT_EQ(F.Parser.Experience, 0);
  // The unfinished line read before is not glued to the first line now.
  F.ParseAll();
  EXPECT_EQ(F.Parser.Enemies.Current->Blocks, 2);
  EXPECT_EQ(F.Parser.Experience, 5);
}

TEST(FileChatParse, ResetAfterAPassStoppedHalfwayReadsEveryLineOnce) {
  TFileFixture F;
  std::string Data;
  for (int I = 0; I < 200; ++I)
    Data += Block;
  WriteFile(F.Log, Data);
  F.Parser.OpenLog(F.Log);
  for (int I = 0; I < 3; ++I) // the reader now holds lines not yet parsed
    F.Parser.ParseNextLine();
  F.Parser.Reset();
  F.ParseAll();
  EXPECT_EQ(F.Parser.Enemies.Current->Blocks, 200);
}

TEST(FileChatParse, OpenErrors) {
  TFileFixture F;
  WriteFile(F.Log, Block);
  F.Parser.OpenLog(F.Log);
  try {
    F.Parser.OpenLog("");
    FAIL();
  } catch (const KelvoError& E) {
    EXPECT_STREQ(E.what(), "Filename is blank");
  }
  EXPECT_TRUE(F.Parser.AtEnd()); // the old file was closed
  const std::string Missing = F.Dir / "missing.log";
  try {
    F.Parser.OpenLog(Missing);
    FAIL();
  } catch (const KelvoError& E) {
    EXPECT_EQ(std::string(E.what()), "Cannot open file " + Missing + ": No such file or directory");
  }
  EXPECT_EQ(F.Parser.LogFileName, "");
}

TEST(FileChatParse, SeekToEndFollowsAppendedLines) {
  TFileFixture F;
  WriteFile(F.Log, std::string(1000, 'x') + "\r\n");
  F.Parser.OpenLog(F.Log);
  F.Parser.SeekToEnd();
  EXPECT_TRUE(F.Parser.AtEnd());
  AppendFile(F.Log, Block);
  F.Events.clear();
  ASSERT_FALSE(F.Parser.AtEnd());
  F.Parser.ParseNextLine();
  EXPECT_THAT(F.Events, ElementsAre("OnBlock", "OnIncomingAttack", "OnIncomingStats"));
  F.Parser.ParseNextLine();
  EXPECT_EQ(F.Parser.Line, "");
  EXPECT_TRUE(F.Parser.AtEnd());
  EXPECT_EQ(F.Parser.LogSize(), 1002 + static_cast<int64_t>(Block.size()));
}

// A log of 2 GiB and more (sparse here, with real lines at its end) is
// followed with its true position and size.
TEST(FileChatParse, FollowsALogPast2GiB) {
  TFileFixture F;
  const int64_t Big = (int64_t{1} << 31) + 1000;
  WriteFile(F.Log, "");
  std::filesystem::resize_file(F.Log, static_cast<uintmax_t>(Big));
  AppendFile(F.Log, "\r\n");
  F.Parser.OpenLog(F.Log);
  F.Parser.SeekToEnd();
  EXPECT_EQ(F.Parser.LogPosition(), Big + 2);
  AppendFile(F.Log, Block);
  F.ParseAll();
  EXPECT_EQ(F.Parser.Enemies.Current->Blocks, 1);
  EXPECT_EQ(F.Parser.LogPosition(), Big + 2 + static_cast<int64_t>(Block.size()));
  EXPECT_EQ(F.Parser.LogSize(), F.Parser.LogPosition());
  EXPECT_EQ(F.Parser.CheckLogFile(), TDAOCFileChatParser::TLogChange::None);
}

// Lines are counted as the reader hands them out ended by their CR, empty
// ones included: not the calls that found no complete line yet (a line
// crossing a block, the LF after the CR, an unended last line).
TEST(FileChatParse, NumbersTheLinesItReads) {
  TFileFixture F;
  std::vector<int64_t> AtBlock;
  F.Parser.OnBlock = [&AtBlock](TDAOCChatParser& P) {
    AtBlock.push_back(static_cast<TDAOCFileChatParser&>(P).LineNumber());
  };
  WriteFile(F.Log, "\r\n" + Block + std::string(9000, 'x') + "\r\n" + Block + "\r\nunended");
  F.Parser.OpenLog(F.Log);
  F.ParseAll();
  EXPECT_THAT(AtBlock, ElementsAre(2, 4));
  EXPECT_EQ(F.Parser.LineNumber(), 5);
  EXPECT_EQ(F.Parser.LinePlace(), "line 5");
  // From the end only the lines read since are counted, and said to be.
  AppendFile(F.Log, "\r\n" + Block);
  F.Parser.SeekToEnd();
  EXPECT_EQ(F.Parser.LinePlace(), "line 0 read since following began");
  AppendFile(F.Log, Block + Block);
  F.ParseAll();
  EXPECT_THAT(AtBlock, ElementsAre(2, 4, 1, 2));
  EXPECT_EQ(F.Parser.LinePlace(), "line 2 read since following began");
  // A restart from the file's start counts from its first line again.
  F.Parser.Reset();
  EXPECT_EQ(F.Parser.LinePlace(), "line 0");
  F.Parser.SeekToEnd();
  WriteFile(F.Log, Block);
  ASSERT_EQ(F.Parser.CheckLogFile(), TDAOCFileChatParser::TLogChange::Truncated);
  F.ParseAll();
  EXPECT_EQ(F.Parser.LinePlace(), "line 1");
}

TEST(FileChatParse, SaysOnceWhenNoLineEndsWithACarriageReturn) {
  TFileFixture F;
  const std::string Other = F.Dir / "other.log";
  WriteFile(F.Log, "[12:00:00] You sit down.\n[12:00:01] You stand up.\n");
  WriteFile(Other, "[12:00:00] You sit down.\r\n[12:00:01] You stand up.\n");
  F.Parser.OpenLog(F.Log);
  EXPECT_EQ(F.Parser.TakeLineEndWarning(), ""); // nothing read yet
  F.ParseAll();
  EXPECT_EQ(F.Parser.LineNumber(), 0);
  EXPECT_EQ(F.Parser.TakeLineEndWarning(),
            "No line of " + F.Log +
                " ends with a carriage return; the game ends its lines with CR LF");
  AppendFile(F.Log, "[12:00:02] You sit down.\n");
  F.ParseAll();
  EXPECT_EQ(F.Parser.TakeLineEndWarning(), ""); // once per opened file
  F.Parser.OpenLog(Other);
  F.ParseAll();
  EXPECT_EQ(F.Parser.TakeLineEndWarning(), ""); // one CR is enough
  F.Parser.OpenLog(F.Log);
  F.ParseAll();
  EXPECT_NE(F.Parser.TakeLineEndWarning(), "");
}

TEST(FileChatParse, CloseLogKeepsStatistics) {
  TFileFixture F;
  WriteFile(F.Log, Block);
  F.Parser.OpenLog(F.Log);
  F.ParseAll();
  F.Parser.CloseLog();
  EXPECT_TRUE(F.Parser.AtEnd());
  EXPECT_EQ(F.Parser.LogFileName, "");
  EXPECT_EQ(F.Parser.Enemies.Count(), 1);
  EXPECT_THROW(F.Parser.SeekToEnd(), KelvoError);
}

namespace {
using TLogChange = TDAOCFileChatParser::TLogChange;
const std::string SayNew = "[12:00:10] @@You say, \"new\"\r\n";
// Unterminated: waits in the reader for its CR, which never comes.
const std::string PartialOld = "[12:00:09] @@You say, \"old";
} // namespace

TEST(FileChatParse, CheckLogFileFindsNothingWithoutChange) {
  TFileFixture F;
  EXPECT_EQ(F.Parser.CheckLogFile(), TLogChange::None); // nothing open
  WriteFile(F.Log, Block);
  F.Parser.OpenLog(F.Log);
  F.Parser.SeekToEnd();
  EXPECT_EQ(F.Parser.CheckLogFile(), TLogChange::None);
  AppendFile(F.Log, SayNew);
  EXPECT_EQ(F.Parser.CheckLogFile(), TLogChange::None); // growth is not a change
  F.ParseAll();
  EXPECT_EQ(F.Parser.SaidText, "new");
  EXPECT_EQ(F.Parser.CheckLogFile(), TLogChange::None);
  EXPECT_EQ(F.Parser.LogPosition(), F.Parser.LogSize());
  // Nor is a line read half and finished by the next write.
  AppendFile(F.Log, PartialOld);
  F.ParseAll();
  EXPECT_EQ(F.Parser.CheckLogFile(), TLogChange::None);
  AppendFile(F.Log, "er\"\r\n");
  EXPECT_EQ(F.Parser.CheckLogFile(), TLogChange::None);
  F.ParseAll();
  EXPECT_EQ(F.Parser.SaidText, "older");
}

// Asking the size reads ahead what was appended; a tick later the writer
// has rewritten those bytes (the ones before the position are as read):
// the tick reads them as they are now.
TEST(FileChatParse, CheckLogFileForgetsWhatWasReadAheadBefore) {
  TFileFixture F;
  WriteFile(F.Log, Block);
  F.Parser.OpenLog(F.Log);
  F.Parser.SeekToEnd();
  AppendFile(F.Log, "[12:00:10] @@You say, \"old\"\r\n");
  EXPECT_EQ(F.Parser.LogSize(), static_cast<int64_t>(Block.size() + SayNew.size()));
  WriteFile(F.Log, Block + SayNew);
  EXPECT_EQ(F.Parser.CheckLogFile(), TLogChange::None);
  F.ParseAll();
  EXPECT_EQ(F.Parser.SaidText, "new");
}

// The game rewrote its log and it grew past the old read position before
// the tick: reading on from that position would parse a fragment of a line
// and lose the session start and the zone entry.
TEST(FileChatParse, CheckLogFileRestartsOnALogRewrittenLonger) {
  TFileFixture F;
  const std::string Old = "*** Chat Log Opened: Sun Jan 15 19:02:11 2006\r\n"
                          "[19:02:12] (Region) You have entered Camelot Hills.\r\n";
  const std::string New = "*** Chat Log Opened: Mon Jan 16 20:00:00 2006\r\n"
                          "[20:00:01] (Region) You have entered Lyonesse.\r\n" +
                          Block + Block + Block + Block;
  ASSERT_GT(New.size(), Old.size());
  WriteFile(F.Log, Old);
  F.Parser.OpenLog(F.Log);
  F.Parser.SeekToEnd();
  F.Events.clear();
  WriteFile(F.Log, New);
  EXPECT_EQ(F.Parser.CheckLogFile(), TLogChange::Truncated);
  F.ParseAll();
  EXPECT_EQ(F.Parser.Zone, "Lyonesse");
  EXPECT_EQ(F.Parser.Enemies.Current->Blocks, 4);
  EXPECT_EQ(F.Events.front(), "OnLogOpened");
  EXPECT_EQ(F.Parser.LogPosition(), static_cast<int64_t>(New.size()));
}

// The writer cuts its log or puts a new one in its place while an unfinished
// line of the old content waits in the reader: the next tick reads the new
// content from byte 0, nothing of the old line is glued onto it, and what was
// counted before stays.
TEST(FileChatParse, CheckLogFileRestartsOnCutOrReplacedLog) {
  struct TCase {
    const char* Name;
    void (*Change)(const std::string& Log, const std::string& Data);
    TLogChange Expected;
  };
  const TCase Cases[] = {
      {"truncated in place",
       [](const std::string& Log, const std::string& Data) { WriteFile(Log, Data); },
       TLogChange::Truncated},
      // Empty lines that take it past what was read before.
      {"rewritten longer",
       [](const std::string& Log, const std::string& Data) {
         std::string Longer = Data;
         for (int I = 0; I < 300; ++I)
           Longer += "\r\n";
         WriteFile(Log, Longer);
       },
       TLogChange::Truncated},
      {"renamed over",
       [](const std::string& Log, const std::string& Data) {
         WriteFile(Log + ".new", Data);
         std::filesystem::rename(Log + ".new", Log);
       },
       TLogChange::Replaced},
      {"deleted and re-created",
       [](const std::string& Log, const std::string& Data) {
         std::filesystem::remove(Log);
         WriteFile(Log, Data);
       },
       TLogChange::Replaced},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TFileFixture F;
    WriteFile(F.Log, std::string(200, 'x') + "\r\n");
    F.Parser.OpenLog(F.Log);
    F.Parser.SeekToEnd();
    AppendFile(F.Log, Block + Block + PartialOld);
    F.ParseAll();
    ASSERT_EQ(F.Parser.Enemies.Current->Blocks, 2);
    C.Change(F.Log, SayNew + Block);
    EXPECT_EQ(F.Parser.CheckLogFile(), C.Expected);
    EXPECT_EQ(F.Parser.LogPosition(), 0);
    F.Events.clear();
    F.ParseAll();
    EXPECT_EQ(F.Parser.SaidText, "new");
    EXPECT_THAT(F.Events, ElementsAre("OnSay", "OnBlock", "OnIncomingAttack", "OnIncomingStats"));
    EXPECT_EQ(F.Parser.Enemies.Current->Blocks, 3);
    EXPECT_EQ(F.Parser.LogFileName, F.Log);
    EXPECT_EQ(F.Parser.CheckLogFile(), TLogChange::None);
  }
}

// Between the game removing its log and writing a new one the name may be
// missing or not yet a readable file: the old file stays open and nothing is
// lost or thrown until the new one can be opened.
TEST(FileChatParse, CheckLogFileWaitsForAVanishedLog) {
  TFileFixture F;
  WriteFile(F.Log, Block);
  F.Parser.OpenLog(F.Log);
  F.ParseAll();
  std::filesystem::remove(F.Log);
  EXPECT_EQ(F.Parser.CheckLogFile(), TLogChange::None);
  EXPECT_TRUE(F.Parser.AtEnd());
  F.Parser.ParseNextLine();
  EXPECT_EQ(F.Parser.LogPosition(), static_cast<int64_t>(Block.size()));

  std::filesystem::create_directory(F.Log); // names something, but no file to read
  EXPECT_EQ(F.Parser.CheckLogFile(), TLogChange::None);
  EXPECT_EQ(F.Parser.CheckLogFile(), TLogChange::None);
  std::filesystem::remove(F.Log);

  WriteFile(F.Log, SayNew);
  EXPECT_EQ(F.Parser.CheckLogFile(), TLogChange::Replaced);
  F.ParseAll();
  EXPECT_EQ(F.Parser.SaidText, "new");
  EXPECT_EQ(F.Parser.Enemies.Current->Blocks, 1);
  EXPECT_EQ(F.Parser.LogPosition(), static_cast<int64_t>(SayNew.size()));
}

// The game writes on to its old log until it moves a new one over the name:
// those last lines are read before the switch, every round; an unfinished
// last line of the old file is not glued to the new file's first line.
TEST(FileChatParse, CheckLogFileReadsTheOldLogToItsEndBeforeTheNewOne) {
  TFileFixture F;
  WriteFile(F.Log, Block);
  F.Parser.OpenLog(F.Log);
  F.Parser.SeekToEnd();
  for (int Round = 1; Round <= 5; ++Round) {
    SCOPED_TRACE(Round);
    std::string Lines;
    for (int I = 0; I < 100; ++I)
      Lines += Block;
    AppendFile(F.Log, Lines + PartialOld);
    WriteFile(F.Log + ".new", "\"\r\n" + SayNew);
    std::filesystem::rename(F.Log + ".new", F.Log);
    F.Events.clear();
    ASSERT_EQ(F.Parser.CheckLogFile(), TLogChange::Replaced);
    F.ParseAll();
    ASSERT_NE(F.Parser.Enemies.Current, nullptr);
    EXPECT_EQ(F.Parser.Enemies.Current->Blocks, 100 * Round);
    EXPECT_EQ(std::count(F.Events.begin(), F.Events.end(), "OnSay"), 1);
    EXPECT_EQ(F.Parser.SaidText, "new");
  }
}

// The window's key sending lets the player click while an event is being
// handled, so a handler may close the log in the middle of a line. The line
// is read where the reader found it, in a buffer that goes with the log: the
// parse must not look at the line again once it has raised an event (the
// sanitizer build reports any such read). Every line of the sample log and
// a few more kinds, each alone in a file, raise the same events either way.
TEST(FileChatParse, AHandlerMayCloseTheLogWhileItsLineIsHandled) {
  std::vector<std::string> Lines;
  const std::string Sample = ReadFile(std::string(KELVO_SOURCE_DIR) + "/data/chat.log");
  for (size_t At = 0, Cr; (Cr = Sample.find("\r\n", At)) != std::string::npos; At = Cr + 2)
    Lines.push_back(Sample.substr(At, Cr - At));
  ASSERT_GT(Lines.size(), 200u);
  for (const char* More : {
           "[12:00:00] You shoot the goblin with your bow and hit for 33 damage!",
           "[12:00:00] You hit the goblin for 12 extra damage!",
           "[12:00:00] You are healed by Bob for 40 hit points.",
           "[12:00:00] [ALL]:  ]Bob: hello",
           "[12:00:00] You examine the goblin.  It is aggressive towards you.",
           "[12:00:00] You enter combat mode and target [the goblin]",
           "[12:00:00] The goblin hits your hand for 7 damage!",
       })
    Lines.push_back(More);
  int Raising = 0;
  for (const std::string& Line : Lines) {
    std::vector<std::string> Events[2];
    for (const bool Close : {false, true}) {
      TFileFixture F;
      WriteFile(F.Log, Line + "\r\n");
      F.Parser.OpenLog(F.Log);
      auto& Parser = F.Parser;
      const auto After = [&Parser, Close] {
        if (Close)
          Parser.CloseLog();
      };
#define KELVO_CLOSE_AFTER(Name)                                                                    \
  Parser.Name = [Old = Parser.Name, After](TDAOCChatParser& S) {                                   \
    Old(S);                                                                                        \
    After();                                                                                       \
  };
      KELVO_CHAT_EVENTS(KELVO_CLOSE_AFTER)
#undef KELVO_CLOSE_AFTER
      Parser.OnCraftMade = [Old = Parser.OnCraftMade, After](TDAOCChatParser& S, int32_t V) {
        Old(S, V);
        After();
      };
      Parser.OnHealed = [Old = Parser.OnHealed, After](TDAOCChatParser& S, int32_t V) {
        Old(S, V);
        After();
      };
      Parser.OnAllChat = [Old = Parser.OnAllChat, After](TDAOCChatParser& S, const std::string& T) {
        Old(S, T);
        After();
      };
      F.Parser.ParseNextLine();
      Events[Close] = F.Events;
    }
    EXPECT_EQ(Events[1], Events[0]) << Line;
    Raising += !Events[0].empty();
  }
  EXPECT_GT(Raising, 150); // most lines raise something, so most were closed under
}
