#pragma once
// Pseudo-random numbers for the automation's random choices (the hunt
// assist's target roll and how often it presses the target key). Passed in,
// never a global, so tests can script the rolls.
#include <cstdint>

namespace kelvo {

class TRandom {
public:
  virtual ~TRandom() = default;
  // Starts a new sequence from Seed: the same seed gives the same numbers.
  virtual void Seed(uint64_t Seed) = 0;
  // A uniform number 0..Range-1; 0 when Range is 0 or below.
  virtual int32_t Next(int32_t Range) = 0;
};

} // namespace kelvo
