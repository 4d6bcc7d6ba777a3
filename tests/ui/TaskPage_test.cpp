/*
 * Feeds craft and task lines from a chat log to a main window and checks what its task page then
 * shows: task labels, odds, bars, title and marks. Most tests go through Feed, which appends
 * stamped lines and has the window read them; Craft and Crafts build such lines, and Bars, Marks,
 * Title and Odds read the controls back for comparison. Mode picks the way of reading, and the
 * parameterised tests run once for each. LogFile and Second carry over from one feed to the next
 * within a test, so later expectations build on earlier crafts.
 */
#include "UiFixture.h"

#include "ui/FilePage.h"
#include "ui/TaskPage.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QValueAxis>

#include <gmock/gmock.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace kelvo::test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

enum class TMode { ParseAll, Follow };

std::string Craft(int Quality) {
  return "You successfully make a Bronze Sword!  (" + std::to_string(Quality) + ")";
}

class TTaskTest : public TWindowTest {
protected:
  // The base goes first: it moves into the scratch folder and starts recording errors before the
  // window exists. The log starts empty, so whatever is read later came from Feed.
  void SetUp() override {
    TWindowTest::SetUp();
    Create();
    LogFile = WriteLog("chat.log", {});
  }

  TTaskPage& Page() { return *Main->TaskPage; }

  // Appends Lines (stamps added) to the chat log and reads them the way Mode
  // does: parse-all reads the whole file again with its refreshes held back,
  // following reads only the new lines and refreshes at once.
  void Feed(const std::vector<std::string>& Lines) {
    // Second moves on by one for each line, so stamps keep rising across feeds: after five lines
    // from 0 the next one is stamped 12:00:05.
    const std::string Data = StampedLines(Lines, Second);
    Main->FilePage->cbxFileName->setEditText(QString::fromStdString(LogFile));
    // Following starts at the end of the file: start it before the lines.
    if (Mode == TMode::Follow && !Main->FilePage->btnTailFile->isChecked())
      Main->FilePage->btnTailFile->click();
    AppendFile(LogFile, Data);
    if (Mode == TMode::ParseAll) {
      Main->FilePage->btnParseAll->click();
      return;
    }
    // Runs the timer's handler directly, so the new lines are read before Feed returns and no test
    // waits for a real timer.
    Main->tmrCheckTimer();
  }
  void Crafts(const std::vector<int>& Qualities) {
    std::vector<std::string> Lines;
    for (const int Q : Qualities)
      Lines.push_back(Craft(Q));
    Feed(Lines);
  }

  std::string Title() { return Page().chtQuality->chart()->title().toStdString(); }
  // Bar heights by the axis label they stand over.
  std::map<std::string, double> Bars() {
    std::map<std::string, double> Result;
    const QList<QBarSet*> Sets = Page().srsQuality->barSets();
    // Heights are matched to labels by position alone, which needs a single set.
    if (Sets.size() != 1) {
      ADD_FAILURE() << "expected one bar set, got " << Sets.size();
      return Result;
    }
    const QStringList Labels = XAxis()->categories();
    // A bar beyond the labels goes under "?", so it shows as a mismatch instead of reading past
    // the list.
    for (int I = 0; I < Sets[0]->count(); ++I)
      Result[I < Labels.size() ? Labels[I].toStdString() : "?"] = Sets[0]->at(I);
    return Result;
  }
  QBarCategoryAxis* XAxis() {
    for (QAbstractAxis* A : Page().srsQuality->attachedAxes())
      if (auto* C = qobject_cast<QBarCategoryAxis*>(A))
        return C;
    ADD_FAILURE() << "no category axis";
    return nullptr;
  }
  QValueAxis* YAxis() {
    for (QAbstractAxis* A : Page().srsQuality->attachedAxes())
      if (auto* V = qobject_cast<QValueAxis*>(A))
        return V;
    ADD_FAILURE() << "no value axis";
    return nullptr;
  }
  // The seven marks, each offered "proposed" first.
  std::vector<std::string> Marks() {
    std::vector<std::string> Result;
    for (int I = 0; I < 7; ++I) {
      QString M = QStringLiteral("proposed");
      Page().srsQualityGetMarkText(I, M);
      Result.push_back(M.toStdString());
    }
    return Result;
  }
  // Crafts since the last 100, then crafts since the last 99 or better: a 100 starts both counts
  // again.
  std::vector<std::string> Odds() {
    return {Text(Page().lblCraftCountSince100), Text(Page().lblCraftCountSince99)};
  }

  // Plain tests follow the log unless they set this before feeding.
  TMode Mode = TMode::Follow;
  std::string LogFile;
  int Second = 0;
};

class TTaskModeTest : public TTaskTest, public ::testing::WithParamInterface<TMode> {
protected:
  // Mode can be set after the base has run, as only Feed and the test bodies read it.
  void SetUp() override {
    TTaskTest::SetUp();
    Mode = GetParam();
  }
};

std::string ModeName(const ::testing::TestParamInfo<TMode>& Info) {
  return Info.param == TMode::ParseAll ? "ParseAll" : "Follow";
}

// No bars at all, which differs from bars of height 0: once something is crafted, the qualities
// not made are present with 0.
const std::map<std::string, double> NoBars;

TEST_F(TTaskTest, StartsBlankWithAnEmptyTitledChart) {
  for (const QLabel* L : {Page().lblTradeskillItem, Page().lblTradeskillNPC,
                          Page().lblCraftCountSince100, Page().lblCraftCountSince99})
    EXPECT_EQ(Text(L), "");
  EXPECT_EQ(Title(), "Crafting Quality Distribution");
  EXPECT_EQ(Bars(), NoBars);
  // The nine labels are there before the first craft, although no bars stand over them yet.
  EXPECT_THAT(XAxis()->categories(),
              ElementsAre("93", "94", "95", "96", "97", "98", "99", "100", "101"));
  EXPECT_FALSE(XAxis()->isGridLineVisible());
  EXPECT_FALSE(Page().chtQuality->chart()->legend()->isVisible());
  // Nothing counted: no percentage, the chart's own text stays.
  EXPECT_THAT(Marks(), ::testing::Each("proposed"));
  EXPECT_EQ(Page().btnResetQual->text().toStdString(), "Reset Graph");
  EXPECT_EQ(Page().btnResetQual->size(), QSize(75, 21));
  EXPECT_EQ(Page().btnResetQual->parentWidget(), Page().chtQuality);
}

TEST_P(TTaskModeTest, CraftsFillTheChartAndTheOdds) {
  Crafts({99, 100, 96, 100, 94});
  EXPECT_EQ(Bars(), (std::map<std::string, double>{{"93", 0},
                                                   {"94", 1},
                                                   {"95", 0},
                                                   {"96", 1},
                                                   {"97", 0},
                                                   {"98", 0},
                                                   {"99", 1},
                                                   {"100", 2},
                                                   {"101", 0}}));
  EXPECT_EQ(Title(), "Crafting Quality Distribution (5 total items)");
  // One of 5 crafts is 20% and two are 40.0%: only the mark for 100 carries a decimal.
  EXPECT_THAT(Marks(), ElementsAre("20% (1)", "0% (0)", "20% (1)", "0% (0)", "0% (0)", "20% (1)",
                                   "40.0% (2)"));
  // One craft, the 94, came after the last 100, so the first count is 1. The second is 1 as well,
  // not 4, because the 100s after the 99 restarted it too.
  EXPECT_THAT(Odds(), ElementsAre("1", "1"));
  // The vertical axis grows with the tallest bar, leaving room for its mark.
  EXPECT_EQ(YAxis()->min(), 0);
  EXPECT_GT(YAxis()->max(), 2);

  // Three more crafts take both counts from 1 to 4. The 99 then makes the first 5 and clears the
  // second, and the 100 clears both.
  Crafts({95, 95, 95});
  EXPECT_THAT(Odds(), ElementsAre("4", "4"));
  Crafts({99});
  EXPECT_THAT(Odds(), ElementsAre("5", "0"));
  Crafts({100});
  EXPECT_THAT(Odds(), ElementsAre("0", "0"));
  // 5 + 3 + 1 + 1 crafts. Parse-all has read the earlier lines again with each feed, so this total
  // holds only if a parse starts its counts afresh.
  EXPECT_EQ(Title(), "Crafting Quality Distribution (10 total items)");
  EXPECT_EQ(Bars().at("95"), 3);
  EXPECT_EQ(Bars().at("100"), 3);

  // A whole-file parse never jumps; following does.
  EXPECT_EQ(Main->CurrentPage(), Mode == TMode::ParseAll ? TfrmMain::pgFile : TfrmMain::pgTasking);
  EXPECT_THAT(Errors, IsEmpty());
}

TEST_P(TTaskModeTest, TaskLinesFillTheTaskLabels) {
  // The byte C9 must reach the label as the one character U+00C9. The hex escape ends at the l,
  // which is no hex digit.
  Feed({"You have been asked to make a Bronze Sword for Lady \xC9lise."});
  EXPECT_EQ(Text(Page().lblTradeskillItem), "Bronze Sword");
  EXPECT_EQ(Page().lblTradeskillNPC->text(), QStringLiteral("Lady \u00C9lise"));
  EXPECT_EQ(Main->CurrentPage(), Mode == TMode::ParseAll ? TfrmMain::pgFile : TfrmMain::pgTasking);
  // This wording names the receiver before the item. Parse-all meets the first task again on the
  // way, and the later one has to win.
  Feed({"The trainer says, \"Sir Bors wants a Steel Long Sword made for him.\""});
  EXPECT_EQ(Text(Page().lblTradeskillItem), "Steel Long Sword");
  EXPECT_EQ(Text(Page().lblTradeskillNPC), "Sir Bors");
  // Crafting leaves the task alone.
  Crafts({99});
  EXPECT_EQ(Text(Page().lblTradeskillItem), "Steel Long Sword");
}

INSTANTIATE_TEST_SUITE_P(Modes, TTaskModeTest, ::testing::Values(TMode::ParseAll, TMode::Follow),
                         ModeName);

TEST_F(TTaskTest, MarksArePercentagesOfAllCrafts) {
  struct TCase {
    std::vector<int> Qualities;
    std::vector<std::string> Marks;
  };
  // Two of 3 crafts are 66.7%, shown as 67%. One of 8 is 12.5%: 13% on a whole-number mark, 12.5%
  // on the mark for 100. One of 16 is 6.25%, which that mark rounds to 6.3%.
  const TCase Cases[] = {
      {{94, 94, 95}, {"67% (2)", "33% (1)", "0% (0)", "0% (0)", "0% (0)", "0% (0)", "0.0% (0)"}},
      // Crafts without a bar still count in the total; halves round up.
      {{94, 100, 80, 80, 80, 80, 80, 80},
       {"13% (1)", "0% (0)", "0% (0)", "0% (0)", "0% (0)", "0% (0)", "12.5% (1)"}},
      {{100, 80, 80, 80, 80, 80, 80, 80, 80, 80, 80, 80, 80, 80, 80, 80},
       {"0% (0)", "0% (0)", "0% (0)", "0% (0)", "0% (0)", "0% (0)", "6.3% (1)"}},
      {{100, 100, 100}, {"0% (0)", "0% (0)", "0% (0)", "0% (0)", "0% (0)", "0% (0)", "100.0% (3)"}},
  };
  // Parse-all starts the counts over, so each case stands on its own; following would add the
  // crafts up across the cases.
  Mode = TMode::ParseAll;
  for (const TCase& C : Cases) {
    // Without this the crafts of the case before would be parsed again.
    WriteFile(LogFile, "");
    Crafts(C.Qualities);
    EXPECT_THAT(Marks(), ElementsAreArray(C.Marks)) << C.Qualities.size() << " crafts";
  }
}

TEST_F(TTaskTest, ResetGraphEmptiesTheChartButNotTheOdds) {
  Crafts({99, 100, 96, 100, 94});
  Page().btnResetQual->click();
  EXPECT_EQ(Bars(), NoBars);
  EXPECT_EQ(Title(), "Crafting Quality Distribution");
  EXPECT_THAT(Marks(), ::testing::Each("proposed"));
  EXPECT_THAT(Odds(), ElementsAre("1", "1"));

  // Following reads just this line, where parsing the whole file would bring the five crafts back.
  // The odds go on from 1 to 2 while the chart counts from 0.
  Crafts({95});
  EXPECT_THAT(Odds(), ElementsAre("2", "2"));
  EXPECT_EQ(Title(), "Crafting Quality Distribution (1 total items)");
  EXPECT_EQ(Bars().at("95"), 1);
  EXPECT_EQ(Bars().at("94"), 0);
  EXPECT_EQ(Marks()[1], "100% (1)");
  EXPECT_THAT(Errors, IsEmpty());
}

TEST_F(TTaskTest, TheLockKeepsThePageWhereItIs) {
  // Locked before the feed, since following would otherwise jump to the tasking page on these
  // lines.
  Main->btnLock->click();
  Feed({"You have been asked to make a Bronze Sword for Lady Ann.", Craft(99)});
  EXPECT_EQ(Main->CurrentPage(), TfrmMain::pgFile);
  EXPECT_EQ(Text(Page().lblTradeskillNPC), "Lady Ann");
  EXPECT_THAT(Odds(), ElementsAre("1", "0"));
}

// While a whole file is parsed the page keeps what it shows; a flush then
// shows the figures of the last refresh, as refreshing at once would have.
TEST_F(TTaskTest, HeldBackRefreshesShowTheLastRefreshedFigures) {
  TDAOCChatParser& P = Main->Parser();
  // Set by hand to look at the page in the middle of a parse, which a click on the parse-all
  // button would run to its end.
  Main->Core().ParsingEntireFile = true;
  P.ParseLine("[12:00:00] You have been asked to make a Bronze Sword for Lady Ann.");
  P.ParseLine("[12:00:01] " + Craft(99));
  P.ParseLine("[12:00:02] " + Craft(94));
  EXPECT_EQ(Text(Page().lblTradeskillItem), "");
  EXPECT_THAT(Odds(), ElementsAre("", ""));
  EXPECT_EQ(Bars(), NoBars);
  EXPECT_EQ(Title(), "Crafting Quality Distribution");

  // A change no refresh reported stays unseen, as it would have.
  P.ClearCraftQuality();
  P.TaskNPC = "Someone Else";
  Main->Core().ParsingEntireFile = false;
  Main->FlushRefreshes();
  EXPECT_EQ(Text(Page().lblTradeskillItem), "Bronze Sword");
  EXPECT_EQ(Text(Page().lblTradeskillNPC), "Lady Ann");
  // The counts as they stood after the 94: both crafts for the first, as there was no 100, and one
  // since the 99.
  EXPECT_THAT(Odds(), ElementsAre("2", "1"));
  EXPECT_EQ(Title(), "Crafting Quality Distribution (2 total items)");
  EXPECT_EQ(Bars().at("94"), 1);
  EXPECT_EQ(Marks()[5], "50% (1)");

  // Each held refresh is shown once: a later flush brings nothing back...
  Page().btnResetQualClick();
  Main->FlushRefreshes();
  EXPECT_EQ(Bars(), NoBars);
  // ...and a refresh made at once replaces one still held.
  Main->Core().ParsingEntireFile = true;
  // Leaves a refresh held that has the 96 in it.
  P.ParseLine("[12:00:03] " + Craft(96));
  Main->Core().ParsingEntireFile = false;
  // With the flag off again the reset shows at once, so the held figures are out of date and the
  // flush must not draw the 96.
  Page().btnResetQualClick();
  Main->FlushRefreshes();
  EXPECT_EQ(Bars(), NoBars);
  EXPECT_THAT(Errors, IsEmpty());
}

// The marks are painted over the chart (light boxes above the bars) only
// while there are bars.
TEST_F(TTaskTest, MarksArePaintedOverTheBars) {
  Main->resize(700, 600);
  Main->show();
  Crafts({99, 100});
  // The page has to be in front before its chart is grabbed; otherwise a failed jump would look
  // like a painting fault.
  ASSERT_EQ(Main->CurrentPage(), TfrmMain::pgTasking);
  QApplication::processEvents();
  // Counts the pixels of exactly the boxes' colour. Their number depends on font and size, so the
  // checks ask only for some or none.
  const auto MarkPixels = [this] {
    const QImage Img = Page().chtQuality->grab().toImage();
    int N = 0;
    for (int Y = 0; Y < Img.height(); ++Y)
      for (int X = 0; X < Img.width(); ++X)
        N += Img.pixelColor(X, Y) == QColor(255, 255, 225);
    return N;
  };
  EXPECT_GT(MarkPixels(), 0);
  Page().btnResetQual->click();
  QApplication::processEvents();
  EXPECT_EQ(MarkPixels(), 0);
  EXPECT_THAT(Errors, IsEmpty());
}

} // namespace
} // namespace kelvo::test
