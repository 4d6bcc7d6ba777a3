#pragma once
// Sounds the tradeskill assist makes when a target quality is reached.
#include <cstdint>
#include <string>

namespace kelvo {

class TSound {
public:
  virtual ~TSound() = default;
  // One tone of Frequency hertz; returns when it has sounded for Milliseconds.
  virtual void Beep(uint32_t Frequency, uint32_t Milliseconds) = 0;
  // Starts playing Name in the background and returns at once: a named sound
  // of the desktop's sound theme, else a sound file of that name, else the
  // theme's default sound.
  virtual void PlaySound(const std::string& Name) = 0;
};

} // namespace kelvo
