#pragma once
#include "platform/Clock.h"

namespace kelvo {

// A clock that moves only when told: Sleep advances the tick count at once,
// so tests of timed steps run without waiting.
class TFakeClock final : public TClock {
public:
  uint32_t Tick = 0;
  double NowValue = 0;

  uint32_t GetTickCount() override { return Tick; }
  double Now() override { return NowValue; }
  void Sleep(uint32_t Milliseconds) override {
    Tick += Milliseconds;
    NowValue += Milliseconds / 86400000.0;
  }
};

} // namespace kelvo
