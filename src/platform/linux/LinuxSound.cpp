#include "platform/linux/LinuxSound.h"

namespace kelvo {

void TLinuxSound::Beep(uint32_t, uint32_t Milliseconds) {
  FClock.Sleep(Milliseconds);
}

void TLinuxSound::PlaySound(const std::string&) {}

} // namespace kelvo
