#include "input/LinedFileStream.h"

#include "TestUtil.h"
#include "common/KelvoError.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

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

TEST(LinedStreamWrapper, SplitsAtCarriageReturn) {
  struct {
    std::string Data;
    std::vector<std::string> Lines;
    std::string Carry;
  } Cases[] = {
      {"abc\r\ndef\r\n", {"abc", "def", ""}, ""},
      {"\r\n\r\n", {"", "", ""}, ""},
      {"xyz", {""}, "xyz"},
      // LF-only ends give no lines and keep the text after the last LF.
      {"one\ntwo\nthree", {""}, "three"},
      // A bare CR ends a line too; NUL and high bytes are data.
      {std::string("a\0b\xFF\rc\r", 7), {std::string("a\0b\xFF", 4), "c"}, ""},
      {"", {}, ""},
  };
  for (const auto& C : Cases) {
    TMemoryStream S(C.Data);
    TLinedStreamWrapper W(&S);
    EXPECT_EQ(ReadAll(W), C.Lines) << C.Data;
    EXPECT_EQ(W.Carry(), C.Carry) << C.Data;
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
  EXPECT_EQ(W.Carry().size(), 4096u);
  W.ReadLine(Line);
  EXPECT_EQ(Line, Long);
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
  EXPECT_THROW(TLinedFileStream(Dir / "missing.log"), KelvoError);
  EXPECT_THROW(TLinedFileStream(Dir.Path().string()), KelvoError);
}
