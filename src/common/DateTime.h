#pragma once
// Date-time as a double: whole days since 1899-12-30, the fraction is the time
// of day. The log clock and the relaunch time use it.
#include <string>

namespace kelvo {

using TDateTime = double;

constexpr double SecsPerDay = 86400.0;
constexpr double MSecsPerDay = 86400000.0;

// REQUIRES nothing; throws KelvoError("Invalid argument to date encode") for a
// day that does not exist (years 1-9999).
TDateTime EncodeDate(int Year, int Month, int Day);
// Throws KelvoError("Invalid argument to time encode") unless 0 <= Hour < 24,
// 0 <= Min < 60, 0 <= Sec < 60, 0 <= MSec < 1000.
TDateTime EncodeTime(int Hour, int Min, int Sec, int MSec);

struct TDateTimeParts {
  int Year, Month, Day, Hour, Min, Sec, MSec;
};
// Splits a date-time into its civil parts (rounded to the millisecond).
TDateTimeParts DecodeDateTime(TDateTime DT);

// "YYYY-MM-DD HH:MM:SS".
std::string FormatIsoDateTime(TDateTime DT);
// "hh:nn:ss", 24-hour.
std::string FormatClockTime(TDateTime DT);
// "dd mmm @ hh:nn" with the locale's abbreviated month name (LC_TIME), in
// UTF-8 whatever the locale's character set: a month name such as "мар" has
// no place in the game's Latin-1 text.
std::string FormatSessionTime(TDateTime DT);

} // namespace kelvo
