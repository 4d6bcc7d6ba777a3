#include "platform/linux/LinuxClock.h"

#include <chrono>
#include <ctime>
#include <thread>
#include <time.h>

namespace kelvo {

uint32_t TLinuxClock::GetTickCount() {
  // The coarse clock ticks every few milliseconds, as fine as a tick count
  // needs, and is read several times faster: the parser reads it on every
  // attack line.
  timespec Ts{};
  if (clock_gettime(CLOCK_MONOTONIC_COARSE, &Ts) != 0)
    clock_gettime(CLOCK_MONOTONIC, &Ts);
  const uint64_t Ms =
      static_cast<uint64_t>(Ts.tv_sec) * 1000u + static_cast<uint64_t>(Ts.tv_nsec) / 1000000u;
  return static_cast<uint32_t>(Ms);
}

double TLinuxClock::Now() {
  using namespace std::chrono;
  const auto T = system_clock::now();
  const std::time_t Secs = system_clock::to_time_t(T);
  std::tm Local{};
  localtime_r(&Secs, &Local);
  const auto Ms = duration_cast<milliseconds>(T.time_since_epoch()).count() % 1000;
  // Days from 1899-12-30 to the local civil date, plus the local time of day.
  const sys_days Date{year{Local.tm_year + 1900} / month{static_cast<unsigned>(Local.tm_mon + 1)} /
                      day{static_cast<unsigned>(Local.tm_mday)}};
  const sys_days Epoch{year{1899} / December / 30};
  const double DayPart = static_cast<double>((Date - Epoch).count());
  const double TimePart =
      ((Local.tm_hour * 60 + Local.tm_min) * 60 + Local.tm_sec + Ms / 1000.0) / 86400.0;
  return DayPart + TimePart;
}

void TLinuxClock::Sleep(uint32_t Milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(Milliseconds));
}

} // namespace kelvo
