#include "platform/linux/LinuxClock.h"

#include "common/DateTime.h"

#include <ctime>
#include <gtest/gtest.h>

using namespace kelvo;

TEST(LinuxClock, TickCountAdvancesWithSleep) {
  TLinuxClock Clock;
  const uint32_t Before = Clock.GetTickCount();
  Clock.Sleep(50);
  const uint32_t Elapsed = Clock.GetTickCount() - Before; // unsigned: wraps like the ticks
  // The coarse clock may lag by a few milliseconds; a slow machine only adds.
  EXPECT_GE(Elapsed, 40u);
}

TEST(LinuxClock, NowIsTheLocalDateTime) {
  TLinuxClock Clock;
  const std::time_t T = std::time(nullptr);
  std::tm Local{};
  localtime_r(&T, &Local);
  const TDateTimeParts P = DecodeDateTime(Clock.Now());
  EXPECT_EQ(P.Year, Local.tm_year + 1900);
  EXPECT_EQ(P.Month, Local.tm_mon + 1);
  // Within a minute of the C library's local time (midnight aside).
  const int Minutes = P.Hour * 60 + P.Min, Want = Local.tm_hour * 60 + Local.tm_min;
  EXPECT_LE(std::abs(Minutes - Want) % (24 * 60 - 1), 1);
}
