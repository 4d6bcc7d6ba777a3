#pragma once
// Keeps the window alive while the engine pauses (a key string's [DELAY n],
// the quickbar's hold, typing with wait) without letting anything the user
// does start inside a step of the engine: the pauses run Qt's pending events
// except user input, which is delivered once the step has returned. The
// engine itself skips a check timer tick that falls due meanwhile.
#include "platform/Clock.h"
#include "platform/Http.h"
#include "platform/Keyboard.h"

#include <cstdint>

class QWidget;

namespace kelvo {
// Runs the pending events other than user input (timers, paints, layout).
// Input for Allowed or a widget inside it (a Cancel button) is delivered
// at once; other input waits until the engine's step has returned.
void ProcessEventsExceptInput(const QWidget* Allowed = nullptr);

// The platform clock as the window's engine sees it: Sleep runs the pending
// events other than user input first; a pause longer than LongPauseMs does
// so again every SliceMs until it has lasted its time, so the window stays
// painted during pauses of many seconds. Inner must outlive the clock.
class TEventLoopClock final : public TClock {
public:
  static constexpr uint32_t LongPauseMs = 100;
  static constexpr uint32_t SliceMs = 50;

  explicit TEventLoopClock(TClock& Inner) : FInner(Inner) {}

  uint32_t GetTickCount() override { return FInner.GetTickCount(); }
  double Now() override { return FInner.Now(); }
  void Sleep(uint32_t Milliseconds) override;

private:
  TClock& FInner;
};

// The platform keyboard as the window's engine sees it: draining the key
// messages (typing with wait) runs the pending events other than user input.
// Inner must outlive the keyboard.
class TEventLoopKeyboard final : public TKeyboard {
public:
  explicit TEventLoopKeyboard(TKeyboard& Inner) : FInner(Inner) {}

  bool Available() override { return FInner.Available(); }
  void KeybdEvent(uint8_t Vk, uint8_t Scan, uint32_t Flags) override {
    FInner.KeybdEvent(Vk, Scan, Flags);
  }
  int16_t VkKeyScan(char Ch) override { return FInner.VkKeyScan(Ch); }
  uint32_t MapVirtualKey(uint32_t Vk) override { return FInner.MapVirtualKey(Vk); }
  bool NumLockOn() override { return FInner.NumLockOn(); }
  void SetNumLock(bool On) override { FInner.SetNumLock(On); }
  void DrainKeyMessages() override;

private:
  TKeyboard& FInner;
};

// The platform HTTP as the window's engine sees it: the request runs on a
// thread of its own while the pending events other than user input run every
// SliceMs, so the window stays painted until the answer or the time-out.
// Inner must outlive this and serve one request from another thread.
class TEventLoopHttp final : public THttp {
public:
  static constexpr uint32_t SliceMs = 50;

  explicit TEventLoopHttp(THttp& Inner) : FInner(Inner) {}

  THttpResponse Get(const std::string& Url, const THeaders& Headers, uint32_t TimeoutMs) override;

private:
  THttp& FInner;
};

} // namespace kelvo
