#pragma once
// The samples of one beep, kept apart from the audio output so they can be
// checked without a sound device.
#include <cstdint>
#include <span>

namespace kelvo {

// A sine tone of Frequency hertz lasting Milliseconds, as signed 16-bit mono
// samples at SampleRate. It fades in and out over FadeMs (at most half the
// tone each), so it starts and ends at zero and does not click. A frequency
// the rate cannot carry (0, or half the rate and above) is silence of the
// same length. Made piece by piece: a long tone needs no long buffer.
class TTone {
public:
  static constexpr uint32_t SampleRate = 48000;
  static constexpr uint32_t FadeMs = 5;
  // Half of full scale: loud enough to notice, far from clipping.
  static constexpr int16_t Amplitude = 16384;

  TTone(uint32_t Frequency, uint32_t Milliseconds);

  // The samples of the whole tone.
  uint64_t Size() const { return FSize; }
  // Samples From .. From + Out.size() - 1 of the tone into Out.
  // REQUIRES: From + Out.size() <= Size().
  void Fill(uint64_t From, std::span<int16_t> Out) const;

private:
  uint32_t FFrequency;
  uint64_t FSize;
  uint64_t FFade;
};

} // namespace kelvo
