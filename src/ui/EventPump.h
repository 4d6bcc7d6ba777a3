#pragma once
// Keeps the window alive while the engine pauses (a key string's [DELAY n],
// the quickbar's hold, typing with wait) without letting anything the user
// does start inside a step of the engine: the pauses run Qt's pending events
// except user input, which is delivered once the step has returned. The
// engine itself skips a check timer tick that falls due meanwhile.
#include "platform/Clock.h"
#include "platform/Keyboard.h"

#include <cstdint>
#include <functional>

class QEvent;
class QObject;
class QWidget;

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

// What becomes of a piece of user input while the window waits.
enum class TInputFate { Hold, Deliver, Drop };

// Waits on the window's thread until Finished() is true (asked every PollMs)
// while work runs on another thread: the window's events run meanwhile, so
// it stays painted and can be closed. User input is held and delivered once
// the wait is over, except what Pass, asked with each input event and its
// receiver (a window first, then the widget it is meant for), delivers now or
// drops. Returns at once without an application.
class TEventLoopWait final {
public:
  static constexpr int PollMs = 10;
  using TPass = std::function<TInputFate(QObject* Receiver, QEvent* Event)>;
  static void Wait(const std::function<bool()>& Finished, const TPass& Pass);
};

} // namespace kelvo
