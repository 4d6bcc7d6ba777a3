/*
 * Checks the text helpers: one-based cutting and searching, case folding, integer parsing,
 * trimming, Latin-1 conversion and hashing. Most tests compare with literal results, while the
 * search is measured against std::string::find on generated lines and the hash against SameText,
 * whose notion of equality it has to share.
 */
#include "common/Text.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>

using namespace kelvo;

// A position below 1 moves up to 1 with the count unchanged, so {0, 2} gives "ab" and not "a".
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
  // An empty pattern counts as not found, unlike std::string::find, which would report offset 0.
  EXPECT_EQ(TextPos("", "abcdef"), 0);
}

// The vector search against a plain one: patterns of every length placed at
// every offset of lines that cross the sixteen-byte steps, with near misses
// (same inner bytes, other ends) in front and bytes 0x80-0xFF and NUL around.
TEST(Text, TextPosFindsTheFirstPlaceLikeAPlainSearch) {
  // The fixed seed makes every run generate the same lines, so a failure can be repeated.
  std::mt19937 Rng(7);
  const std::string Alphabet = std::string(" ab\0\xE9") + "\xFF";
  const auto Random = [&](size_t N) {
    std::string S;
    for (size_t I = 0; I < N; ++I)
      S += Alphabet[Rng() % Alphabet.size()];
    return S;
  };
  int Checked = 0;
  for (size_t M = 1; M <= 14; ++M) {
    for (size_t N = 0; N <= 70; ++N) {
      for (int Round = 0; Round < 6; ++Round) {
        const std::string Sub = Random(M);
        std::string S = Random(N);
        // Rounds 0 and 1 stay purely random, 2 and 3 have the pattern planted, and 4 and 5 may
        // also get a near miss.
        if (Round >= 2 && N >= M) {
          const size_t At = Rng() % (N - M + 1);
          S.replace(At, M, Sub);
          // At is the divisor below, so it must not be zero.
          if (Round >= 4 && At > 0 && M >= 3) { // a near miss before the match
            std::string Near = Sub;
            Near.front() = Near.front() == 'a' ? 'b' : 'a';
            // Inserting before At shifts the planted pattern right without splitting it, and makes
            // the line M bytes longer.
            S.replace(Rng() % At, 0, Near);
          }
        }
        // Searched only after all edits, because random bytes may hold the pattern earlier than
        // the planted copy.
        const size_t Want = S.find(Sub);
        EXPECT_EQ(TextPos(Sub, S), Want == std::string::npos ? 0 : static_cast<int>(Want) + 1)
            << "Sub length " << M << ", line length " << S.size();
        ++Checked;
      }
    }
  }
  // The loops make 14 * 71 * 6 = 5964 checks.
  EXPECT_GT(Checked, 5000);
}

TEST(Text, CaseFoldingCoversLatin1Capitals) {
  EXPECT_TRUE(SameText("Goblin", "gOBLIN"));
  EXPECT_TRUE(SameText("\xC0\xC9\xDE", "\xE0\xE9\xFE")); // ÀÉÞ and àéþ
  EXPECT_FALSE(SameText("\xD7", "\xF7"));                // × and ÷ are not a pair
  EXPECT_FALSE(SameText("abc", "abcd"));
  // Unfolded bytes would order these the other way, since 'B' (0x42) is below 'a' (0x61).
  EXPECT_LT(CompareText("apple", "Banana"), 0);
  EXPECT_EQ(CompareText("ABC", "abc"), 0);
  EXPECT_LT(CompareText("ab", "abc"), 0);
}

// The default -99 is no row's valid result, so it always means rejection. Leading spaces pass but
// trailing ones do not, and eight hex digits fill the 32 bits, making $FFFFFFFF -1.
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
  // The explicit length keeps the NUL, at which a plain literal would end.
  EXPECT_EQ(Latin1ToUtf8(std::string("a\0b", 3)), std::string("a\0b", 3));
  EXPECT_EQ(Latin1ToUtf8("\xFF"), "\xC3\xBF");
}

TEST(Text, FoldedHashAgreesWithSameText) {
  // Names SameText finds equal must hash alike, at every length around the
  // eight-byte steps.
  const std::string Base = "Rusty Sword of the \xC9lan\xC0";
  // Base has 24 bytes, so the prefixes run from empty through three full steps.
  for (size_t Len = 0; Len <= Base.size(); ++Len) {
    const std::string A = Base.substr(0, Len);
    const std::string B = FoldCase(A);
    std::string C = A;
    for (char& Ch : C)
      if (Ch >= 'a' && Ch <= 'z')
        Ch = static_cast<char>(Ch - 32);
    ASSERT_TRUE(SameText(A, C));
    EXPECT_EQ(FoldedHash(A, 7), FoldedHash(B, 7)) << Len;
    EXPECT_EQ(FoldedHash(A, 7), FoldedHash(C, 7)) << Len;
  }
  // Different names, seeds and lengths (trailing zero bytes) tell apart.
  EXPECT_NE(FoldedHash("Bone", 0), FoldedHash("Bone", 1));
  EXPECT_NE(FoldedHash("a", 0), FoldedHash(std::string("a\0", 2), 0));
  EXPECT_NE(FoldedHash("", 0), FoldedHash(std::string("\0", 1), 0));
  std::set<uint64_t> Seen;
  for (int I = 0; I < 20000; ++I)
    Seen.insert(FoldedHash("Item " + std::to_string(I), 0));
  EXPECT_EQ(Seen.size(), 20000u);
}
