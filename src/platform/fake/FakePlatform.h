#pragma once
// A whole platform of fakes for tests: a clock that moves only when told,
// a keyboard and window system that record into one log, and the scripted
// fakes of the other services. Platform() hands them out as one bundle.
#include "platform/Platform.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeKeyboard.h"
#include "platform/fake/FakeServices.h"

#include <vector>

namespace kelvo {

struct TFakePlatform {
  std::vector<TKeyRecord> Keys;
  TFakeClock Clock;
  TFakeKeyboard Keyboard{Keys};
  TFakeWindowSystem Windows{Keys};
  TFakeRandom Random;
  TFakeSound Sound;
  TFakeProcessLauncher Processes;
  TFakeHttp Http;

  TFakePlatform() = default;
  TFakePlatform(const TFakePlatform&) = delete;
  TFakePlatform& operator=(const TFakePlatform&) = delete;

  TPlatform Platform() { return {Clock, Keyboard, Windows, Random, Sound, Processes, Http}; }
};

} // namespace kelvo
