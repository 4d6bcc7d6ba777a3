/*
 * Computes any stretch of a faded sine from sample positions alone, so pieces filled separately
 * join without a seam.
 */
#include "platform/linux/Tone.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kelvo {

TTone::TTone(uint32_t Frequency, uint32_t Milliseconds)
    : FFrequency(uint64_t(Frequency) * 2 < SampleRate ? Frequency : 0),
      FSize(uint64_t(Milliseconds) * SampleRate / 1000),
      FFade(std::min<uint64_t>(uint64_t(FadeMs) * SampleRate / 1000, FSize / 2)) {}

void TTone::Fill(uint64_t From, std::span<int16_t> Out) const {
  for (size_t I = 0; I < Out.size(); ++I) {
    const uint64_t N = From + I;
    if (FFrequency == 0) {
      Out[I] = 0;
      continue;
    }
    // The phase from whole numbers: exact however far into a long tone.
    const uint64_t Cycle = (FFrequency * (N % SampleRate)) % SampleRate;
    double Value = std::sin(2 * std::numbers::pi * double(Cycle) / SampleRate);
    const uint64_t FromEnd = FSize - 1 - N;
    // For tones of 10 ms or more FFade is 240, so sample 120 is scaled by 0.5. When FFade is 0
    // neither test holds and nothing is divided by zero.
    if (N < FFade || FromEnd < FFade)
      Value *= double(std::min(N, FromEnd)) / double(FFade);
    Out[I] = static_cast<int16_t>(std::lround(Value * Amplitude));
  }
}

} // namespace kelvo
