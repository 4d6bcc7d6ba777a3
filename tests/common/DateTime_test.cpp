/*
 * Checks dates kept as one number: whole days since 1899-12-30 plus the time of day as a fraction,
 * so that a date and a time can simply be added. The tests encode, decode and format such numbers
 * and check that impossible parts throw a KelvoError with a fixed text. The session format takes
 * its month name from the LC_TIME locale, which belongs to the whole process, so the tests using
 * it set that locale first.
 */
#include "common/DateTime.h"

#include "TestLocale.h"
#include "common/KelvoError.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>

using namespace kelvo;

TEST(DateTime, EncodeDateCountsDaysFrom1899) {
  EXPECT_EQ(EncodeDate(1899, 12, 30), 0);
  EXPECT_EQ(EncodeDate(1899, 12, 31), 1);
  EXPECT_EQ(EncodeDate(1900, 1, 1), 2);
  EXPECT_EQ(EncodeDate(2005, 1, 1), 38353);
  // Leap days are counted: 29 February 2004 lies 307 days before 1 January 2005, and 38353 - 307 =
  // 38046.
  EXPECT_EQ(EncodeDate(2004, 2, 29), 38046);
}

TEST(DateTime, ImpossibleDatesAndTimesFailWithTheirTexts) {
  const int BadDates[][3] = {{2005, 2, 29}, {2005, 13, 1}, {2005, 0, 1}, {2005, 4, 31},
                             {0, 1, 1},     {2005, 1, 0},  {2005, 1, -1}};
  for (const auto& D : BadDates) {
    // ADD_FAILURE is reached only if the call returns without throwing, and it names the date that
    // was wrongly accepted.
    try {
      EncodeDate(D[0], D[1], D[2]);
      ADD_FAILURE() << D[0] << "-" << D[1] << "-" << D[2];
    } catch (const KelvoError& E) {
      EXPECT_STREQ(E.what(), "Invalid argument to date encode");
    }
  }
  const int BadTimes[][4] = {
      {24, 0, 0, 0}, {0, 60, 0, 0}, {0, 0, 60, 0}, {0, 0, 0, 1000}, {-1, 0, 0, 0}};
  for (const auto& T : BadTimes) {
    try {
      EncodeTime(T[0], T[1], T[2], T[3]);
      ADD_FAILURE() << T[0] << ":" << T[1] << ":" << T[2];
    } catch (const KelvoError& E) {
      EXPECT_STREQ(E.what(), "Invalid argument to time encode");
    }
  }
}

TEST(DateTime, DecodeAndFormat) {
  const double DT = EncodeDate(2005, 1, 1) + EncodeTime(23, 59, 58, 0);
  EXPECT_EQ(FormatIsoDateTime(DT), "2005-01-01 23:59:58");
  EXPECT_EQ(FormatIsoDateTime(0), "1899-12-30 00:00:00");
  EXPECT_EQ(FormatIsoDateTime(EncodeDate(2004, 2, 29) + 1), "2004-03-01 00:00:00");
  // Four milliseconds are a tiny fraction beside a day count of five digits, so decoding has to
  // round to the nearest millisecond to get them back.
  const TDateTimeParts P = DecodeDateTime(EncodeDate(2026, 12, 12) + EncodeTime(1, 2, 3, 4));
  EXPECT_EQ(P.Year, 2026);
  EXPECT_EQ(P.Month, 12);
  EXPECT_EQ(P.Day, 12);
  EXPECT_EQ(P.Hour, 1);
  EXPECT_EQ(P.Min, 2);
  EXPECT_EQ(P.Sec, 3);
  EXPECT_EQ(P.MSec, 4);
}

TEST(DateTime, SessionTimeHasTheDayTheMonthNameAndTheMinute) {
  std::setlocale(LC_TIME, "C");
  // The seconds are cut off and not rounded: 9:02:59 still shows 09:02.
  EXPECT_EQ(FormatSessionTime(EncodeDate(2006, 1, 5) + EncodeTime(9, 2, 59, 0)), "05 Jan @ 09:02");
  EXPECT_EQ(FormatSessionTime(EncodeDate(2006, 12, 31) + EncodeTime(23, 59, 0, 0)),
            "31 Dec @ 23:59");
}

// The locale's month name comes out in UTF-8, whatever the locale's own
// character set: a German one in Latin-1 too, and a Russian one.
TEST(DateTime, SessionTimeHasTheLocalesMonthNameInUtf8) {
  const struct {
    const char* Locale;
    const char* Want;
  } Cases[] = {
      {"de_DE.UTF-8", "01 M\u00e4r @ 19:02"},
      {"de_DE", "01 M\u00e4r @ 19:02"}, // ISO-8859-1
      {"ru_RU.UTF-8", "01 \u043c\u0430\u0440 @ 19:02"},
  };
  // This runs before any setting is changed, so a skipped test leaves nothing to undo. Why holds
  // the reason a locale could not be built.
  for (const auto& C : Cases)
    if (const std::string Why = test::TTestLocales::Build(C.Locale); !Why.empty())
      GTEST_SKIP() << Why;
  // LOCPATH tells the C library where to look for locales, so it must be set before setlocale is
  // called with one of these names.
  setenv("LOCPATH", test::TTestLocales::Folder().c_str(), 1);
  for (const auto& C : Cases) {
    ASSERT_NE(std::setlocale(LC_TIME, C.Locale), nullptr) << C.Locale;
    EXPECT_EQ(FormatSessionTime(EncodeDate(2026, 3, 1) + EncodeTime(19, 2, 11, 0)), C.Want)
        << C.Locale;
  }
  // Locale and environment outlive the test, so both are put back for the tests that run after it.
  std::setlocale(LC_TIME, "C");
  unsetenv("LOCPATH");
}
