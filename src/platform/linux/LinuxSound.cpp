#include "platform/linux/LinuxSound.h"

#include "common/Text.h"
#include "platform/linux/Tone.h"

#include <canberra.h>
#include <pulse/error.h>
#include <pulse/simple.h>

#include <algorithm>

namespace kelvo {

namespace {

// A tone is written this far ahead of the clock, in pieces of at most
// StepMs, so the server never runs dry while the clock sleeps; the server's
// buffer (BufferMs) holds that much without making the write wait.
constexpr uint32_t AheadMs = 400;
constexpr uint32_t StepMs = 100;
constexpr uint32_t BufferMs = 500;
// Playback starts with this much buffered, not only once the buffer is
// full (the server's default), which would hold a short tone until drained.
constexpr uint32_t StartMs = 20;

constexpr uint64_t SamplesIn(uint32_t Milliseconds) {
  return uint64_t(Milliseconds) * TTone::SampleRate / 1000;
}

// Errors of one sound (unknown name, unreadable file) rather than of the
// connection: the next way of finding a sound is tried.
bool SoundNotPlayable(int Error) {
  switch (Error) {
  case CA_ERROR_NOTFOUND:
  case CA_ERROR_CORRUPT:
  case CA_ERROR_NOTSUPPORTED:
  case CA_ERROR_ACCESS:
  case CA_ERROR_IO:
  case CA_ERROR_TOOBIG:
  case CA_ERROR_INVALID:
    return true;
  default:
    return false;
  }
}

} // namespace

// "bell" is the freedesktop sound name of the generic alert (the terminal
// bell), the nearest to what Windows plays as its default sound; themes
// that use the freedesktop names have it, the freedesktop theme included.
const char* const TLinuxSound::DefaultEventId = "bell";

TLinuxSound::TLinuxSound(TClock& Clock) : FClock(Clock) {}

TLinuxSound::~TLinuxSound() {
  if (FTones)
    pa_simple_free(FTones);
  if (FEvents)
    ca_context_destroy(FEvents);
}

std::string TLinuxSound::ThemeEventId(const std::string& Name) {
  // Windows' system sound aliases, which settings written there may hold.
  static const struct {
    const char* Alias;
    const char* EventId;
  } Aliases[] = {
      {"SystemDefault", "bell"},
      {".Default", "bell"},
      {"SystemAsterisk", "dialog-information"},
      {"SystemExclamation", "dialog-warning"},
      {"SystemHand", "dialog-error"},
      {"SystemQuestion", "dialog-question"},
      {"SystemStart", "desktop-login"},
      {"SystemWelcome", "desktop-login"},
      {"SystemExit", "desktop-logout"},
  };
  for (const auto& A : Aliases)
    if (SameText(Name, A.Alias))
      return A.EventId;
  return Name;
}

bool TLinuxSound::MayTry(const TRetry& Retry) {
  return !Retry.Failed || FClock.GetTickCount() - Retry.FailedAt >= RetryMs;
}

void TLinuxSound::Failed(TRetry& Retry, const std::string& Why) {
  Retry.Failed = true;
  Retry.FailedAt = FClock.GetTickCount();
  Warn(Why);
}

void TLinuxSound::Warn(const std::string& Why) {
  if (FWarned)
    return;
  FWarned = true;
  if (OnWarning)
    OnWarning("No sound: " + Why);
}

bool TLinuxSound::OpenTones() {
  if (FTones)
    return true;
  if (!MayTry(FTonesRetry))
    return false;
  const pa_sample_spec Spec{PA_SAMPLE_S16NE, TTone::SampleRate, 1};
  pa_buffer_attr Buffer;
  Buffer.maxlength = uint32_t(-1);
  Buffer.tlength = uint32_t(SamplesIn(BufferMs) * sizeof(int16_t));
  Buffer.prebuf = uint32_t(SamplesIn(StartMs) * sizeof(int16_t));
  Buffer.minreq = uint32_t(-1);
  Buffer.fragsize = uint32_t(-1);
  int Error = 0;
  FTones = pa_simple_new(nullptr, "Kelvo", PA_STREAM_PLAYBACK, nullptr, "Beep", &Spec, nullptr,
                         &Buffer, &Error);
  if (!FTones) {
    Failed(FTonesRetry, std::string("cannot reach the sound server: ") + pa_strerror(Error));
    return false;
  }
  FTonesRetry = {};
  FWarned = false;
  return true;
}

void TLinuxSound::CloseTones(int Error) {
  pa_simple_free(FTones);
  FTones = nullptr;
  Failed(FTonesRetry, std::string("lost the sound server: ") + pa_strerror(Error));
}

void TLinuxSound::WriteTone(const TTone& Tone, uint64_t& Written, uint64_t Until) {
  Until = std::min(Until, Tone.Size());
  while (FTones && Written < Until) {
    FBuffer.resize(size_t(std::min<uint64_t>(Until - Written, SamplesIn(AheadMs))));
    Tone.Fill(Written, FBuffer);
    int Error = 0;
    if (pa_simple_write(FTones, FBuffer.data(), FBuffer.size() * sizeof(int16_t), &Error) < 0)
      CloseTones(Error);
    Written += FBuffer.size();
  }
  // Without a connection the rest of the tone is silence.
  Written = std::max(Written, Until);
}

void TLinuxSound::Beep(uint32_t Frequency, uint32_t Milliseconds) {
  const TTone Tone(Frequency, Milliseconds);
  OpenTones();
  uint64_t Written = 0;
  WriteTone(Tone, Written, SamplesIn(AheadMs));
  // The clock, not the server, makes the duration: its Sleep keeps the
  // window painted, and a missing server must not shorten the tone's time.
  for (uint32_t Slept = 0; Slept < Milliseconds;) {
    const uint32_t Left = Milliseconds - Slept;
    const uint32_t Step = Written < Tone.Size() ? std::min(Left, StepMs) : Left;
    FClock.Sleep(Step);
    Slept += Step;
    WriteTone(Tone, Written, SamplesIn(Slept) + SamplesIn(AheadMs));
  }
  int Error = 0;
  if (FTones && pa_simple_drain(FTones, &Error) < 0)
    CloseTones(Error);
}

bool TLinuxSound::OpenEvents() {
  if (FEvents)
    return true;
  if (!MayTry(FEventsRetry))
    return false;
  int Error = ca_context_create(&FEvents);
  if (Error == CA_SUCCESS)
    Error = ca_context_change_props(FEvents, CA_PROP_APPLICATION_NAME, "Kelvo",
                                    CA_PROP_APPLICATION_ID, "kelvo", nullptr);
  if (Error == CA_SUCCESS)
    Error = ca_context_open(FEvents);
  if (Error == CA_SUCCESS) {
    FEventsRetry = {};
    return true;
  }
  if (FEvents)
    ca_context_destroy(FEvents);
  FEvents = nullptr;
  Failed(FEventsRetry, std::string("cannot open the desktop's sounds: ") + ca_strerror(Error));
  return false;
}

int TLinuxSound::PlayEvent(const char* Property, const std::string& Value) {
  return ca_context_play(FEvents, 0, Property, Value.c_str(), nullptr);
}

void TLinuxSound::PlaySound(const std::string& Name) {
  if (!OpenEvents())
    return;
  int Error = PlayEvent(CA_PROP_EVENT_ID, ThemeEventId(Name));
  if (SoundNotPlayable(Error))
    Error = PlayEvent(CA_PROP_MEDIA_FILENAME, Name);
  if (SoundNotPlayable(Error))
    Error = PlayEvent(CA_PROP_EVENT_ID, DefaultEventId);
  if (Error == CA_SUCCESS) {
    FWarned = false;
    return;
  }
  if (SoundNotPlayable(Error))
    return Warn("neither \"" + Name + "\" nor the default sound \"" + DefaultEventId +
                "\" can be played: " + ca_strerror(Error));
  ca_context_destroy(FEvents);
  FEvents = nullptr;
  Failed(FEventsRetry, std::string("lost the desktop's sounds: ") + ca_strerror(Error));
}

} // namespace kelvo
