#pragma once
#include "platform/Random.h"

#include <random>

namespace kelvo {

// A Mersenne twister, seeded from the system's entropy when made.
class TLinuxRandom final : public TRandom {
public:
  TLinuxRandom();
  void Seed(uint64_t Seed) override;
  int32_t Next(int32_t Range) override;

private:
  std::mt19937_64 FEngine;
};

} // namespace kelvo
