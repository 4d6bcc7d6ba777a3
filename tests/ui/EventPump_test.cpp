#include "UiFixture.h"

#include "ui/EventPump.h"
#include "ui/FilePage.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <QProgressBar>
#include <QPushButton>

#include <gmock/gmock.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace kelvo::test {
namespace {

using ::testing::Contains;
using ::testing::StartsWith;

// Counts the paint events of every widget.
class TPaintCounter final : public QObject {
public:
  TPaintCounter() { QCoreApplication::instance()->installEventFilter(this); }
  ~TPaintCounter() override { QCoreApplication::instance()->removeEventFilter(this); }
  int Count = 0;

protected:
  bool eventFilter(QObject*, QEvent* Event) override {
    if (Event->type() == QEvent::Paint)
      ++Count;
    return false;
  }
};

// A click as the event loop gets it: queued, not yet delivered.
void PostClick(QWidget* W) {
  const QPointF P(W->width() / 2.0, W->height() / 2.0);
  const QPointF G = W->mapToGlobal(P);
  QCoreApplication::postEvent(W, new QMouseEvent(QEvent::MouseButtonPress, P, G, Qt::LeftButton,
                                                 Qt::LeftButton, Qt::NoModifier));
  QCoreApplication::postEvent(W, new QMouseEvent(QEvent::MouseButtonRelease, P, G, Qt::LeftButton,
                                                 Qt::NoButton, Qt::NoModifier));
}

size_t IndexOf(const std::vector<std::string>& V, const std::string& S) {
  return static_cast<size_t>(std::find(V.begin(), V.end(), S) - V.begin());
}

// A step of the engine that pauses (typing with wait, then 15 s): the window
// is painted all through the pause, but neither the user's click nor the check timer's
// reading gets into the step. The click comes once the step is over, and the
// next tick reads what the skipped one left.
TEST_F(TWindowTest, APauseInAStepPaintsButLetsNoClickOrTickIn) {
  TfrmMain& W = Create();
  W.show();
  OtherProgramInFront();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&W));
  const std::string Log = WriteLog("chat.log", {});
  W.FilePage->cbxFileName->setEditText(QString::fromStdString(Log));
  W.FilePage->btnTailFile->click();

  std::vector<std::string> Seen;
  QObject::connect(W.FilePage->btnParseAll, &QToolButton::clicked, &W,
                   [&] { Seen.push_back("click"); });
  QObject::connect(W.tmrCheck, &QTimer::timeout, &W, [&] { Seen.push_back("tick"); });
  TPaintCounter Paints;
  int PaintedInPause = 0;
  uint32_t PauseMs = 0;
  std::string ZoneAfterPause;
  bool DidPause = false;
  W.Parser().OnDeath = [&](TDAOCChatParser&) {
    if (std::exchange(DidPause, true))
      return;
    Seen.push_back("pause");
    PostClick(W.FilePage->btnParseAll);
    W.tmrCheck->start(0); // falls due at once
    W.Core().KeySender.DoSyncSendKeys("a");
    // Asks for a repaint whenever events run, as a desktop does of a window
    // it shows.
    QTimer Expose;
    Expose.callOnTimeout([&W] { W.update(); });
    Expose.start(0);
    const int PaintsBefore = Paints.Count;
    const uint32_t Before = Clock.Tick;
    W.Core().KeySender.DoSyncSendKeys("[delay 150]");
    PauseMs = Clock.Tick - Before;
    PaintedInPause = Paints.Count - PaintsBefore;
    ZoneAfterPause = W.Parser().Zone;
    Seen.push_back("resume");
  };
  AppendFile(Log, "[10:00:00] You have died. Your spirit drifts away.\r\n"
                  "[10:00:01] (Region) You have entered Lyonesse.\r\n");
  W.tmrCheckTimer();
  ASSERT_TRUE(DidPause);
  EXPECT_EQ(PauseMs, 15000u);
  // Painted all along: 300 slices of 50 ms.
  EXPECT_GE(PaintedInPause, 100);
  EXPECT_EQ(ZoneAfterPause, "");
  EXPECT_EQ(W.Parser().Zone, "Lyonesse");
  // The due tick ran in the pause and read nothing; the click waited.
  ASSERT_FALSE(Seen.empty());
  EXPECT_EQ(Seen.front(), "pause");
  EXPECT_LT(IndexOf(Seen, "tick"), IndexOf(Seen, "resume"));
  EXPECT_EQ(IndexOf(Seen, "click"), Seen.size());

  QApplication::processEvents();
  EXPECT_EQ(std::count(Seen.begin(), Seen.end(), "click"), 1);
  EXPECT_GT(IndexOf(Seen, "click"), IndexOf(Seen, "resume"));
  EXPECT_FALSE(W.tmrCheck->isActive()); // the click's parse-all ended following
  EXPECT_TRUE(Errors.empty()) << Errors.front();
}

// A clock that moves on 40 ms at every read, as during the parse of a large
// file: the parse services the window every few lines.
class TBusyClock final : public TClock {
public:
  uint32_t Tick = 1000;
  uint32_t GetTickCount() override { return Tick += 40; }
  double Now() override { return 0; }
  void Sleep(uint32_t Ms) override { Tick += Ms; }
};

class TParseAllTest : public TWindowTest {
protected:
  TfrmMain& CreateBusy() {
    Main = std::make_unique<TfrmMain>(BusyPlatform, SettingsFile());
    Main->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(Main.get()));
    const std::vector<std::string> Lines(
        3000, "[12:00:00] The goblin attacks you and you block the blow!");
    Log = WriteLog("chat.log", Lines);
    Main->FilePage->cbxFileName->setEditText(QString::fromStdString(Log));
    return *Main;
  }
  int Blocks() {
    return Main->Parser().Enemies.Count() ? Main->Parser().Enemies.Items(0)->Blocks : 0;
  }

  TBusyClock Busy;
  TEventLoopClock PumpingBusy{Busy};
  const TPlatform BusyPlatform{PumpingBusy, PumpingKeyboard, Fakes.Windows, Fakes.Random,
                               Fakes.Sound, Fakes.Processes, Fakes.Http};
  std::string Log;
};

// The parse paints its progress and takes a click on its Cancel button at
// once; a click anywhere else waits for the parse to end (were it let in,
// the page jump it asks for would be refused during the parse).
TEST_F(TParseAllTest, CancelIsTakenAtOnceAndOtherClicksWait) {
  TfrmMain& W = CreateBusy();
  PostClick(W.btnTaskSelect);
  PostClick(W.FilePage->btnCancelParse);
  TPaintCounter Paints;
  W.FilePage->btnParseAll->click();
  EXPECT_GT(Blocks(), 0);
  EXPECT_LT(Blocks(), 100);
  EXPECT_THAT(LogLines(), Contains(StartsWith("Parse cancelled at line ")));
  EXPECT_GT(Paints.Count, 0);
  EXPECT_FALSE(W.FilePage->btnCancelParse->isEnabled());
  EXPECT_EQ(W.CurrentPage(), TMainView::pgFile);
  QApplication::processEvents();
  EXPECT_EQ(W.CurrentPage(), TMainView::pgTasking);

  // Uncancelled, it reads to the end and shows the whole file read.
  W.FilePage->btnParseAll->click();
  EXPECT_EQ(Blocks(), 3000);
  EXPECT_EQ(W.FilePage->prbParse->value(), W.FilePage->prbParse->maximum());
  EXPECT_TRUE(Errors.empty());
}

TEST_F(TParseAllTest, ClosingTheWindowEndsTheParseThenCloses) {
  TfrmMain& W = CreateBusy();
  QTimer::singleShot(0, &W, [&W] { W.close(); });
  W.FilePage->btnParseAll->click();
  EXPECT_LT(Blocks(), 100);
  EXPECT_TRUE(W.isVisible()); // not while the parse was still on the stack
  QApplication::processEvents();
  EXPECT_FALSE(W.isVisible());
  EXPECT_TRUE(std::filesystem::exists(SettingsFile())); // closed the usual way
}

// While work runs on another thread the window's timers run, a click on a
// button that Pass lets through arrives at once, Escape can be dropped, and
// other input arrives only once the work is done.
TEST(EventLoopWait, TimersRunAndInputWaitsButForWhatPassLetsThrough) {
  QToolButton Held, Passing;
  for (QToolButton* B : {&Held, &Passing}) {
    B->resize(40, 20);
    B->show();
  }
  std::vector<std::string> Order;
  QObject::connect(&Held, &QToolButton::clicked, [&] { Order.push_back("held click"); });
  std::atomic<bool> Passed = false, Done = false;
  QObject::connect(&Passing, &QToolButton::clicked, [&] {
    Order.push_back("passing click");
    Passed = true;
  });
  int Escapes = 0;
  QTimer Timer;
  QObject::connect(&Timer, &QTimer::timeout, [&] {
    Timer.stop();
    Order.push_back("timer");
    PostClick(&Held);
    PostClick(&Passing);
    QCoreApplication::postEvent(&Held, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, {}));
  });
  Timer.start(10);
  // The work ends once the passing click has come through (or after 10 s).
  std::thread Work([&] {
    for (int I = 0; I < 1000 && !Passed; ++I)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    Done = true;
  });
  TEventLoopWait::Wait([&] { return Done.load(); },
                       [&](QObject* Receiver, QEvent* Event) {
                         if (Event->type() == QEvent::KeyPress) {
                           ++Escapes;
                           return TInputFate::Drop;
                         }
                         return Receiver == &Passing ? TInputFate::Deliver : TInputFate::Hold;
                       });
  Work.join();
  Order.push_back("done");
  QCoreApplication::processEvents();
  EXPECT_THAT(Order, ::testing::ElementsAre("timer", "passing click", "done", "held click"));
  EXPECT_EQ(Escapes, 1);
}

} // namespace
} // namespace kelvo::test
