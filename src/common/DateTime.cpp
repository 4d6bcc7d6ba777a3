/*
 * Converts between calendar fields and a day count held in a double. The encoders check their
 * input and throw, and a date and a time of day encoded separately can be added to give one
 * moment. Going back, the formatters all split the value with DecodeDateTime, so they agree on how
 * it is rounded.
 */
#include "common/DateTime.h"

#include "common/KelvoError.h"
#include "common/Text.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <cwchar>
#include <iterator>

namespace kelvo {

namespace {
// Day 0 of the date-time scale.
constexpr std::chrono::sys_days Epoch =
    std::chrono::sys_days{std::chrono::year{1899} / std::chrono::December / 30};
} // namespace

TDateTime EncodeDate(int Year, int Month, int Day) {
  using namespace std::chrono;
  // Negative values become 0, which is no valid month or day, instead of turning into huge
  // unsigned numbers.
  const year_month_day Ymd{year{Year}, month{static_cast<unsigned>(Month < 0 ? 0 : Month)},
                           day{static_cast<unsigned>(Day < 0 ? 0 : Day)}};
  // The plain ranges are tested on the ints because the chrono types store narrower values; ok()
  // then catches days such as 30 February.
  if (Year < 1 || Year > 9999 || Month < 1 || Month > 12 || Day < 1 || !Ymd.ok())
    throw KelvoError("Invalid argument to date encode");
  return static_cast<double>((sys_days{Ymd} - Epoch).count());
}

TDateTime EncodeTime(int Hour, int Min, int Sec, int MSec) {
  if (Hour < 0 || Hour >= 24 || Min < 0 || Min >= 60 || Sec < 0 || Sec >= 60 || MSec < 0 ||
      MSec >= 1000)
    throw KelvoError("Invalid argument to time encode");
  // The sum stays below 86400000 and so fits an int; the divisor is a double, so noon gives
  // 43200000 / 86400000 = 0.5.
  return (((Hour * 60 + Min) * 60 + Sec) * 1000 + MSec) / MSecsPerDay;
}

TDateTimeParts DecodeDateTime(TDateTime DT) {
  using namespace std::chrono;
  // Rounding comes before the split, so a time within half a millisecond of midnight carries into
  // the next day.
  const auto TotalMs = static_cast<long long>(std::llround(DT * MSecsPerDay));
  long long Days = TotalMs / 86400000LL;
  long long Ms = TotalMs % 86400000LL;
  // Division truncates towards zero, so moments before day 0 need a borrow: -0.25 gives day 0 and
  // -21600000 ms, which becomes day -1 at 18:00.
  if (Ms < 0) {
    Ms += 86400000LL;
    --Days;
  }
  const year_month_day Ymd{Epoch + days{Days}};
  TDateTimeParts P{};
  P.Year = static_cast<int>(Ymd.year());
  P.Month = static_cast<int>(static_cast<unsigned>(Ymd.month()));
  P.Day = static_cast<int>(static_cast<unsigned>(Ymd.day()));
  P.Hour = static_cast<int>(Ms / 3600000);
  P.Min = static_cast<int>(Ms / 60000 % 60);
  P.Sec = static_cast<int>(Ms / 1000 % 60);
  P.MSec = static_cast<int>(Ms % 1000);
  return P;
}

std::string FormatIsoDateTime(TDateTime DT) {
  const TDateTimeParts P = DecodeDateTime(DT);
  char Buf[64];
  std::snprintf(Buf, sizeof Buf, "%04d-%02d-%02d %02d:%02d:%02d", P.Year, P.Month, P.Day, P.Hour,
                P.Min, P.Sec);
  return Buf;
}

std::string FormatClockTime(TDateTime DT) {
  const TDateTimeParts P = DecodeDateTime(DT);
  char Buf[16];
  std::snprintf(Buf, sizeof Buf, "%02d:%02d:%02d", P.Hour, P.Min, P.Sec);
  return Buf;
}

std::string FormatSessionTime(TDateTime DT) {
  const TDateTimeParts P = DecodeDateTime(DT);
  std::tm Tm{};
  Tm.tm_year = P.Year - 1900;
  Tm.tm_mon = P.Month - 1;
  Tm.tm_mday = P.Day;
  Tm.tm_hour = P.Hour;
  Tm.tm_min = P.Min;
  Tm.tm_sec = P.Sec;
  // The wide form, which the C library gives from the locale's own names
  // whatever character set LC_CTYPE has, is then written as UTF-8.
  wchar_t Buf[64];
  // N is 0 if the text does not fit, and the result is then empty.
  const size_t N = std::wcsftime(Buf, std::size(Buf), L"%d %b @ %H:%M", &Tm);
  std::string Out;
  for (size_t I = 0; I < N; ++I)
    AppendUtf8(Out, static_cast<char32_t>(Buf[I]));
  return Out;
}

} // namespace kelvo
