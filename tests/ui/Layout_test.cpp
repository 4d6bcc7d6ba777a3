// What the pages show when a text or a figure is longer than its room, when
// the window is small or large, and which fonts they use.
#include "UiFixture.h"
#include "ui/CombatPage.h"
#include "ui/DropsPage.h"
#include "ui/FilePage.h"
#include "ui/ListDialog.h"
#include "ui/StyleGrid.h"
#include "ui/TaskPage.h"
#include "ui/Widgets.h"

#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QFontInfo>
#include <QFontMetrics>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QValueAxis>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace kelvo::test {
namespace {

using ::testing::AllOf;
using ::testing::EndsWith;
using ::testing::HasSubstr;

// Adds to the window fixture a chat log that is followed from the first Feed on, and a way to show
// the window at a chosen size. Both helpers work on Main, so a test has to call Create before
// either of them.
class TLayoutTest : public TWindowTest {
protected:
  // Lines read while following, stamps added.
  void Feed(const std::vector<std::string>& Lines) {
    // An empty Log means that following has not begun. The first call writes an empty file and
    // presses the follow button, so whatever is appended later counts as new; further calls only
    // append to the same file.
    if (Log.empty()) {
      Log = WriteLog("chat.log", {});
      Main->FilePage->cbxFileName->setEditText(QString::fromStdString(Log));
      Main->FilePage->btnTailFile->click();
    }
    const std::string Data = StampedLines(Lines, Second);
    AppendFile(Log, Data);
    // The tick is run by hand, so the lines have been read when Feed returns and no test waits for
    // the timer.
    Main->tmrCheckTimer();
  }
  void ShowAt(int Width, int Height) {
    Main->resize(Width, Height);
    Main->show();
    // Layout happens in events that showing and resizing leave behind. Without running them here a
    // test would read positions and widths from before the change.
    QApplication::processEvents();
  }
  std::string Log;
  int Second = 0;
};

TEST(ElidedLabel, ALongTextIsCutAndShownWholeInTheHint) {
  TElidedLabel L;
  L.setFixedWidth(60);
  L.setToolTip(QStringLiteral("Click to select another enemy"));
  L.setText(QStringLiteral("Forest Giant"));
  // The width is measured from the text in whatever font is in use, plus two pixels, so the short
  // name fits on every machine and the hint is the tool tip alone.
  L.setFixedWidth(L.fontMetrics().horizontalAdvance(L.text()) + 2);
  EXPECT_FALSE(L.Elided());
  EXPECT_EQ(L.HintText(), QStringLiteral("Click to select another enemy"));

  // The width still is that of the short name, so this one must be cut. Only the shown text ends
  // in the ellipsis; text() stays whole, and the hint carries it on a line under the tool tip.
  L.setText(QStringLiteral("An Exceptionally Long Named Forest Giant"));
  EXPECT_TRUE(L.Elided());
  EXPECT_TRUE(L.ShownText().endsWith(QChar(0x2026)));
  EXPECT_EQ(L.text(), QStringLiteral("An Exceptionally Long Named Forest Giant"));
  EXPECT_EQ(L.HintText(), QStringLiteral("Click to select another enemy\n"
                                         "An Exceptionally Long Named Forest Giant"));
  // With no tool tip the hint is the bare text, without an empty first line.
  L.setToolTip(QString());
  EXPECT_EQ(L.HintText(), L.text());
  EXPECT_LT(L.minimumSizeHint().width(), 20); // never holds a page wide
}

TEST_F(TLayoutTest, TheWindowOpensAtItsDesignSizeAndCanBeNarrower) {
  Create();
  Main->show();
  QApplication::processEvents();
  EXPECT_EQ(Main->size(), QSize(557, 529));
  // Each page is asked for its own minimum, so the pages that are hidden at the moment count as
  // well.
  for (int I = 0; I < Main->nbkMain->count(); ++I) {
    const QWidget* Page = Main->nbkMain->widget(I);
    EXPECT_LE(Page->minimumSizeHint().width(), 557) << "page " << I;
    EXPECT_LE(Page->minimumSizeHint().height(), 529 - 28) << "page " << I;
  }
  // At the design size nothing of the fixed captions is cut.
  Main->Core().ShowPage(TfrmMain::pgTasking);
  QApplication::processEvents();
  // Whether a caption fits depends on the fonts installed, so a failure names the family and pixel
  // size that were really used.
  for (const auto* L : Main->TaskPage->findChildren<TElidedLabel*>())
    EXPECT_FALSE(L->Elided()) << L->text().toStdString() << " in " << L->width() << " pixels of "
                              << QFontInfo(L->font()).family().toStdString() << " "
                              << QFontInfo(L->font()).pixelSize();
}

TEST_F(TLayoutTest, LongNamesAndFiguresAreCutWithTheirWholeTextAtHand) {
  Create();
  ShowAt(557, 529);
  const std::string Giant = "Exceptionally Long Named Ancient Forest Giant of the North";
  // The style line stands right before the second hit, which is therefore counted for that style.
  // As the style hits only once, its smallest and largest damage are both 2100000 in the hint
  // checked at the end.
  Feed({"You have been asked to make a Bronze Sword for An Exceptionally Long Named Customer.",
        "You attack the " + Giant + " with your sword and hit for 2100000 damage!",
        "You perform your Lunge Forward Into The Breach perfectly!",
        "You attack the " + Giant + " with your sword and hit for 2100000 damage!",
        "The " + Giant + " attacks you and misses!"});
  QApplication::processEvents();

  TCombatPage& C = *Main->CombatPage;
  // The cast is needed to reach Elided and HintText. It holds only as long as the page really
  // creates a TElidedLabel here.
  auto* OutName = static_cast<TElidedLabel*>(C.lblOutMobName);
  EXPECT_EQ(OutName->text().toStdString(), Giant);
  EXPECT_TRUE(OutName->Elided());
  EXPECT_THAT(OutName->HintText().toStdString(),
              AllOf(HasSubstr("Click to select another enemy"), EndsWith(Giant)));
  // The name stops short of its padlock.
  EXPECT_LE(OutName->geometry().right(), C.btnLockOutMob->geometry().left());

  auto* Customer = static_cast<TElidedLabel*>(Main->TaskPage->lblTradeskillNPC);
  // The page has to be shown and its events run before its label is measured, because the label
  // gets its final width only with the layout.
  Main->Core().ShowPage(TfrmMain::pgTasking);
  QApplication::processEvents();
  EXPECT_TRUE(Customer->Elided());
  EXPECT_EQ(Customer->HintText().toStdString(), "An Exceptionally Long Named Customer");

  // In the style grid each figure keeps to its own room, cut when longer, and
  // resting on the row shows it whole.
  Main->Core().ShowPage(TfrmMain::pgCombat);
  QApplication::processEvents();
  const TStyleGrid& G = *C.grdOutAttacks;
  // Row 0 is the heading, so the figures begin at row 1.
  for (int Row = 1; Row < G.RowCount(); ++Row) {
    const QRect R = G.CellRect(1, Row);
    const auto Cell = C.grdOutAttacksCell(1, Row, R);
    for (size_t I = 0; I < Cell.Texts.size(); ++I)
      for (size_t J = I + 1; J < Cell.Texts.size(); ++J) {
        const auto& A = Cell.Texts[I];
        const auto& B = Cell.Texts[J];
        // Texts on different lines of a cell cannot collide, so only pairs with the same Y are
        // compared.
        if (A.Y != B.Y)
          continue;
        // Gives the first pixel after a text. One with X 10 and Width 50 ends at 60, so a
        // neighbour starting at 60 is still clear of it. A text without a width may run to the
        // edge of the cell; right() is the last pixel inside, hence the added one.
        const auto End = [&R](const TStyleCellText& T) {
          return T.Width > 0 ? T.X + T.Width : R.right() + 1;
        };
        // Either text may be the left one, since nothing here relies on the order of Texts.
        EXPECT_TRUE(End(A) <= B.X || End(B) <= A.X)
            << A.Text << " and " << B.Text << " share room in row " << Row;
      }
  }
  const QString Hint = C.grdOutAttacksRowHint(2);
  EXPECT_THAT(Hint.toStdString(), AllOf(HasSubstr("Lunge Forward Into The Breach"),
                                        HasSubstr("Max 2100000"), HasSubstr("Min 2100000")));
  EXPECT_TRUE(Errors.empty());
}

TEST_F(TLayoutTest, EveryStyleCanBeScrolledToAndTheGridGrowsWithTheWindow) {
  Create();
  ShowAt(557, 529);
  std::vector<std::string> Lines;
  // The number makes twelve different names, so each style gets a row of its own instead of adding
  // to an earlier one.
  for (int I = 0; I < 12; ++I) {
    Lines.push_back("You perform your Style Number " + std::to_string(I) + " perfectly!");
    Lines.push_back("You attack the goblin with your sword and hit for 10 damage!");
  }
  Feed(Lines);
  Main->Core().ShowPage(TfrmMain::pgCombat);
  QApplication::processEvents();
  const TCombatPage& C = *Main->CombatPage;
  ASSERT_EQ(C.grdOutAttacks->RowCount(), 13); // the heading and twelve styles
  const QRect Last = C.grdOutAttacks->CellRect(0, 12);
  // The grid is exactly as high as its rows and never scrolls itself; the scroll area around it
  // does that, which is why its bar must have a range.
  EXPECT_EQ(C.grdOutAttacks->height(), Last.bottom() + 1);
  QScrollBar* Bar = C.scrOutAttacks->verticalScrollBar();
  EXPECT_GT(Bar->maximum(), 0);
  Bar->setValue(Bar->maximum());
  // The corner is translated from the grid's coordinates to the viewport's. If it lies inside, the
  // last row can be brought into view down to its lowest pixel.
  EXPECT_TRUE(C.scrOutAttacks->viewport()->rect().contains(
      C.grdOutAttacks->mapTo(C.scrOutAttacks->viewport(), Last.bottomLeft())));

  // Both sizes are noted before the window grows, to compare with afterwards.
  const int SmallHeight = C.scrOutAttacks->height();
  const int SmallWidth = C.grdOutAttacks->width();
  ShowAt(1000, 800);
  EXPECT_GT(C.scrOutAttacks->height(), SmallHeight);
  EXPECT_GT(C.grdOutAttacks->width(), SmallWidth);
  EXPECT_GT(C.grdOutAttacks->FigureStep(), 50);
}

TEST_F(TLayoutTest, ExperienceBarsKeepAReadableWidthAndTellTheirValue) {
  Create();
  ShowAt(1000, 760);
  Feed({"The goblin attacks you and misses!", "You get 1,180 experience points.",
        "You get 987 experience points."});
  QApplication::processEvents();
  const TCombatPage& C = *Main->CombatPage;
  const auto* Axis =
      static_cast<QValueAxis*>(C.chtExperience->chart()->axes(Qt::Horizontal).constFirst());
  // Pixels for one unit of the axis. A plot 600 pixels wide over a range of 2 would give 300, so
  // with few bars the range must be wider than the bars need, or the slots would grow with the
  // window.
  const double SlotPixels =
      C.chtExperience->chart()->plotArea().width() / (Axis->max() - Axis->min());
  EXPECT_LE(SlotPixels, TCombatPage::MaxExperienceSlotWidth + 1);
  EXPECT_EQ(C.ExperienceBarHint(0).toStdString(), "Experience: 1,180");
  EXPECT_EQ(C.ExperienceBarHint(1).toStdString(), "Experience: 987");
  // There are two bars, 0 and 1; an index past the last gives an empty hint.
  EXPECT_EQ(C.ExperienceBarHint(2).toStdString(), "");
}

TEST_F(TLayoutTest, QualityMarksOfNeighboursNeverOverlapAndNoneIsLeftOut) {
  Create();
  ShowAt(557, 529);
  Main->Core().ShowPage(TfrmMain::pgTasking);
  // Equal bars side by side give marks at the same height.
  std::vector<std::string> Lines;
  // Eleven results of seven different qualities: 94 to 98 once each, 99 and 100 three times each.
  // That gives five low bars and two high ones, and seven marks.
  for (const int Q : {94, 95, 96, 97, 98, 99, 99, 99, 100, 100, 100})
    Lines.push_back("You successfully make a Bronze Sword!  (" + std::to_string(Q) + ")");
  Feed(Lines);
  QApplication::processEvents();
  const TTaskPage& T = *Main->TaskPage;
  const auto Marks = T.QualityMarks();
  ASSERT_EQ(Marks.size(), 7u);
  for (size_t I = 0; I < Marks.size(); ++I) {
    // Y grows downwards, so a box above its bar has the smaller value.
    EXPECT_LE(Marks[I].Box.bottom(), Marks[I].Base.y()) << I; // above its bar
    for (size_t J = I + 1; J < Marks.size(); ++J)
      EXPECT_FALSE(Marks[I].Box.intersects(Marks[J].Box))
          << Marks[I].Text.toStdString() << " and " << Marks[J].Text.toStdString();
  }
  // Bar 0 is quality 94, so bar 5 is 99: 3 of 11 results are 27.27 percent, shown as 27.
  EXPECT_EQ(T.QualityBarHint(5).toStdString(), "99% quality: 27% (3)");

  // "Reset Graph" sits on the chart's own white.
  const QImage Shot = T.chtQuality->grab().toImage();
  // The button's position is used to look up pixels in the picture of the chart. This needs the
  // button placed in the chart's own coordinates and a picture with one pixel for each pixel of
  // the widget.
  const QRect B = T.btnResetQual->geometry();
  for (const QPoint P :
       {QPoint(B.left() - 2, B.center().y()), QPoint(B.center().x(), B.bottom() + 2),
        QPoint(B.center().x(), B.top() - 2)})
    EXPECT_EQ(Shot.pixelColor(P), QColor(Qt::white)) << P.x() << "," << P.y();
}

TEST_F(TLayoutTest, OneFamilyOnEveryPageAndFixedPitchWhereColumnsLineUp) {
  Create();
  // QFontInfo names the font that is really used, where the QFont would only repeat what was asked
  // for.
  const QString Family = QFontInfo(Main->CombatPage->font()).family();
  EXPECT_EQ(QFontInfo(Main->TaskPage->font()).family(), Family);
  EXPECT_EQ(QFontInfo(Main->FilePage->font()).family(), Family);
  TfrmListDialog Dialog(Main.get());
  EXPECT_EQ(QFontInfo(Dialog.font()).family(), Family);
  EXPECT_EQ(QFontInfo(Main->CombatPage->font()).pixelSize(), 11);
  // Whatever fonts are installed, and whatever Qt calls them: the columns of
  // the debug log and the drop list line up when these widths are equal.
  const auto Widths = [](const QFont& F) {
    // A narrow letter, a wide one and a digit: only in a font of fixed pitch do all three take the
    // same room.
    const QFontMetrics M(F);
    return std::vector<int>{M.horizontalAdvance(QLatin1Char('i')),
                            M.horizontalAdvance(QLatin1Char('W')),
                            M.horizontalAdvance(QLatin1Char('0'))};
  };
  for (const QWidget* W :
       {static_cast<const QWidget*>(Main->memLog),
        static_cast<const QWidget*>(Main->DropsPage->findChild<QPlainTextEdit*>())}) {
    const std::vector<int> V = Widths(W->font());
    EXPECT_THAT(V, ::testing::Each(V.front()))
        << W->objectName().toStdString() << " in " << QFontInfo(W->font()).family().toStdString();
    EXPECT_TRUE(LinesUpColumns(W->font()));
  }
  // The check tells a proportional font (the pages' own, on any usual
  // desktop) from a fixed one.
  const QFont Page = Main->CombatPage->font();
  const std::vector<int> P = Widths(Page);
  // On a machine where the pages' font happens to be of fixed pitch there is nothing to tell
  // apart, so the counter-check is left out there.
  if (P[0] != P[1] || P[1] != P[2]) {
    EXPECT_FALSE(LinesUpColumns(Page));
  }
}

} // namespace
} // namespace kelvo::test
