/*
 * Turns a clock in seconds since 1970 into line stamps and dated session headers, and shapes
 * numbers and item names for the log. The clock is split by SecsPerDay: the remainder gives the
 * time, the quotient the date.
 */
#include "LogText.h"

#include <cstdio>

namespace kelvo::bench {

namespace {

// Starts with Thu because day 0, 1 January 1970, was a Thursday; day 12784 leaves remainder 2 and
// gives Sat.
constexpr const char* DayNames[] = {"Thu", "Fri", "Sat", "Sun", "Mon", "Tue", "Wed"};
constexpr const char* MonthNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

struct TCivil {
  int Year, Month, Day;
};

// Days since 1970-01-01 to the civil date (proleptic Gregorian).
TCivil CivilFromDays(int64_t Z) {
  // Counts from 1 March of year 0, so a leap day ends its year. Day 12784 becomes 732252, which is
  // five 400-year eras and 1767 days, and comes out as 1 January 2005.
  Z += 719468;
  const int64_t Era = (Z >= 0 ? Z : Z - 146096) / 146097;
  const int64_t Doe = Z - Era * 146097;
  const int64_t Yoe = (Doe - Doe / 1460 + Doe / 36524 - Doe / 146096) / 365;
  const int64_t Doy = Doe - (365 * Yoe + Yoe / 4 - Yoe / 100);
  const int64_t Mp = (5 * Doy + 2) / 153;
  const int D = static_cast<int>(Doy - (153 * Mp + 2) / 5 + 1);
  const int M = static_cast<int>(Mp < 10 ? Mp + 3 : Mp - 9);
  return {static_cast<int>(Yoe + Era * 400 + (M <= 2)), M, D};
}

void Append2(std::string& Out, int64_t V) {
  Out.push_back(static_cast<char>('0' + V / 10 % 10));
  Out.push_back(static_cast<char>('0' + V % 10));
}

} // namespace

void AppendStamp(std::string& Out, int64_t Clock) {
  const int64_t S = Clock % SecsPerDay;
  Out.push_back('[');
  Append2(Out, S / 3600);
  Out.push_back(':');
  Append2(Out, S / 60 % 60);
  Out.push_back(':');
  Append2(Out, S % 60);
  Out += "] ";
}

void AppendHeader(std::string& Out, std::string_view Word, int64_t Clock) {
  // Clock must not be negative, or Days % 7 would index before the table.
  const int64_t Days = Clock / SecsPerDay;
  const int64_t S = Clock % SecsPerDay;
  const TCivil C = CivilFromDays(Days);
  char Buf[96];
  std::snprintf(Buf, sizeof Buf, "*** Chat Log %.*s: %s %s %02d %02d:%02d:%02d %04d\r\n",
                static_cast<int>(Word.size()), Word.data(), DayNames[Days % 7],
                MonthNames[C.Month - 1], C.Day, static_cast<int>(S / 3600),
                static_cast<int>(S / 60 % 60), static_cast<int>(S % 60), C.Year);
  Out += Buf;
}

std::string Thousands(int Value) {
  const std::string Digits = std::to_string(Value);
  std::string S;
  for (size_t I = 0; I < Digits.size(); ++I) {
    // 60000 gets its comma at I = 2, with three digits left.
    if (I > 0 && (Digits.size() - I) % 3 == 0)
      S += ',';
    S += Digits[I];
  }
  return S;
}

// Item must not be empty, as front reads its first letter.
std::string Article(std::string_view Item) {
  return std::string(std::string_view("aeiouAEIOU").find(Item.front()) == std::string_view::npos
                         ? "a "
                         : "an ") +
         std::string(Item);
}

} // namespace kelvo::bench
