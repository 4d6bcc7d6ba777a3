#pragma once
// The combat statistics page: what the current enemy did to the player, what
// the player did to it per combat style, and the experience earned. It reads
// the parser's model and counts nothing itself.
#include <QColor>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

QT_BEGIN_NAMESPACE
class QBarSet;
class QChartView;
class QLabel;
class QPainter;
class QPushButton;
class QToolButton;
QT_END_NAMESPACE

namespace kelvo {

class TMainHandlers;

// A grid of two columns whose cells the owner paints: a 15-pixel heading row,
// 30-pixel rows below it, no scrolling and no input. Rows past its height are
// not shown.
class TStyleGrid final : public QWidget {
public:
  static constexpr int ColWidths[2] = {76, 184};
  static constexpr int HeadingHeight = 15;
  static constexpr int RowHeight = 30;

  explicit TStyleGrid(QWidget* Parent = nullptr);

  int RowCount() const { return FRowCount; }
  // Repaints only when the count changes.
  void SetRowCount(int Count);
  QRect CellRect(int Col, int Row) const;

  // Paints one cell; the grid paints nothing of its own there.
  std::function<void(QPainter& Canvas, int Col, int Row, const QRect& Rect)> OnDrawCell;

protected:
  void paintEvent(QPaintEvent* Event) override;

private:
  int FRowCount = 5;
};

class TCombatPage final : public QWidget {
  Q_OBJECT

public:
  TCombatPage(TMainHandlers& Core, QWidget* Parent = nullptr);
  ~TCombatPage() override;

  // The page refreshes. While a parse runs (TMainHandlers::RefreshesHeld)
  // they are held back and done by FlushRefreshes, showing what they would
  // have shown when asked.
  void UpdateInAttackStats();
  void UpdateInAttackDelay();
  void UpdateOutAttackStats();
  void UpdateOutAttackDelay();
  void UpdateMobKillCount();
  void UpdateExperience();
  void AddExperienceBar(int32_t Value);
  void ResetExperienceGraph();
  void FlushRefreshes();

  bool InStatsLocked() const;
  bool OutStatsLocked() const;

  // Anchors the chart to all four sides of the page (when the window is shown).
  void AnchorChart();

  // Control handlers.
  void lblInMobNameClick();
  void lblOutMobNameClick();
  void btnResetAttackStatsClick();
  void btnResetGraphClick();

  // What one cell of grdOutAttacks shows: its fill, then texts whose X, Y is
  // the top left corner of the text. The painting draws exactly this. The
  // style rows are those of the enemy lblOutMobName names, also while the
  // current enemy is another one; none once that enemy is gone.
  struct TCellText {
    std::string Text; // Latin-1 bytes
    int X = 0;
    int Y = 0;
    QColor Colour;
  };
  struct TCellPaint {
    QColor Fill;
    std::vector<TCellText> Texts;
  };
  TCellPaint grdOutAttacksCell(int ACol, int ARow, const QRect& Rect) const;
  void grdOutAttacksDrawCell(QPainter& Canvas, int ACol, int ARow, const QRect& Rect) const;

  // The controls other code and the tests reach.
  QLabel* lblInMobName = nullptr;
  QToolButton* btnLockInMOB = nullptr;
  QLabel* lblInAttackDelay = nullptr;
  QLabel* lblInAttacks = nullptr;
  QLabel* lblInEvade = nullptr;
  QLabel* lblInParry = nullptr;
  QLabel* lblInBlocks = nullptr;
  QLabel* lblInMisses = nullptr;
  QLabel* lblInHits = nullptr;
  QLabel* lblInHead = nullptr;
  QLabel* lblInHeadDmg = nullptr;
  QLabel* lblInHeadAvg = nullptr;
  QLabel* lblInArm = nullptr;
  QLabel* lblInArmDmg = nullptr;
  QLabel* lblInArmAvg = nullptr;
  QLabel* lblInTorso = nullptr;
  QLabel* lblInTorsoDmg = nullptr;
  QLabel* lblInTorsoAvg = nullptr;
  QLabel* lblInHand = nullptr;
  QLabel* lblInHandDmg = nullptr;
  QLabel* lblInHandAvg = nullptr;
  QLabel* lblInLeg = nullptr;
  QLabel* lblInLegDmg = nullptr;
  QLabel* lblInLegAvg = nullptr;
  QLabel* lblInFoot = nullptr;
  QLabel* lblInFootDmg = nullptr;
  QLabel* lblInFootAvg = nullptr;
  QPushButton* btnResetAttackStats = nullptr;
  QLabel* lblOutMobName = nullptr;
  QToolButton* btnLockOutMob = nullptr;
  QLabel* lblOutAttackDelay = nullptr;
  QLabel* lblMobKillCount = nullptr;
  TStyleGrid* grdOutAttacks = nullptr;
  QLabel* lblExperience = nullptr;
  QLabel* lblRealmPoints = nullptr;
  QPushButton* btnResetGraph = nullptr;
  QChartView* chtExperience = nullptr;
  QBarSet* srsExperience = nullptr;

private:
  struct TImpl;
  TImpl* FImpl;

  void ApplyInStats();
  void ApplyInDelay();
  void ApplyOutStats();
  void ApplyOutDelay();
  void ApplyKillCount();
  void ApplyExperience();
  void ApplyBars();
  // Asks for an enemy with the list dialog; false when none was chosen.
  bool ChooseEnemy(const char* Caption, std::string& Name);
};

} // namespace kelvo
