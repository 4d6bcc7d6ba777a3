#pragma once
// The combat statistics page: what the current enemy did to the player, what
// the player did to it per combat style, and the experience earned. It reads
// the parser's model and counts nothing itself.
#include "automation/PageViews.h"
#include "ui/HeldRefresh.h"
#include "ui/StyleGrid.h"

#include <QWidget>

#include <cstdint>
#include <memory>
#include <string>

QT_BEGIN_NAMESPACE
class QBarSet;
class QChartView;
class QLabel;
class QPainter;
class QPushButton;
class QScrollArea;
class QToolButton;
QT_END_NAMESPACE

namespace kelvo {

class TAttackStats;
class THuntStatusStrip;
class TDAOCChatParser;

class TCombatPage final : public QWidget, public TCombatView {
  Q_OBJECT

public:
  // Shows Parser's figures, which must outlive the page.
  TCombatPage(TDAOCChatParser& Parser, QWidget* Parent = nullptr);
  // While Held says so (a parse runs), the refreshes are held back and done
  // by FlushRefreshes, showing what they would have shown when asked.
  void HoldRefreshesWhile(THoldRefreshes Held);
  ~TCombatPage() override;

  // TCombatView
  bool InStatsLocked() const override;
  bool OutStatsLocked() const override;
  void UpdateInAttackStats() override;
  void UpdateInAttackDelay() override;
  void UpdateOutAttackStats() override;
  void UpdateOutAttackDelay() override;
  void UpdateMobKillCount() override;
  void UpdateExperience() override;
  void AddExperienceBar(int32_t Value) override;
  void ResetExperienceGraph() override;
  void ShowHuntStatus(const THuntStatus& Status) override;

  void FlushRefreshes();

  // Anchors the chart to all four sides of the page (when the window is shown).
  void AnchorChart();

  // Control handlers.
  void lblInMobNameClick();
  void lblOutMobNameClick();
  void btnResetAttackStatsClick();
  void btnResetGraphClick();

  // What one cell of grdOutAttacks shows. The style rows are those of the
  // enemy lblOutMobName names, also while the current enemy is another one;
  // none once that enemy is gone.
  using TCellPaint = TStyleCellPaint;
  TCellPaint grdOutAttacksCell(int ACol, int ARow, const QRect& Rect) const;
  void grdOutAttacksDrawCell(QPainter& Canvas, int ACol, int ARow, const QRect& Rect) const;
  // A style row's figures in full, for the pointer resting on it.
  QString grdOutAttacksRowHint(int ARow) const;
  // What hovering experience bar Index shows.
  QString ExperienceBarHint(int Index) const;
  // The widest slot an experience bar gets, in pixels (its bar is 80% of it).
  static constexpr int MaxExperienceSlotWidth = 40;
  // Narrower than this, a bar shows the largest of several gains in a row:
  // the chart holds no more bars than its width can show, however long
  // Kelvo follows a log.
  static constexpr int MinExperienceBarWidth = 2;
  // Every gain on the chart, in order (a bar may show several).
  const QList<qreal>& ExperienceGains() const;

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
  QScrollArea* scrOutAttacks = nullptr; // scrolls grdOutAttacks
  QLabel* lblExperience = nullptr;
  QLabel* lblRealmPoints = nullptr;
  QPushButton* btnResetGraph = nullptr;
  QChartView* chtExperience = nullptr;
  QBarSet* srsExperience = nullptr;
  THuntStatusStrip* HuntStatus = nullptr;

protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
  struct TImpl;
  std::unique_ptr<TImpl> FImpl;

  struct TOutFigures {
    std::string Name;
    int Styles = 0;
  };
  struct TExperienceFigures {
    int64_t Experience = 0;
    int32_t RealmPoints = 0;
    int32_t BountyPoints = 0;
  };
  void ApplyInStats(const TAttackStats& S);
  void ApplyInDelay(const int32_t& Ms);
  void ApplyOutStats(const TOutFigures& Out);
  void ApplyOutDelay(const int32_t& Ms);
  void ApplyKillCount(const int32_t& Kills);
  void ApplyExperience(const TExperienceFigures& E);
  void ApplyBars();
  // Asks for an enemy with the list dialog; false when none was chosen.
  bool ChooseEnemy(const char* Caption, std::string& Name);
};

} // namespace kelvo
