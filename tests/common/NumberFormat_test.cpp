/*
 * Checks number-to-text helpers against tables of literal inputs and expected strings; a failing
 * table row prints its input.
 */
#include "common/NumberFormat.h"

#include <gtest/gtest.h>

using namespace kelvo;

TEST(NumberFormat, Thousands) {
  struct {
    int64_t N;
    const char* Want;
  } Cases[] = {{0, "0"},
               {7, "7"},
               {999, "999"},
               {1000, "1,000"},
               {1005, "1,005"},
               {1000123, "1,000,123"},
               {2147483647, "2,147,483,647"},
               {9876543210123LL, "9,876,543,210,123"}};
  for (const auto& C : Cases) {
    EXPECT_EQ(FormatThousands64(C.N), C.Want) << C.N;
    // 9876543210123 is the one row that would not survive the narrowing cast.
    if (C.N <= INT32_MAX) {
      EXPECT_EQ(FormatThousands(static_cast<int32_t>(C.N)), C.Want) << C.N;
    }
  }
}

// Below ten the expected text has one rounded decimal, omitted when zero (9.97 gives 10%); from
// ten up decimals are cut (12.9 gives 12%).
TEST(NumberFormat, Percent) {
  struct {
    double X;
    const char* Want;
  } Cases[] = {{0, "0%"},     {0.04, "0%"},  {2.34, "2.3%"}, {9.97, "10%"},   {10, "10%"},
               {12.9, "12%"}, {100, "100%"}, {0.05, "0.1%"}, {16.666, "16%"}, {5, "5%"}};
  for (const auto& C : Cases)
    EXPECT_EQ(FormatPercent(C.X), C.Want) << C.X;
  EXPECT_STREQ(YesNo(true), "Y");
  EXPECT_STREQ(YesNo(false), "N");
}
