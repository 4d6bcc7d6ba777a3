#pragma once
// Everything the engine needs of the system, in one bundle handed to it by
// the program (Linux backends) or by a test (fakes). Each member must outlive
// every object the bundle is given to.
#include "platform/Clock.h"
#include "platform/Http.h"
#include "platform/Keyboard.h"
#include "platform/ProcessLauncher.h"
#include "platform/Random.h"
#include "platform/Sound.h"
#include "platform/WindowSystem.h"

namespace kelvo {

struct TPlatform {
  TClock& Clock;
  TKeyboard& Keyboard;
  TWindowSystem& Windows;
  TRandom& Random;
  TSound& Sound;
  TProcessLauncher& Processes;
  THttp& Http;
};

} // namespace kelvo
