#pragma once
#include "platform/Clock.h"
#include "platform/Sound.h"

namespace kelvo {

// Sounds on the desktop. Silent for now: a tone still takes its time, so the
// steps that follow it come when they would, and a named sound or a sound
// file plays nothing. The tradeskill assist brings the sound libraries.
class TLinuxSound final : public TSound {
public:
  // Clock must outlive this object; its Sleep makes a tone's duration.
  explicit TLinuxSound(TClock& Clock) : FClock(Clock) {}
  void Beep(uint32_t Frequency, uint32_t Milliseconds) override;
  void PlaySound(const std::string& Name) override;

private:
  TClock& FClock;
};

} // namespace kelvo
