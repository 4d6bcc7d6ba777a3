/*
 * Checks the helpers that take a line of text apart. The word and number readers walk along the
 * text with a position that starts at 1 and is moved by each call, so that the next call can go on
 * from there. The tables therefore check the position afterwards as well as the result. The other
 * helpers cut a leading "the" and turn a month name into a number.
 */
#include "chatparse/TextHelpers.h"

#include <gtest/gtest.h>

using namespace kelvo;

// Pos ends on the character that stopped the word: in "  Lord-Mayor's" the word fills positions 3
// to 6, and Pos is left at 7, the hyphen.
TEST(TextHelpers, NextWord) {
  struct {
    const char* Text;
    int Pos;
    const char* Word;
    int PosAfter;
  } Cases[] = {
      {"  Lord-Mayor's", 1, "Lord", 7},
      {"abc def", 4, "def", 8},
      {"abc", 4, "", 4},
      {"...", 1, "", 4},
      {"x\xE9y", 1, "x", 2}, // accented letters end a word
      {"", 1, "", 1},
      {"ab", 9, "", 9}, // past the end: nothing, and Pos stays
  };
  for (const auto& C : Cases) {
    int Pos = C.Pos;
    EXPECT_EQ(NextWord(C.Text, Pos), C.Word) << C.Text;
    EXPECT_EQ(Pos, C.PosAfter) << C.Text;
  }
}

// A comma ends a plain number, so "1,000" gives 1. The other reader skips commas, a trailing one
// too: "12,345,678," starts at 3 and leaves Pos at 14.
TEST(TextHelpers, ReadNumbers) {
  struct {
    const char* Text;
    int Pos;
    int32_t Plain;
    int32_t Commas;
    int PosAfterCommas;
  } Cases[] = {
      {"You get 1,000 experience points", 9, 1, 1000, 14},
      {"abc", 1, 0, 0, 4},
      {"x 12,345,678, y", 1, 12, 12345678, 14},
      {"4294967297", 1, 1, 1, 11}, // 32-bit wrap
  };
  for (const auto& C : Cases) {
    int Pos = C.Pos;
    EXPECT_EQ(ReadNumber(C.Text, Pos), C.Plain) << C.Text;
    Pos = C.Pos;
    EXPECT_EQ(ReadNumberCommas(C.Text, Pos), C.Commas) << C.Text;
    EXPECT_EQ(Pos, C.PosAfterCommas) << C.Text;
  }
}

TEST(TextHelpers, StripTheAndMonths) {
  EXPECT_EQ(StripThe("The Orc"), "Orc");
  EXPECT_EQ(StripThe("the goblin"), "goblin");
  EXPECT_EQ(StripThe("THE x"), "x");
  EXPECT_EQ(StripThe("Theodore"), "Theodore");
  EXPECT_EQ(StripThe("the"), "the");
  EXPECT_EQ(StripThe("the "), "");
  EXPECT_EQ(StripThe("thE  x"), " x");
  EXPECT_EQ(StripThe("the\tx"), "the\tx");
  EXPECT_EQ(StripThe("th\xC5 x"), "th\xC5 x"); // a Latin-1 capital is not E
  EXPECT_EQ(StripThe(" the x"), " the x");
  EXPECT_EQ(MonthNumber("Jan"), 1);
  EXPECT_EQ(MonthNumber("Nov"), 11);
  // Month names are matched with case, and a name that is not recognised gives 12, the same as
  // December.
  EXPECT_EQ(MonthNumber("jan"), 12);
  EXPECT_EQ(MonthNumber("Foo"), 12);
}
