#include "ui/EventPump.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <future>
#include <memory>
#include <utility>
#include <vector>

namespace kelvo {

namespace {

bool IsUserInput(QEvent::Type Type) {
  switch (Type) {
  case QEvent::MouseButtonPress:
  case QEvent::MouseButtonRelease:
  case QEvent::MouseButtonDblClick:
  case QEvent::MouseMove:
  case QEvent::Wheel:
  case QEvent::KeyPress:
  case QEvent::KeyRelease:
  case QEvent::ContextMenu:
  case QEvent::TouchBegin:
  case QEvent::TouchUpdate:
  case QEvent::TouchEnd:
  case QEvent::TabletPress:
  case QEvent::TabletMove:
  case QEvent::TabletRelease:
    return true;
  default:
    return false;
  }
}

// ExcludeUserInputEvents leaves the windowing system's input in Qt's queue,
// but input that reaches the event loop as posted events (synthesised
// clicks) is delivered all the same. While a pause runs, this holds that
// input back too and posts it again when the pause is over. With a widget
// whose input is allowed, the windowing system's input is taken from the
// queue as well: it passes its window and reaches that widget, and what is
// meant for any other widget is held.
class TInputHold final : public QObject {
public:
  explicit TInputHold(const QWidget* Allowed = nullptr) : FAllowed(Allowed) {
    QCoreApplication::instance()->installEventFilter(this);
  }
  ~TInputHold() override {
    QCoreApplication::instance()->removeEventFilter(this);
    for (auto& [Receiver, Event] : FHeld)
      if (Receiver)
        QCoreApplication::postEvent(Receiver, Event.release());
  }
  TInputHold(const TInputHold&) = delete;
  TInputHold& operator=(const TInputHold&) = delete;

  void Process() {
    QCoreApplication::processEvents(FAllowed ? QEventLoop::AllEvents
                                             : QEventLoop::ExcludeUserInputEvents);
  }

protected:
  bool eventFilter(QObject* Receiver, QEvent* Event) override {
    if (!IsUserInput(Event->type()) && Event->type() != QEvent::Shortcut &&
        Event->type() != QEvent::ShortcutOverride)
      return false;
    if (FAllowed) {
      if (!Receiver->isWidgetType())
        return false; // a window hands its input on to the widget it is for
      const auto* W = static_cast<const QWidget*>(Receiver);
      if (W == FAllowed || FAllowed->isAncestorOf(W))
        return false;
      if (Event->type() == QEvent::ShortcutOverride)
        return false; // asks, does nothing; the shortcut itself is held
    }
    FHeld.emplace_back(Receiver, std::unique_ptr<QEvent>(Event->clone()));
    return true;
  }

private:
  const QWidget* FAllowed;
  std::vector<std::pair<QPointer<QObject>, std::unique_ptr<QEvent>>> FHeld;
};

} // namespace

void ProcessEventsExceptInput(const QWidget* Allowed) {
  if (!QCoreApplication::instance())
    return;
  TInputHold Hold(Allowed);
  Hold.Process();
}

void TEventLoopClock::Sleep(uint32_t Milliseconds) {
  if (!QCoreApplication::instance() || Milliseconds <= LongPauseMs) {
    ProcessEventsExceptInput();
    FInner.Sleep(Milliseconds);
    return;
  }
  // The time spent on the events counts towards the pause; what was slept
  // bounds it too, for a clock that only moves when slept on.
  TInputHold Hold;
  const uint32_t Start = FInner.GetTickCount();
  uint32_t Slept = 0;
  for (;;) {
    Hold.Process();
    const uint32_t Done = std::max(FInner.GetTickCount() - Start, Slept);
    if (Done >= Milliseconds)
      break;
    const uint32_t Slice = std::min(SliceMs, Milliseconds - Done);
    FInner.Sleep(Slice);
    Slept += Slice;
  }
}

THttpResponse TEventLoopHttp::Get(const std::string& Url, const THeaders& Headers,
                                  uint32_t TimeoutMs) {
  if (!QCoreApplication::instance())
    return FInner.Get(Url, Headers, TimeoutMs);
  auto Answer = std::async(std::launch::async, [&] { return FInner.Get(Url, Headers, TimeoutMs); });
  TInputHold Hold;
  while (Answer.wait_for(std::chrono::milliseconds(SliceMs)) != std::future_status::ready)
    Hold.Process();
  return Answer.get();
}

void TEventLoopKeyboard::DrainKeyMessages() {
  FInner.DrainKeyMessages();
  ProcessEventsExceptInput();
}

} // namespace kelvo
