#include "ui/EventPump.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>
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
// input back too and posts it again when the pause is over. With a Pass, the
// windowing system's input is taken from the queue as well, so that Pass
// can let some of it through.
class TInputHold final : public QObject {
public:
  explicit TInputHold(TEventLoopWait::TPass Pass = {}) : FPass(std::move(Pass)) {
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
    QCoreApplication::processEvents(FPass ? QEventLoop::AllEvents
                                          : QEventLoop::ExcludeUserInputEvents);
  }

protected:
  bool eventFilter(QObject* Receiver, QEvent* Event) override {
    if (!IsUserInput(Event->type()))
      return false;
    switch (FPass ? FPass(Receiver, Event) : TInputFate::Hold) {
    case TInputFate::Deliver:
      return false;
    case TInputFate::Drop:
      return true;
    case TInputFate::Hold:
      break;
    }
    FHeld.emplace_back(Receiver, std::unique_ptr<QEvent>(Event->clone()));
    return true;
  }

private:
  TEventLoopWait::TPass FPass;
  std::vector<std::pair<QPointer<QObject>, std::unique_ptr<QEvent>>> FHeld;
};

} // namespace

void ProcessEventsExceptInput(const QWidget* Allowed) {
  if (!QCoreApplication::instance())
    return;
  TEventLoopWait::TPass Pass;
  if (Allowed)
    Pass = [Allowed](QObject* Receiver, QEvent*) {
      // A window hands its input on to the widget it is meant for.
      if (!Receiver->isWidgetType())
        return TInputFate::Deliver;
      const auto* W = static_cast<const QWidget*>(Receiver);
      return W == Allowed || Allowed->isAncestorOf(W) ? TInputFate::Deliver : TInputFate::Hold;
    };
  TInputHold Hold(Pass);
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

void TEventLoopWait::Wait(const std::function<bool()>& Finished, const TPass& Pass) {
  if (!QCoreApplication::instance())
    return;
  // Every event, the windowing system's input too, so that Pass sees it; the
  // hold keeps the rest from the window until the end.
  TInputHold Hold(Pass);
  QEventLoop Loop;
  QTimer Poll;
  QObject::connect(&Poll, &QTimer::timeout, &Loop, [&] {
    if (Finished())
      Loop.quit();
  });
  Poll.start(PollMs);
  // A quit of the application ends every running loop, this one too, and
  // keeps new ones from starting; the wait still lasts until the work is done.
  while (!Finished())
    if (Loop.exec() < 0)
      std::this_thread::sleep_for(std::chrono::milliseconds(PollMs));
}

void TEventLoopKeyboard::DrainKeyMessages() {
  FInner.DrainKeyMessages();
  ProcessEventsExceptInput();
}

} // namespace kelvo
