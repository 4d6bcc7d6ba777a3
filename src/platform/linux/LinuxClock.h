#pragma once
#include "platform/Clock.h"

namespace kelvo {

// The real clock: a monotonic tick count and the local time zone's date-time.
class TLinuxClock final : public TClock {
public:
  uint32_t GetTickCount() override;
  double Now() override;
  void Sleep(uint32_t Milliseconds) override;
};

} // namespace kelvo
