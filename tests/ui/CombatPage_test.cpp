/*
 * Drives the combat page through a real main window and checks what it shows for enemies, styles
 * and experience. Log lines reach it in two ways, by following a growing file or by parsing a
 * whole one; other tests change the parser's enemy list directly and then ask the page to refresh.
 * Labels, grid cells and chart bars are then read back as text and numbers. The page has two
 * sides, incoming and outgoing attacks, which may name different enemies, so many tests turn on
 * which event refreshes which side.
 */
#include "UiFixture.h"

#include "chatparse/AttackStats.h"
#include "ui/CombatPage.h"
#include "ui/FilePage.h"
#include "ui/ListDialog.h"

#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QValueAxis>

#include <gmock/gmock.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace kelvo::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

std::vector<std::string> Entries(const TfrmListDialog& D) {
  std::vector<std::string> Items;
  for (int I = 0; I < D.lstItems->count(); ++I)
    Items.push_back(D.lstItems->item(I)->text().toStdString());
  return Items;
}

// Picks Name in the dialog and presses OK.
void Choose(TfrmListDialog& D, const std::string& Name) {
  // The name must match in full and occur once. A failed ASSERT returns from this helper only,
  // before OK is pressed, and the calling test goes on.
  const auto Found = D.lstItems->findItems(QString::fromStdString(Name), Qt::MatchExactly);
  ASSERT_EQ(Found.size(), 1) << Name;
  D.lstItems->setCurrentItem(Found.front());
  D.btnOK->click();
}

// Reads the bars as drawn. With many gains these are fewer than the gains the page keeps, because
// several then share a bar.
std::vector<qreal> Bars(const TCombatPage& P) {
  std::vector<qreal> V;
  for (int I = 0; I < P.srsExperience->count(); ++I)
    V.push_back(P.srsExperience->at(I));
  return V;
}

using TTexts = std::vector<std::tuple<std::string, int, int>>;
// Keeps the order in which the cell lists its texts but drops their colours; a test of colour has
// to index Cell.Texts itself.
TTexts Texts(const TCombatPage::TCellPaint& Cell) {
  TTexts T;
  for (const auto& X : Cell.Texts)
    T.emplace_back(X.Text, X.X, X.Y);
  return T;
}

class TCombatTest : public TWindowTest {
protected:
  TCombatPage& Page() { return *Main->CombatPage; }
  // This is the parser's own list, not a copy. A change made through it appears on the page only
  // once something refreshes the page.
  TAttackStatsList& Enemies() { return Main->Parser().Enemies; }

  // Lines written to the chat log while it is followed, read in one tick.
  void Feed(const std::vector<std::string>& Lines) {
    // The first call creates an empty log and starts following it, so the lines appended below are
    // new to the program. Later calls only append, and the statistics build up over the calls of
    // one test.
    if (FollowedLog.empty()) {
      FollowedLog = WriteLog("follow.log", {});
      Main->FilePage->cbxFileName->setEditText(QString::fromStdString(FollowedLog));
      Main->FilePage->btnTailFile->click();
    }
    std::string Data;
    for (const auto& L : Lines)
      Data += L + "\r\n";
    AppendFile(FollowedLog, Data);
    // Calls the timer's handler directly, so the lines are read before Feed returns and the test
    // need not wait for a real tick.
    Main->tmrCheckTimer();
  }
  void ParseAll(const std::vector<std::string>& Lines) {
    // A file of its own, apart from the followed one: ParseAll leaves FollowedLog unset, so a
    // later Feed still starts following by itself.
    const std::string Log = WriteLog("all.log", Lines);
    Main->FilePage->cbxFileName->setEditText(QString::fromStdString(Log));
    Main->FilePage->btnParseAll->click();
  }
  // Every named label of the page with its text.
  std::map<std::string, std::string> LabelTexts() {
    // The object name is the key, so labels without one, which could not be told apart in the map,
    // are left out.
    std::map<std::string, std::string> M;
    for (const QLabel* L : Page().findChildren<QLabel*>())
      if (!L->objectName().isEmpty())
        M[L->objectName().toStdString()] = Text(L);
    return M;
  }
  // Asks the page for the content of both columns of each row, heading included, in row order.
  // Nothing has to be painted for this, so it also works on a window that was never shown.
  std::vector<TTexts> GridTexts() {
    std::vector<TTexts> All;
    const TStyleGrid& G = *Page().grdOutAttacks;
    for (int Row = 0; Row < G.RowCount(); ++Row)
      for (int Col = 0; Col < 2; ++Col)
        All.push_back(Texts(Page().grdOutAttacksCell(Col, Row, G.CellRect(Col, Row))));
    return All;
  }

  // Path of the log that Feed appends to; empty until the first Feed of a test.
  std::string FollowedLog;
};

TEST_F(TCombatTest, IncomingSideShowsOutcomesAndBodyLocations) {
  TfrmMain& W = Create();
  // Ten attacks, two seconds apart: three head hits for 30, three torso hits for 10, two misses,
  // one evade and one block. The nine gaps average 2000 ms.
  Feed({"[12:00:00] The goblin hits your head for 30 damage!",
        "[12:00:02] The goblin hits your head for 30 damage!",
        "[12:00:04] The goblin attacks you and misses!",
        "[12:00:06] The goblin hits your head for 30 damage!",
        "[12:00:08] The goblin hits your torso for 10 damage!",
        "[12:00:10] The goblin attacks you and you evade the blow!",
        "[12:00:12] The goblin hits your torso for 10 damage!",
        "[12:00:14] The goblin attacks you and you block the blow!",
        "[12:00:16] The goblin attacks you and misses!",
        "[12:00:18] The goblin hits your torso for 10 damage!"});
  const TCombatPage& P = Page();
  // Each defence is divided by the attacks that got past the ones before it: evade 1 of 10 is 10%,
  // parry 0 of 9, block 1 of 9 is 11%, and misses 2 of the remaining 8 are 25%. Hits are 6 of all
  // 10. Body locations are shares of the hits, so 3 of 6 is 50%.
  const std::vector<std::pair<const QLabel*, std::string>> Expected = {
      {P.lblInMobName, "goblin"}, {P.lblInAttackDelay, "2000 ms"},
      {P.lblInAttacks, "10"},     {P.lblInEvade, "1 (10%)"},
      {P.lblInParry, "0 (0%)"},   {P.lblInBlocks, "1 (11%)"},
      {P.lblInMisses, "2 (25%)"}, {P.lblInHits, "6 (60%)"},
      {P.lblInHead, "3 (50%)"},   {P.lblInHeadDmg, "90"},
      {P.lblInHeadAvg, "30"},     {P.lblInTorso, "3 (50%)"},
      {P.lblInTorsoDmg, "30"},    {P.lblInTorsoAvg, "10"},
      {P.lblInArm, "0 (0%)"},     {P.lblInArmDmg, "0"},
      {P.lblInArmAvg, "0"},       {P.lblInHand, "0 (0%)"},
      {P.lblInLeg, "0 (0%)"},     {P.lblInFoot, "0 (0%)"},
      {P.lblInFootAvg, "0"},
  };
  for (const auto& [Label, Value] : Expected)
    EXPECT_EQ(Text(Label), Value) << Label->objectName().toStdString();
  // The defences are shares of what the earlier ones let through (10 + 0 +
  // 11 + 25 + 60 is over 100): the hints of values and captions say of what.
  const std::vector<std::tuple<const QLabel*, std::string, std::string>> Hints = {
      {P.lblInEvade, "Evaded", "of all attacks"},
      {P.lblInParry, "Parried", "of attacks not evaded"},
      {P.lblInBlocks, "Blocked", "of attacks not evaded or parried"},
      {P.lblInMisses, "Missed", "of attacks not evaded, parried or blocked"},
      {P.lblInHits, "Total attacks hit", "of all attacks"},
  };
  for (const auto& [Label, Caption, Hint] : Hints) {
    EXPECT_EQ(Label->toolTip().toStdString(), Hint) << Caption;
    // The caption labels are found by their text, so rewording a caption on the page fails the
    // ASSERT below rather than skipping the check.
    const auto Captions = P.findChildren<QLabel*>();
    const auto It = std::find_if(Captions.begin(), Captions.end(), [&](const QLabel* L) {
      return L->text().toStdString() == Caption;
    });
    ASSERT_NE(It, Captions.end()) << Caption;
    EXPECT_EQ((*It)->toolTip().toStdString(), Hint) << Caption;
  }
  // An incoming attack shows the page.
  EXPECT_EQ(W.CurrentPage(), TfrmMain::pgCombat);
  EXPECT_TRUE(Errors.empty());
}

TEST_F(TCombatTest, StyleRowsShowDamageRatesAndHitCounts) {
  Create();
  TAttackStats* E = Enemies().SelectEnemy("goblin");
  // The figures are set directly so that each column gives a different number. The average is 60 /
  // 3 hits = 20, DPS is that average over the 3.5 second delay, 5.7, and 3 hits in 4 attempts are
  // 75%.
  TOutgoingDamage* S = E->Styles.SelectStyle("Backstab");
  S->Attempts = 4;
  S->Hits = 3;
  S->TotalDamage = 60;
  S->MinDamage = 15;
  S->MaxDamage = 25;
  // Selecting the empty name creates the plain entry. It sorts before "Backstab" although it was
  // added later, so it takes row 1 and Backstab row 2.
  E->Styles.SelectStyle("");
  Enemies().OutIntervalAvg = 3500;
  E->Kills = 1234;
  Page().UpdateOutAttackStats();

  const TCombatPage& P = Page();
  const TStyleGrid& G = *P.grdOutAttacks;
  EXPECT_EQ(Text(P.lblOutMobName), "goblin");
  EXPECT_EQ(Text(P.lblOutAttackDelay), "3500 ms");
  EXPECT_EQ(Text(P.lblMobKillCount), "1,234");
  ASSERT_EQ(G.RowCount(), 3); // the heading, "" and "Backstab" sorted by name

  const QRect Heading1 = G.CellRect(1, 0);
  EXPECT_EQ(Texts(P.grdOutAttacksCell(0, 0, G.CellRect(0, 0))), (TTexts{{"Style", 4, 1}}));
  EXPECT_EQ(Texts(P.grdOutAttacksCell(1, 0, Heading1)),
            (TTexts{{"DPS", Heading1.left(), 1},
                    {"Min", Heading1.left() + 50, 1},
                    {"Max", Heading1.left() + 100, 1},
                    {"Avg", Heading1.left() + 150, 1}}));
  EXPECT_EQ(P.grdOutAttacksCell(1, 0, Heading1).Fill, QColor(58, 109, 165));

  // Row 1 is the plain entry: never used, so neither a shot nor a name.
  EXPECT_EQ(Texts(P.grdOutAttacksCell(0, 1, G.CellRect(0, 1))),
            (TTexts{{"- None -", 4, G.CellRect(0, 1).top() + 1}}));
  const QRect R = G.CellRect(1, 2);
  const int L = R.left(), T = R.top();
  // The figures of the second line start where their captions end, so their positions depend on
  // the font and are measured rather than written as fixed numbers.
  const QFontMetrics M(G.font());
  EXPECT_EQ(Texts(P.grdOutAttacksCell(0, 2, G.CellRect(0, 2))), (TTexts{{"Backstab", 4, T + 1}}));
  const TCombatPage::TCellPaint Cell = P.grdOutAttacksCell(1, 2, R);
  EXPECT_EQ(Texts(Cell), (TTexts{{"5.7", L, T + 1},
                                 {"15", L + 50, T + 1},
                                 {"25", L + 100, T + 1},
                                 {"20", L + 150, T + 1},
                                 {"4", L + M.horizontalAdvance("Count: "), T + 15},
                                 {"3 (75%)", L + 75 + M.horizontalAdvance("Hit: "), T + 15},
                                 {"Count:", L, T + 15},
                                 {"Hit:", L + 75, T + 15}}));
  // The captions of the second line are grey, the figures are not.
  const QColor Grey = G.palette().color(QPalette::Active, QPalette::Dark);
  // The cell lists its figures before the captions of the second line: index 4 is the count
  // itself, 6 and 7 are "Count:" and "Hit:".
  EXPECT_NE(Cell.Texts[4].Colour, Grey);
  EXPECT_EQ(Cell.Texts[6].Colour, Grey);
  EXPECT_EQ(Cell.Texts[7].Colour, Grey);

  // Past the styles, and with no current enemy, rows are painted empty.
  EXPECT_THAT(P.grdOutAttacksCell(1, 3, G.CellRect(1, 3)).Texts, IsEmpty());
  // The grid keeps its row count here, so a cell may be asked for while there is no enemy to take
  // it from; it must come back empty.
  Enemies().Current = nullptr;
  EXPECT_THAT(P.grdOutAttacksCell(1, 2, R).Texts, IsEmpty());
}

TEST_F(TCombatTest, TheGridIsPaintedFromItsCells) {
  Create();
  Enemies().SelectEnemy("goblin")->Styles.SelectStyle("Backstab");
  Page().UpdateOutAttackStats();
  TStyleGrid& G = *Page().grdOutAttacks;
  const QImage Image = G.grab().toImage();
  const QColor Face = G.palette().color(QPalette::Active, QPalette::Button);
  // If the palette's button colour were the heading's blue, the pixel checks below could not tell
  // a heading from a style row.
  ASSERT_NE(Face, QColor(58, 109, 165));
  // Right of the heading texts; left of the style rows' second line.
  EXPECT_EQ(Image.pixelColor(70, 7), QColor(58, 109, 165));
  EXPECT_EQ(Image.pixelColor(258, 7), QColor(58, 109, 165));
  EXPECT_EQ(Image.pixelColor(70, 40), Face);
  EXPECT_EQ(Image.pixelColor(70, 240), Face);
}

TEST_F(TCombatTest, ThePlainEntryShowsBowAfterAShotAndNoneAfterMelee) {
  Create();
  Feed({"[12:00:00] You shoot the goblin with your bow and hit for 33 damage!",
        "[12:00:01] You attack the goblin with your sword and hit for 1 damage!"});
  // The shot raised no refresh of its own; the melee attack did.
  const TStyleGrid& G = *Page().grdOutAttacks;
  ASSERT_EQ(G.RowCount(), 2);
  // The cell is asked for anew on each call. That is how the second shot shows as "- Bow -"
  // although a shot refreshes nothing: the name is worked out when the cell is drawn, not when the
  // page is refreshed.
  const auto Name = [&] { return Texts(Page().grdOutAttacksCell(0, 1, G.CellRect(0, 1))); };
  EXPECT_EQ(Name(), (TTexts{{"- None -", 4, 16}}));
  Feed({"[12:00:03] You shoot the goblin with your bow and hit for 33 damage!"});
  EXPECT_EQ(Name(), (TTexts{{"- Bow -", 4, 16}}));
}

TEST_F(TCombatTest, AnEnemyWithoutStylesLeavesOnlyTheHeadingRow) {
  Create();
  EXPECT_GT(Page().grdOutAttacks->RowCount(), 1); // empty rows until first filled
  Enemies().SelectEnemy("goblin");
  Page().UpdateOutAttackStats();
  EXPECT_EQ(Page().grdOutAttacks->RowCount(), 1);
  // A delay needs two attacks to measure, so with none the label shows a dash instead of 0 ms.
  EXPECT_EQ(Text(Page().lblOutAttackDelay), "-");
  EXPECT_EQ(Text(Page().lblMobKillCount), "0");
}

TEST_F(TCombatTest, TheChartGrowsWithTheWindowOnceShown) {
  TfrmMain& W = Create();
  W.Core().ShowPage(TfrmMain::pgCombat);
  EXPECT_EQ(Page().chtExperience->height(), 81);
  W.show();
  W.resize(W.width(), W.height() + 200);
  // Showing and resizing take effect through events, so these must run before the chart's new
  // height can be read.
  QApplication::processEvents();
  EXPECT_GE(Page().chtExperience->height(), 81 + 200);
}

TEST_F(TCombatTest, ExperienceBarsComeOnlyWithACurrentEnemy) {
  Create();
  Feed({"[12:00:00] You get 50 experience points."});
  // With no enemy yet, the gain counts towards the total but gets no bar. That is why the total
  // below is 250 while the bars add up to 200.
  EXPECT_THAT(Bars(Page()), IsEmpty());
  EXPECT_EQ(Text(Page().lblExperience), "50");

  Feed({"[12:00:01] The goblin attacks you and misses!",
        "[12:00:02] You get 120 experience points.", "[12:00:03] You get 1,000 realm points!",
        "[12:00:04] You get 80 experience points.", "[12:00:05] You get 56 bounty points!"});
  EXPECT_THAT(Bars(Page()), ElementsAre(120, 80));
  EXPECT_EQ(Page().srsExperience->color(), QColor(58, 110, 165));
  EXPECT_EQ(Text(Page().lblExperience), "250");
  EXPECT_EQ(Text(Page().lblRealmPoints), "1,000 (56 bounty)");
  // Each experience gain with a current enemy counts as a kill of that enemy: the 120 and the 80
  // make two, and the first 50 belongs to nobody.
  EXPECT_EQ(Text(Page().lblMobKillCount), "2");
  const auto* Y =
      qobject_cast<QValueAxis*>(Page().chtExperience->chart()->axes(Qt::Vertical).value(0));
  ASSERT_NE(Y, nullptr);
  EXPECT_EQ(Y->min(), 0);
  EXPECT_EQ(Y->max(), 120);

  // Reset Graph removes the bars and nothing else.
  Page().btnResetGraph->click();
  EXPECT_THAT(Bars(Page()), IsEmpty());
  EXPECT_EQ(Text(Page().lblExperience), "250");
  EXPECT_EQ(Text(Page().lblInMobName), "goblin");
  Feed({"[12:00:06] You get 30 experience points."});
  EXPECT_THAT(Bars(Page()), ElementsAre(30));
  // The axis ends at the largest bar shown, so it shrinks from 120 to 30 after the reset instead
  // of keeping the old peak.
  EXPECT_EQ(Y->max(), 30);
  // Reset of the statistics leaves the chart alone.
  Page().btnResetAttackStats->click();
  EXPECT_THAT(Bars(Page()), ElementsAre(30));
  EXPECT_TRUE(Errors.empty());
}

TEST_F(TCombatTest, LocksHoldBackAutomaticRefreshesButNotAChoice) {
  Create();
  TCombatPage& P = Page();
  Feed({"[12:00:00] The goblin attacks you and misses!",
        "[12:00:01] You attack the goblin with your sword and hit for 40 damage!"});
  ASSERT_EQ(Text(P.lblInMobName), "goblin");
  ASSERT_EQ(Text(P.lblOutMobName), "goblin");
  // One attack gives no interval yet. The next one, at 12:00:04 and on another enemy, makes it
  // 3000 ms, so the outgoing delay runs across enemies.
  ASSERT_EQ(Text(P.lblOutAttackDelay), "-");

  P.btnLockInMOB->click();
  P.btnLockOutMob->click();
  EXPECT_TRUE(P.InStatsLocked());
  EXPECT_TRUE(P.OutStatsLocked());
  Feed({"[12:00:02] The orc attacks you and you block the blow!",
        "[12:00:04] You attack the orc with your sword and hit for 20 damage!",
        "[12:00:05] You examine the troll.  It is aggressive towards you."});
  EXPECT_EQ(Text(P.lblInMobName), "goblin");
  EXPECT_EQ(Text(P.lblInBlocks), "0 (0%)");
  EXPECT_EQ(Text(P.lblOutMobName), "goblin");
  EXPECT_EQ(P.grdOutAttacks->RowCount(), 2);
  // The delay is not held back.
  EXPECT_EQ(Text(P.lblOutAttackDelay), "3000 ms");

  // A choice refreshes its side while locked.
  WhenShown([](TfrmListDialog& D) { Choose(D, "orc"); });
  P.lblInMobNameClick();
  EXPECT_EQ(Text(P.lblInMobName), "orc");
  // The only attack by the orc was blocked while the side was locked, 1 of 1. The lock kept it off
  // the page, but the parser still counted it.
  EXPECT_EQ(Text(P.lblInBlocks), "1 (100%)");
  EXPECT_TRUE(P.InStatsLocked());
  EXPECT_EQ(Text(P.lblOutMobName), "goblin");

  // Up again, both sides follow the target.
  P.btnLockInMOB->click();
  P.btnLockOutMob->click();
  EXPECT_FALSE(P.InStatsLocked());
  EXPECT_FALSE(P.OutStatsLocked());
  Feed({"[12:00:06] You examine the troll.  It is aggressive towards you."});
  EXPECT_EQ(Text(P.lblInMobName), "troll");
  EXPECT_EQ(Text(P.lblOutMobName), "troll");
  EXPECT_EQ(P.grdOutAttacks->RowCount(), 1);
  EXPECT_TRUE(Errors.empty());
}

// The style rows are those of the enemy named above them, whichever enemy is
// current, and none once that enemy is gone.
TEST_F(TCombatTest, TheGridShowsTheStylesOfTheEnemyItNames) {
  Create();
  TCombatPage& P = Page();
  // Collects the first column below the heading. A row with no style behind it adds no text, so an
  // empty result means that nothing is listed, whatever the row count.
  const auto StyleNames = [&] {
    std::vector<std::string> Names;
    const TStyleGrid& G = *P.grdOutAttacks;
    for (int Row = 1; Row < G.RowCount(); ++Row)
      for (const auto& T : P.grdOutAttacksCell(0, Row, G.CellRect(0, Row)).Texts)
        Names.push_back(T.Text);
    return Names;
  };
  // The first attack comes before any style and creates the plain entry; the Backstab line gives
  // the second attack its own. The goblin so has two rows, which differ from those the orc gets
  // below.
  Feed({"[12:00:00] You attack the goblin with your sword and hit for 40 damage!",
        "[12:00:01] You perform your Backstab perfectly!",
        "[12:00:01] You attack the goblin with your sword and hit for 30 damage!"});
  const std::vector<std::string> GoblinStyles = StyleNames();
  ASSERT_EQ(Text(P.lblOutMobName), "goblin");
  ASSERT_THAT(GoblinStyles, ElementsAre("- None -", "Backstab"));

  // Another enemy attacks: it is current, but only the left side shows it.
  Feed({"[12:00:02] The orc attacks you and misses!"});
  ASSERT_EQ(Enemies().Current->Name, "orc");
  EXPECT_EQ(Text(P.lblOutMobName), "goblin");
  EXPECT_EQ(StyleNames(), GoblinStyles);

  // Locked, the right side keeps the goblin while the orc is fought.
  P.btnLockOutMob->click();
  Feed({"[12:00:03] You attack the orc with your sword and hit for 20 damage!"});
  EXPECT_EQ(Text(P.lblOutMobName), "goblin");
  EXPECT_EQ(StyleNames(), GoblinStyles);

  // A new file resets the enemies: the goblin is gone, and so are its rows.
  ParseAll({"[12:00:04] You attack the orc with your sword and hit for 20 damage!"});
  EXPECT_EQ(Text(P.lblOutMobName), "goblin");
  EXPECT_THAT(StyleNames(), IsEmpty());
  EXPECT_TRUE(Errors.empty());
}

TEST_F(TCombatTest, ClickingAnEnemyNameChoosesFromTheEnemiesInTheOrderSeen) {
  TfrmMain& W = Create();
  W.show(); // for the labels' real sizes: a click counts only inside them
  TCombatPage& P = Page();
  Feed({"[12:00:00] The orc attacks you and misses!",
        "[12:00:01] The goblin attacks you and misses!",
        "[12:00:02] You attack the orc with your sword and hit for 40 damage!",
        "[12:00:03] The goblin hits your head for 7 damage!"});
  ASSERT_EQ(Text(P.lblInMobName), "goblin");

  // The left name, clicked with the mouse.
  std::string Caption;
  std::vector<std::string> Items;
  WhenShown([&](TfrmListDialog& D) {
    Caption = D.windowTitle().toStdString();
    Items = Entries(D);
    Choose(D, "orc");
  });
  QTest::mouseClick(P.lblInMobName, Qt::LeftButton);
  EXPECT_EQ(Caption, "Select inattack MOB");
  // The orc was seen first and is listed first; sorting by name would put the goblin ahead.
  EXPECT_THAT(Items, ElementsAre("orc", "goblin"));
  EXPECT_EQ(Text(P.lblInMobName), "orc");
  EXPECT_EQ(Text(P.lblInMisses), "1 (100%)");
  // A choice in the dialog also changes the parser's current enemy, not just the label.
  EXPECT_EQ(Enemies().Current->Name, "orc");

  // Cancel, and OK with nothing selected, change nothing on the left.
  WhenShown([](TfrmListDialog& D) { D.btnCancel->click(); });
  // Makes the goblin current behind the page's back. If Cancel or an empty OK did refresh the left
  // side, the label would turn from orc to goblin and the check below would see it.
  Enemies().SelectEnemy("goblin");
  P.lblInMobNameClick();
  WhenShown([](TfrmListDialog& D) { D.btnOK->click(); });
  P.lblInMobNameClick();
  EXPECT_EQ(Text(P.lblInMobName), "orc");
  // An OK without a selection must not add an enemy with an empty name either.
  EXPECT_EQ(Enemies().Count(), 2);

  // The right name: a choice fills the right side; the kill count is
  // refreshed whether or not one was chosen.
  WhenShown([&](TfrmListDialog& D) {
    Caption = D.windowTitle().toStdString();
    Choose(D, "orc");
  });
  QTest::mouseClick(P.lblOutMobName, Qt::LeftButton);
  EXPECT_EQ(Caption, "Select outattack MOB");
  EXPECT_EQ(Text(P.lblOutMobName), "orc");
  EXPECT_EQ(P.grdOutAttacks->RowCount(), 2);
  // Choosing the orc made it current, so this changes the enemy named on the right. The page
  // learns of the 7 only through the refresh that follows the cancelled dialog.
  Enemies().Current->Kills = 7;
  WhenShown([](TfrmListDialog& D) { D.btnCancel->click(); });
  P.lblOutMobNameClick();
  EXPECT_EQ(Text(P.lblMobKillCount), "7");
  EXPECT_TRUE(Errors.empty());
}

TEST_F(TCombatTest, ResetLeavesOneEmptyEnemyOnBothSides) {
  Create();
  TCombatPage& P = Page();
  Feed({"[12:00:00] The goblin hits your head for 30 damage!",
        "[12:00:02] The goblin hits your head for 30 damage!",
        "[12:00:03] You attack the goblin with your sword and hit for 40 damage!",
        "[12:00:05] You attack the goblin with your sword and hit for 40 damage!",
        "[12:00:06] You get 100 experience points."});
  ASSERT_EQ(Text(P.lblInAttackDelay), "2000 ms");
  ASSERT_EQ(Text(P.lblOutAttackDelay), "2000 ms");
  P.btnResetAttackStats->click();
  // The list is not left empty: one enemy without a name is current, so there is still an entry to
  // show and to count into.
  ASSERT_EQ(Enemies().Count(), 1);
  ASSERT_NE(Enemies().Current, nullptr);
  EXPECT_EQ(Enemies().Current->Name, "");
  EXPECT_EQ(Text(P.lblInMobName), "");
  EXPECT_EQ(Text(P.lblOutMobName), "");
  EXPECT_EQ(Text(P.lblInAttacks), "0");
  // With no attacks the shares have nothing to divide by and must read 0%. Experience is no attack
  // statistic, so its 100 survives the reset below.
  for (const QLabel* L : {P.lblInEvade, P.lblInHits, P.lblInHead, P.lblInFoot})
    EXPECT_EQ(Text(L), "0 (0%)");
  EXPECT_EQ(Text(P.lblInHeadDmg), "0");
  EXPECT_EQ(Text(P.lblInHeadAvg), "0");
  EXPECT_EQ(Text(P.lblInAttackDelay), "-");
  EXPECT_EQ(Text(P.lblOutAttackDelay), "-");
  EXPECT_EQ(Text(P.lblMobKillCount), "0");
  EXPECT_EQ(P.grdOutAttacks->RowCount(), 1);
  EXPECT_EQ(Text(P.lblExperience), "100");
}

TEST_F(TCombatTest, HeldBackRefreshesShowWhatTheyWouldHaveShownWhenAsked) {
  TfrmMain& W = Create();
  TCombatPage& P = Page();
  // While this flag is set, a refresh is held back, together with the values it would have shown,
  // until FlushRefreshes.
  W.Core().ParsingEntireFile = true;
  TAttackStats* Goblin = Enemies().SelectEnemy("goblin");
  Goblin->Evades = 1;
  Goblin->InIntervalAvg = 1500;
  P.UpdateInAttackStats();
  P.AddExperienceBar(10);
  // Later changes that no refresh asked to show.
  Goblin->Evades = 5;
  TAttackStats* Orc = Enemies().SelectEnemy("orc");
  Orc->Styles.SelectStyle("Backstab");
  Orc->Kills = 3;
  // Holds the orc's figures as they are now, with 3 kills, so the 4 set below must not show. The
  // incoming side keeps its own held values: the goblin with 1 evade, although its count is 5 and
  // the orc is current by the time of the flush.
  P.UpdateOutAttackStats();
  P.AddExperienceBar(20);
  Orc->Kills = 4;
  EXPECT_EQ(Text(P.lblInMobName), "");
  EXPECT_EQ(Text(P.lblOutMobName), "");
  EXPECT_THAT(Bars(P), IsEmpty());

  P.FlushRefreshes();
  EXPECT_EQ(Text(P.lblInMobName), "goblin");
  EXPECT_EQ(Text(P.lblInEvade), "1 (100%)");
  EXPECT_EQ(Text(P.lblInAttackDelay), "1500 ms");
  EXPECT_EQ(Text(P.lblOutMobName), "orc");
  EXPECT_EQ(Text(P.lblMobKillCount), "3");
  EXPECT_EQ(P.grdOutAttacks->RowCount(), 2);
  EXPECT_THAT(Bars(P), ElementsAre(10, 20));
  // Nothing is held twice.
  P.lblInMobName->clear();
  P.FlushRefreshes();
  EXPECT_EQ(Text(P.lblInMobName), "");
  EXPECT_THAT(Bars(P), ElementsAre(10, 20));
}

// Hours of following add thousands of gains: the chart keeps every one but
// shows no more bars than its width holds, each the largest of its gains.
TEST_F(TCombatTest, ManyGainsShareBarsAndEveryGainIsKept) {
  TfrmMain& W = Create();
  W.show();
  W.SelectPage(TMainView::pgCombat);
  TCombatPage& P = Page();
  P.chtExperience->resize(200, 80); // room for 100 bars of 2 pixels
  for (int I = 1; I <= 100; ++I)
    P.AddExperienceBar(I);
  EXPECT_EQ(Bars(P).size(), 100u);
  EXPECT_EQ(P.ExperienceBarHint(99).toStdString(), "Experience: 100");
  // Multiples of 7 give large gains that differ from each other, the rest are 1, so a bar that
  // took the first or last of its gains instead of the largest would be noticed.
  for (int I = 101; I <= 450; ++I)
    P.AddExperienceBar(I % 7 == 0 ? 1000 + I : 1);
  EXPECT_EQ(P.ExperienceGains().size(), 450);
  // Five gains a bar: 90 bars, each the largest of its five.
  const std::vector<qreal> Shown = Bars(P);
  ASSERT_EQ(Shown.size(), 90u);
  for (size_t B = 0; B < Shown.size(); ++B) {
    qreal Max = 0;
    for (size_t G = B * 5; G < B * 5 + 5; ++G)
      Max = std::max(Max, P.ExperienceGains()[static_cast<qsizetype>(G)]);
    EXPECT_EQ(Shown[B], Max) << B;
  }
  // Bars are indexed from 0 but gains are numbered from 1 in the hint: bar 89 holds gains 446 to
  // 450. Of these only 448 is a multiple of 7, which makes 1,448.
  EXPECT_EQ(P.ExperienceBarHint(89).toStdString(), "Experience: 1,448 at most, gains 446 to 450");
  // A wider chart shows them one by one again.
  P.chtExperience->resize(1000, 80);
  EXPECT_EQ(Bars(P).size(), 450u);
  P.ResetExperienceGraph();
  EXPECT_THAT(Bars(P), IsEmpty());
  EXPECT_TRUE(P.ExperienceGains().isEmpty());
}

TEST_F(TCombatTest, ParsingAWholeFileEndsAsFollowingItWould) {
  const std::vector<std::string> Lines = {
      "[12:00:00] The goblin attacks you and misses!",
      "[12:00:02] The goblin hits your head for 30 damage!",
      "[12:00:03] You attack the goblin with your sword and hit for 40 damage!",
      "[12:00:05] You prepare to perform a Backstab!",
      "[12:00:06] You attack the goblin with your sword and hit for 25 damage!",
      "[12:00:07] The orc attacks you and you block the blow!",
      "[12:00:08] The orc hits your torso for 12 damage!",
      "[12:00:09] You get 120 experience points.",
      "[12:00:10] The goblin attacks you and you evade the blow!",
      "[12:00:11] You get 5 bounty points!",
      "[12:00:12] You attack the orc with your sword and hit for 33 damage!",
      "[12:00:14] You shoot the orc with your bow and hit for 20 damage!",
      "[12:00:15] You get 80 experience points."};
  Create();
  ParseAll(Lines);
  // front() is evaluated only when the check fails, that is, when Errors has an entry to show.
  ASSERT_TRUE(Errors.empty()) << Errors.front();
  const auto ParsedLabels = LabelTexts();
  const auto ParsedBars = Bars(Page());
  const int ParsedRows = Page().grdOutAttacks->RowCount();
  const auto ParsedGrid = GridTexts();

  // The first window goes before the second is made, so the followed run starts with a new parser
  // and page and owes nothing to the parsed one.
  Main.reset();
  Create();
  Feed(Lines);
  ASSERT_TRUE(Errors.empty()) << Errors.front();
  EXPECT_EQ(ParsedLabels, LabelTexts());
  EXPECT_EQ(ParsedBars, Bars(Page()));
  EXPECT_EQ(ParsedRows, Page().grdOutAttacks->RowCount());
  EXPECT_EQ(ParsedGrid, GridTexts());
  // The left side shows the enemy of the last incoming line, the right side
  // the one attacked last.
  EXPECT_EQ(ParsedLabels.at("lblInMobName"), "goblin");
  EXPECT_EQ(ParsedLabels.at("lblInEvade"), "1 (33%)");
  EXPECT_EQ(ParsedLabels.at("lblInAttackDelay"), "5000 ms");
  EXPECT_EQ(ParsedLabels.at("lblOutMobName"), "orc");
  // The sword attacks at 3, 6 and 12 seconds leave gaps of 3 and 6, on average 4500 ms, across
  // both enemies. The bow shot at 14 seconds is not part of it.
  EXPECT_EQ(ParsedLabels.at("lblOutAttackDelay"), "4500 ms");
  // The orc was the current enemy at both experience gains, so it has both kills.
  EXPECT_EQ(ParsedLabels.at("lblMobKillCount"), "2");
  EXPECT_EQ(ParsedLabels.at("lblRealmPoints"), "0 (5 bounty)");
  EXPECT_EQ(ParsedLabels.at("lblExperience"), "200");
  EXPECT_THAT(ParsedBars, ElementsAre(120, 80));
  EXPECT_EQ(ParsedRows, 2);
}

} // namespace
} // namespace kelvo::test
