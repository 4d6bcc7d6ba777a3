/*
 * Checks the hunt status strip on the combat page by playing one short fight through a followed
 * log. Each step appends lines, runs one check tick by hand and compares the strip's four labels,
 * so the steps build on each other and their order matters.
 */
#include "UiFixture.h"
#include "ui/CombatPage.h"
#include "ui/FilePage.h"
#include "ui/HuntStatus.h"

#include <QChartView>
#include <QComboBox>
#include <QToolButton>

#include <gtest/gtest.h>

namespace kelvo::test {
namespace {

class THuntStatusTest : public TWindowTest {
protected:
  // Lines appended to the followed log, read by one tick of the check timer.
  void Feed(const std::vector<std::string>& Lines) {
    // An empty Log marks the first call: the file is created empty and followed before anything is
    // appended, so the lines arrive as new ones. Later calls only append.
    if (Log.empty()) {
      Log = WriteLog("follow.log", {});
      Main->FilePage->cbxFileName->setEditText(QString::fromStdString(Log));
      Main->FilePage->btnTailFile->click();
    }
    std::string Data;
    for (const auto& L : Lines)
      Data += L + "\r\n";
    AppendFile(Log, Data);
    Main->tmrCheckTimer();
  }
  // The order is state, style, rest, fudge; the expected lists below rely on it.
  std::vector<std::string> Shown() {
    const THuntStatusStrip& S = *Main->CombatPage->HuntStatus;
    return {Text(S.lblHuntState), Text(S.lblHuntStyle), Text(S.lblHuntRest), Text(S.lblHuntFudge)};
  }
  std::string Log;
};

TEST_F(THuntStatusTest, TheCombatPageShowsTheHuntAssistsStateAtEveryTick) {
  Create("[HuntAssist]\nStyleTimingFudge=1200\n[Hunt_Default]\nHunt=wolf\nStyleDefault1=[f9]\n");
  Main->show();
  Main->SelectPage(0);
  // Lets pending layout events run, so the geometry read below is settled.
  QApplication::processEvents();
  // Below the chart, the page's last control.
  const QRect Chart = Main->CombatPage->chtExperience->geometry();
  EXPECT_GT(Main->CombatPage->HuntStatus->geometry().top(), Chart.bottom());
  EXPECT_LE(Main->CombatPage->HuntStatus->geometry().bottom(), Main->CombatPage->height());
  EXPECT_EQ(Shown(), (std::vector<std::string>{"idle", "none", "", "1200 ms"}));
  Feed({"[12:00:00] You examine the wolf.  It is aggressive towards you."});
  EXPECT_EQ(Shown(), (std::vector<std::string>{"waiting for the fight", "none", "", "1200 ms"}));
  Feed({"[12:00:01] The wolf attacks you and misses!"}); // the tick types the style
  EXPECT_EQ(Shown(), (std::vector<std::string>{"attacking", "2 (sent)", "", "1200 ms"}));
  // Both lines are read in a single tick, which takes the strip from attacking to resting and
  // clears the style.
  Feed({"[12:00:02] The wolf hits your torso for 50 damage!",
        "[12:00:05] You get 100 experience points."});
  EXPECT_EQ(Shown(), (std::vector<std::string>{"resting", "none", "20 s", "1200 ms"}));
  ASSERT_TRUE(Errors.empty()) << Errors.front();
}

} // namespace
} // namespace kelvo::test
