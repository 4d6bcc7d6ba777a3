#pragma once
// The system clock as the parser and the automation see it. Passed in by the
// owner, never reached through a global, so tests can run on a fake clock.
#include <cstdint>

namespace kelvo {

class TClock {
public:
  virtual ~TClock() = default;
  // Milliseconds since some fixed point; unsigned 32-bit, wraps after ~49 days.
  virtual uint32_t GetTickCount() = 0;
  // Local date-time (days since 1899-12-30, fraction = time of day).
  virtual double Now() = 0;
  virtual void Sleep(uint32_t Milliseconds) = 0;
};

} // namespace kelvo
