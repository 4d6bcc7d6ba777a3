#include "common/Text.h"

#include <gtest/gtest.h>

using namespace kelvo;

TEST(Text, CutIsOneBasedAndClamped) {
  struct {
    int Pos, Count;
    const char* Want;
  } Cases[] = {
      {1, 3, "abc"}, {2, 2, "bc"}, {0, 2, "ab"}, {-5, 1, "a"}, {4, 10, "def"},
      {6, 1, "f"},   {7, 1, ""},   {3, -1, ""},  {3, 0, ""},
  };
  for (const auto& C : Cases)
    EXPECT_EQ(Cut("abcdef", C.Pos, C.Count), C.Want) << C.Pos << "," << C.Count;
  EXPECT_EQ(TextPos("cd", "abcdef"), 3);
  EXPECT_EQ(TextPos("x", "abcdef"), 0);
  EXPECT_EQ(TextPos("", "abcdef"), 0);
}

TEST(Text, CaseFoldingCoversLatin1Capitals) {
  EXPECT_TRUE(SameText("Goblin", "gOBLIN"));
  EXPECT_TRUE(SameText("\xC0\xC9\xDE", "\xE0\xE9\xFE")); // ÀÉÞ and àéþ
  EXPECT_FALSE(SameText("\xD7", "\xF7"));                // × and ÷ are not a pair
  EXPECT_FALSE(SameText("abc", "abcd"));
  EXPECT_LT(CompareText("apple", "Banana"), 0);
  EXPECT_EQ(CompareText("ABC", "abc"), 0);
  EXPECT_LT(CompareText("ab", "abc"), 0);
}

TEST(Text, StrToIntDef) {
  struct {
    const char* Text;
    int32_t Want;
  } Cases[] = {
      {"12", 12},
      {"  7", 7},
      {"-1", -1},
      {"+3", 3},
      {"0x3E8", 1000},
      {"0X3e8", 1000},
      {"$3E8", 1000},
      {"$FFFFFFFF", -1},
      {"2147483647", 2147483647},
      {"2147483648", -99},
      {"-2147483648", INT32_MIN},
      {"", -99},
      {"1a", -99},
      {"a1", -99},
      {"12 ", -99},
      {"$", -99},
      {"0x", -99},
      {"$123456789", -99},
  };
  for (const auto& C : Cases)
    EXPECT_EQ(StrToIntDef(C.Text, -99), C.Want) << C.Text;
}

TEST(Text, TrimAndUtf8) {
  EXPECT_EQ(TrimView(" \t\x01 Apple \r"), "Apple");
  EXPECT_EQ(TrimView("  "), "");
  EXPECT_EQ(Latin1ToUtf8("caf\xE9"), "caf\xC3\xA9");
  EXPECT_EQ(Latin1ToUtf8(std::string("a\0b", 3)), std::string("a\0b", 3));
  EXPECT_EQ(Latin1ToUtf8("\xFF"), "\xC3\xBF");
}
