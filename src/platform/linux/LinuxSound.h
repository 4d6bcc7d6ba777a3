#pragma once
// Sounds on the Linux desktop: beep tones through the sound server
// (PulseAudio's simple API, which PipeWire serves too) and named sounds of
// the freedesktop sound theme or sound files through libcanberra.
//
// Thread: GUI only.
#include "platform/Clock.h"
#include "platform/Sound.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct pa_simple;  // libpulse-simple's connection
struct ca_context; // libcanberra's context

namespace kelvo {

class TTone;

// The sound server is reached at the first sound, not at start-up, and the
// connection is kept for the sounds that follow. Without a server or a sound
// device nothing is heard and nothing fails: OnWarning hears why, once, and
// once more only if sound worked in between; a tone still takes its time.
// A failed connection is tried again at the first sound RetryMs or more
// after the failure.
class TLinuxSound final : public TSound {
public:
  static constexpr uint32_t RetryMs = 10000;
  // The theme's sound when a name is neither a sound of the theme nor a file.
  static const char* const DefaultEventId;

  // Clock must outlive this object; its Sleep makes a tone's duration.
  explicit TLinuxSound(TClock& Clock);
  ~TLinuxSound() override;
  TLinuxSound(const TLinuxSound&) = delete;
  TLinuxSound& operator=(const TLinuxSound&) = delete;

  // Why nothing can be heard, as one line for the debug log; empty: unheard.
  std::function<void(const std::string&)> OnWarning;

  // Sounds the tone while the clock sleeps through its duration, so the
  // window stays painted; only the last few milliseconds of the sound
  // server's latency are waited for in the server's call.
  void Beep(uint32_t Frequency, uint32_t Milliseconds) override;
  // Name is first a sound of the theme (the Windows system sound names map
  // to their freedesktop likes, see ThemeEventId), then a sound file, then
  // DefaultEventId.
  void PlaySound(const std::string& Name) override;

  // The theme's event id for Name: a Windows system sound alias such as
  // "SystemExclamation" (in any letter case) becomes the freedesktop sound
  // of the same purpose; any other name stays as it is.
  static std::string ThemeEventId(const std::string& Name);

private:
  // When a connection was last found missing, so it is not tried per tone.
  struct TRetry {
    bool Failed = false;
    uint32_t FailedAt = 0;
  };

  bool MayTry(const TRetry& Retry);
  void Failed(TRetry& Retry, const std::string& Why);
  void Warn(const std::string& Why);
  bool OpenTones();
  void CloseTones(int Error);
  void WriteTone(const TTone& Tone, uint64_t& Written, uint64_t Until);
  bool OpenEvents();
  int PlayEvent(const char* Property, const std::string& Value);

  TClock& FClock;
  bool FWarned = false;
  pa_simple* FTones = nullptr;
  TRetry FTonesRetry;
  std::vector<int16_t> FBuffer;
  ca_context* FEvents = nullptr;
  TRetry FEventsRetry;
};

} // namespace kelvo
