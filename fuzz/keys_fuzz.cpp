// libFuzzer target: arbitrary bytes as a key string, typed on a keyboard
// that only keeps count. Key strings come from players (profile values in the
// settings file, text asked for in chat), so every one must either be typed
// or be refused with KelvoError, and neither way may leave Shift, Control or
// Alt held down in the game: a key still down at the end is a finding, as is
// any other exception, a sanitizer report or a hang. (A key let go twice is
// not: a character's own Shift goes down and up around it even while a "+"
// holds Shift, so the "+" then lets go of a key already up, which the
// system ignores.) The clock's pauses are skipped.
#include "automation/sndkey32.h"
#include "common/KelvoError.h"
#include "platform/Keyboard.h"
#include "platform/UsLayout.h"
#include "platform/fake/FakeClock.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

using namespace kelvo;

namespace {

[[noreturn]] void Finding(const char* What) {
  std::fprintf(stderr, "FINDING: %s\n", What);
  std::abort();
}

// Counts events and follows which keys are down; stores nothing, so that a
// string asking for a key 65,535 times a hundred times over stays cheap.
class TCountingKeyboard final : public TKeyboard {
public:
  bool Down[256] = {};
  uint64_t Events = 0;
  bool NumLock = false;

  bool Available() override { return true; }
  void KeybdEvent(uint8_t Vk, uint8_t, uint32_t Flags) override {
    ++Events;
    Down[Vk] = (Flags & KEYEVENTF_KEYUP) == 0;
  }
  int16_t VkKeyScan(char Ch) override { return UsVkKeyScan(Ch); }
  uint32_t MapVirtualKey(uint32_t Vk) override {
    return Vk <= 0xFF ? UsScanCode(static_cast<uint8_t>(Vk)) : 0;
  }
  bool NumLockOn() override { return NumLock; }
  void SetNumLock(bool On) override { NumLock = On; }
  void DrainKeyMessages() override { ++Events; }
};

volatile uint64_t Sink;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string_view Keys(reinterpret_cast<const char*>(Data), Size);
  for (const bool Wait : {false, true}) {
    TCountingKeyboard Keyboard;
    TFakeClock Clock;
    try {
      Sink = Sink + SendKeyString(Keyboard, Clock, Keys, Wait);
    } catch (const KelvoError&) {
      // Refused: what came before was typed, the modifiers let go.
    }
    for (int Vk = 0; Vk < 256; ++Vk)
      if (Keyboard.Down[Vk])
        Finding("a key is still held down after the string");
    Sink = Sink + Keyboard.Events;
  }
  return 0;
}
