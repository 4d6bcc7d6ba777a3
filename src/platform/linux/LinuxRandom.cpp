/*
 * Draws uniform integers from 0 to Range - 1; a Range of zero or less gives 0 without advancing
 * the engine.
 */
#include "platform/linux/LinuxRandom.h"

namespace kelvo {

TLinuxRandom::TLinuxRandom() {
  std::random_device Device;
  FEngine.seed((static_cast<uint64_t>(Device()) << 32) ^ Device());
}

void TLinuxRandom::Seed(uint64_t S) {
  FEngine.seed(S);
}

int32_t TLinuxRandom::Next(int32_t Range) {
  if (Range <= 0)
    return 0;
  return std::uniform_int_distribution<int32_t>(0, Range - 1)(FEngine);
}

} // namespace kelvo
