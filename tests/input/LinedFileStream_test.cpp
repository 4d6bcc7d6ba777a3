#include "input/LinedFileStream.h"

#include "TestUtil.h"
#include "common/KelvoError.h"

#include <gtest/gtest.h>

using namespace kelvo;
using namespace kelvo::test;

namespace {
// Reads every line available now, as ReadLine hands them out.
std::vector<std::string> ReadAll(TLinedStreamWrapper& W) {
  std::vector<std::string> Lines;
  std::string Line;
  while (!W.Eof()) {
    W.ReadLine(Line);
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
