#include "input/LinedFileStream.h"

#include "TestUtil.h"
#include "common/KelvoError.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sys/stat.h>
#include <utility>

using namespace kelvo;
using namespace kelvo::test;

namespace {
// Reads every line available now, as ReadLine hands them out; the text it
// returns must be Line's, wherever it lies.
std::vector<std::string> ReadAll(TLinedStreamWrapper& W) {
  std::vector<std::string> Lines;
  std::string Line;
  while (!W.Eof()) {
    const std::string_view Text = W.ReadLine(Line);
    EXPECT_EQ(Text, Line);
    Lines.push_back(Line);
  }
  return Lines;
}
} // namespace

// Ended: how many of the results were lines ended by their CR (the others
// only say that no complete line was there yet).
TEST(LinedStreamWrapper, SplitsAtCarriageReturn) {
  struct {
    std::string Data;
    std::vector<std::string> Lines;
    std::string Carry;
    int Ended;
    bool OnlyLf;
  } Cases[] = {
      {"abc\r\ndef\r\n", {"abc", "def", ""}, "", 2, false},
      {"\r\n\r\n", {"", "", ""}, "", 2, false},
      {"xyz", {""}, "xyz", 0, false},
      // LF-only ends give no lines and keep the text after the last LF.
      {"one\ntwo\nthree", {""}, "three", 0, true},
      {"one\ntwo\r\n", {"two", ""}, "", 1, false},
      // A bare CR ends a line too; NUL and high bytes are data.
      {std::string("a\0b\xFF\rc\r", 7), {std::string("a\0b\xFF", 4), "c"}, "", 2, false},
      {"", {}, "", 0, false},
  };
  for (const auto& C : Cases) {
    TMemoryStream S(C.Data);
    TLinedStreamWrapper W(&S);
    std::vector<std::string> Lines;
    std::string Line;
    int Ended = 0;
    while (!W.Eof()) {
      W.ReadLine(Line);
      Lines.push_back(Line);
      Ended += W.LineEnded();
    }
    EXPECT_EQ(Lines, C.Lines) << C.Data;
    EXPECT_EQ(W.Carry(), C.Carry) << C.Data;
    EXPECT_EQ(Ended, C.Ended) << C.Data;
    EXPECT_EQ(W.SawLf() && !W.SawCr(), C.OnlyLf) << C.Data;
  }
}

// The vector scan against a byte-by-byte one, on random mixes of text, CR and
// LF placed across the 16- and 32-byte steps and the 4096-byte blocks.
TEST(LinedStreamWrapper, ScansLikeAPlainLoop) {
  // What ReadLine must hand out: per call, scan one block's bytes up to and
  // including the next CR; an LF drops what this call scanned before it.
  const auto Reference = [](const std::string& Data, std::string& Carry) {
    std::vector<std::string> Lines;
    size_t BlockStart = 0;
    while (BlockStart < Data.size()) {
      const size_t BlockEnd = std::min(Data.size(), BlockStart + TLinedStreamWrapper::BufferSize);
      size_t Pos = BlockStart;
      while (Pos < BlockEnd) {
        size_t Start = Pos, I = Pos;
        bool Cr = false;
        for (; I < BlockEnd; ++I) {
          if (Data[I] == '\r') {
            Cr = true;
            break;
          }
          if (Data[I] == '\n')
            Start = I + 1;
        }
        if (Cr) {
          Lines.push_back(Carry + Data.substr(Start, I - Start));
          Carry.clear();
          Pos = I + 1;
        } else {
          Carry += Data.substr(Start, I - Start);
          Lines.push_back("");
          Pos = I;
        }
      }
      BlockStart = BlockEnd;
    }
    return Lines;
  };
  std::mt19937 Rng(11);
  for (int Round = 0; Round < 400; ++Round) {
    const size_t Len = Round % 10 == 0 ? 4000 + Rng() % 5000 : Rng() % 200;
    std::string Data;
    for (size_t I = 0; I < Len; ++I) {
      const unsigned R = Rng() % 40;
      Data += R == 0 ? '\r' : R == 1 ? '\n' : static_cast<char>('a' + R % 26);
    }
    TMemoryStream S(Data);
    TLinedStreamWrapper W(&S);
    std::string WantCarry;
    const std::vector<std::string> Want = Reference(Data, WantCarry);
    ASSERT_EQ(ReadAll(W), Want) << "round " << Round;
    ASSERT_EQ(W.Carry(), WantCarry) << "round " << Round;
  }
}

TEST(LinedStreamWrapper, LongLinesCrossBlocks) {
  const std::string Long(5000, 'x');
  TMemoryStream S(Long + "\r\n");
  TLinedStreamWrapper W(&S);
  std::string Line = "junk";
  W.ReadLine(Line);
  EXPECT_EQ(Line, "");
  EXPECT_FALSE(W.LineEnded());
  EXPECT_EQ(W.Carry().size(), 4096u);
  W.ReadLine(Line);
  EXPECT_EQ(Line, Long);
  EXPECT_TRUE(W.LineEnded());
  W.ReadLine(Line);
  EXPECT_EQ(Line, "");
  EXPECT_TRUE(W.Eof());

  // A line of 100 KB in a stream of many lines.
  const std::string Huge(100 * 1024, 'y');
  TMemoryStream S2("a\r\n" + Huge + "\r\nb\r\n");
  TLinedStreamWrapper W2(&S2);
  std::vector<std::string> NonEmpty;
  for (const auto& L : ReadAll(W2))
    if (!L.empty())
      NonEmpty.push_back(L);
  EXPECT_EQ(NonEmpty, (std::vector<std::string>{"a", Huge, "b"}));
}

TEST(LinedStreamWrapper, UnterminatedLineWaitsForItsEnd) {
  TMemoryStream S("abc\r\nxyz");
  TLinedStreamWrapper W(&S);
  std::string Line;
  W.ReadLine(Line);
  EXPECT_EQ(Line, "abc");
  W.ReadLine(Line);
  EXPECT_EQ(Line, "");
  EXPECT_TRUE(W.Eof());
  S.Append("\r\n");
  EXPECT_FALSE(W.Eof());
  W.ReadLine(Line);
  EXPECT_EQ(Line, "xyz");
}

TEST(LinedStreamWrapper, ShrunkStreamReadsAsFinished) {
  TMemoryStream S("abc\r\n");
  TLinedStreamWrapper W(&S);
  std::string Line;
  W.ReadLine(Line); // "abc"
  W.ReadLine(Line); // the LF left in the buffer
  S.Truncate(0);
  EXPECT_TRUE(W.Eof());
  W.ReadLine(Line);
  EXPECT_EQ(Line, "");
}

TEST(LinedStreamWrapper, WithoutStream) {
  TLinedStreamWrapper W;
  EXPECT_FALSE(W.Eof());
  std::string Line;
  try {
    W.ReadLine(Line);
    FAIL();
  } catch (const KelvoError& E) {
    EXPECT_STREQ(E.what(), "No inner stream set");
  }
}

namespace {
// A stream whose size query fails, as a broken network handle does.
class TBrokenSizeStream final : public TStream {
public:
  int32_t Read(char*, int32_t) override { return 0; }
  int64_t Position() const override { return 0; }
  void SetPosition(int64_t) override {}
  int64_t Size() const override { return -1; }
};
} // namespace

TEST(LinedStreamWrapper, UnknownSizeFails) {
  TBrokenSizeStream S;
  TLinedStreamWrapper W(&S);
  try {
    W.Eof();
    FAIL();
  } catch (const KelvoError& E) {
    EXPECT_STREQ(E.what(), "Reported size of file is now -1");
  }
}

TEST(LinedFileStream, ReadsAFileThatGrows) {
  TTempDir Dir;
  const std::string Path = Dir / "chat.log";
  WriteFile(Path, "");
  TLinedFileStream F(Path);
  EXPECT_TRUE(F.Eof());
  AppendFile(Path, "one\r\ntw");
  std::string Line;
  F.ReadLine(Line);
  EXPECT_EQ(Line, "one");
  F.ReadLine(Line);
  EXPECT_EQ(Line, "");
  EXPECT_TRUE(F.Eof());
  AppendFile(Path, "o\r\n");
  F.ReadLine(Line);
  EXPECT_EQ(Line, "two");
}

// Only a regular file with a size is read, and opening never waits: a FIFO
// without a writer, a device or a /proc file would hang the window or read
// as an empty log.
TEST(FileStream, RefusesWhatIsNotARegularFile) {
  TTempDir Dir;
  const std::string Fifo = Dir / "fifo";
  ASSERT_EQ(::mkfifo(Fifo.c_str(), 0600), 0);
  WriteFile(Dir / "empty.log", "");
  struct TCase {
    std::string Name;
    std::string Why; // "" = opens
  };
  std::vector<TCase> Cases = {
      {Dir / "missing.log", "No such file or directory"},
      {Dir.Path().string(), "Is a directory"},
      {Fifo, "not a regular file"},
      {"/dev/zero", "not a regular file"},
      {"/dev/null", "not a regular file"},
      {"/proc/self/status", "not a regular file"},
      {Dir / "empty.log", ""},
  };
  // Its size is 4096 whatever it holds: read by size it would never end.
  if (std::filesystem::exists("/sys/devices/system/cpu/online"))
    Cases.push_back({"/sys/devices/system/cpu/online", "not a regular file"});
  for (const auto& C : Cases) {
    try {
      TFileStream F(C.Name);
      EXPECT_EQ(C.Why, "") << C.Name;
      EXPECT_EQ(F.Size(), 0);
    } catch (const KelvoError& E) {
      EXPECT_EQ(std::string(E.what()), "Cannot open file " + C.Name + ": " + C.Why);
    }
  }
}

namespace {
// Every result of ReadLine (with whether it ended a line) until Eof.
std::vector<std::pair<std::string, bool>> Drain(TLinedStreamWrapper& W) {
  std::vector<std::pair<std::string, bool>> R;
  std::string Line;
  while (!W.Eof()) {
    W.ReadLine(Line);
    R.emplace_back(Line, W.LineEnded());
  }
  return R;
}
} // namespace

// The file is read in pieces larger than the reader's blocks, but the reader
// must see the same 4096-byte blocks as from a plain stream: where a block
// ends decides what a stray LF drops. The same bytes, growing in steps, go
// through memory and through files read ahead by various amounts, with
// lines crossing the block and piece boundaries.
TEST(FileStream, ReadingAheadHandsOutTheSameLines) {
  std::mt19937 Rng(5);
  std::string Data;
  while (Data.size() < 3 * TFileStream::DefaultReadAhead) {
    const unsigned R = Rng() % 100;
    const size_t Len = R < 3 ? 4000 + Rng() % 9000 : Rng() % 120;
    for (size_t I = 0; I < Len; ++I)
      Data += static_cast<char>('a' + Rng() % 26);
    Data += R < 6 ? "\n" : R < 8 ? "\r" : "\r\n"; // a few stray LFs and bare CRs
  }
  // Cut where a writer might stop: inside lines and right at block ends.
  std::vector<size_t> Cuts = {0,
                              4096,
                              4097,
                              100000,
                              TFileStream::DefaultReadAhead - 1,
                              TFileStream::DefaultReadAhead + 5000,
                              Data.size() - 3,
                              Data.size()};
  for (const int32_t Ahead : {TFileStream::DefaultReadAhead, 4096, 5000, 12289, 65536}) {
    SCOPED_TRACE(Ahead);
    TTempDir Dir;
    const std::string Path = Dir / "chat.log";
    WriteFile(Path, "");
    TMemoryStream Mem;
    TFileStream File(Path, Ahead);
    TLinedStreamWrapper FromMem(&Mem), FromFile(&File);
    size_t Done = 0;
    for (const size_t Cut : Cuts) {
      Mem.Append(std::string_view(Data).substr(Done, Cut - Done));
      AppendFile(Path, Data.substr(Done, Cut - Done));
      Done = Cut;
      ASSERT_EQ(Drain(FromFile), Drain(FromMem)) << "after " << Cut << " bytes";
      ASSERT_EQ(FromFile.Carry(), FromMem.Carry());
      ASSERT_EQ(File.Position(), Mem.Position());
    }
    ASSERT_EQ(File.Size(), static_cast<int64_t>(Data.size()));
  }
}

// Moving the position from outside (a rewind, a seek) drops what was read
// ahead: the file may have been rewritten meanwhile.
TEST(FileStream, MovingThePositionReadsTheFileAnew) {
  TTempDir Dir;
  const std::string Path = Dir / "chat.log";
  WriteFile(Path, std::string(10000, 'a'));
  TFileStream F(Path, 8192);
  char Buf[4096];
  ASSERT_EQ(F.Read(Buf, 4096), 4096);
  WriteFile(Path, std::string(10000, 'b'));
  for (const int64_t To : {int64_t{4096}, int64_t{0}}) {
    F.SetPosition(To);
    ASSERT_EQ(F.Read(Buf, 4096), 4096);
    EXPECT_EQ(std::string(Buf, 4096), std::string(4096, 'b')) << To;
  }
}

// The bytes before the read position as they were read: unchanged by
// appending, changed by rewriting, taken anew by a seek.
TEST(FileStream, NoticesBytesBeforeThePositionRewritten) {
  TTempDir Dir;
  const std::string Path = Dir / "chat.log";
  const std::string Text(200, 'a');
  WriteFile(Path, Text);
  TFileStream F(Path, 4096);
  EXPECT_FALSE(F.BytesBeforePositionChanged()); // nothing read yet
  char Buf[150];
  ASSERT_EQ(F.Read(Buf, 150), 150);
  EXPECT_FALSE(F.BytesBeforePositionChanged());
  AppendFile(Path, "more");
  EXPECT_FALSE(F.BytesBeforePositionChanged());
  // Only the byte just before the position differs.
  WriteFile(Path, Text.substr(0, 149) + "b" + Text.substr(150) + "more and longer");
  EXPECT_TRUE(F.BytesBeforePositionChanged());
  F.SetPosition(F.Size());
  EXPECT_FALSE(F.BytesBeforePositionChanged());
  WriteFile(Path, "x");
  EXPECT_TRUE(F.BytesBeforePositionChanged());
  // Reads of fewer bytes than the fingerprint holds shift it along.
  WriteFile(Path, Text);
  F.SetPosition(100);
  ASSERT_EQ(F.Read(Buf, 10), 10);
  ASSERT_EQ(F.Read(Buf, 1), 1);
  EXPECT_FALSE(F.BytesBeforePositionChanged());
  WriteFile(Path, std::string(48, 'a') + "c" + std::string(151, 'a'));
  EXPECT_TRUE(F.BytesBeforePositionChanged()); // byte 48 of 111: 63 before the position
}
