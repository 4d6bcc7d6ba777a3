#pragma once
// The tasking page: the current tradeskill task, the crafting odds and the
// distribution of crafted qualities from 94 to 100.
#include "automation/PageViews.h"
#include "ui/HeldRefresh.h"

#include <QPointF>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <memory>
#include <vector>

QT_BEGIN_NAMESPACE
class QBarSeries;
class QChartView;
class QLabel;
class QPushButton;
QT_END_NAMESPACE

namespace kelvo {

class TDAOCChatParser;

class TTaskPage final : public QWidget, public TTaskView {
  Q_OBJECT

public:
  // Shows Parser's figures, which must outlive the page.
  TTaskPage(TDAOCChatParser& Parser, QWidget* Parent = nullptr);
  // While Held says so (a parse runs), the refreshes are held back and done
  // by FlushRefreshes.
  void HoldRefreshesWhile(THoldRefreshes Held);
  ~TTaskPage() override;

  // TTaskView: the task labels, the two odds labels, and the chart.
  void ShowTradeskillTask() override;
  void ShowCraftOdds() override;
  void UpdateQualityGraph() override;
  void FlushRefreshes();

  // "Reset Graph": clears the quality counts (not the odds) and the chart.
  void btnResetQualClick();
  // The mark over bar Index (0..6, quality 94 + Index). MarkText comes in as
  // the chart proposes it and is left so while no craft is counted.
  void srsQualityGetMarkText(int Index, QString& MarkText) const;

  // A mark as drawn over its bar: its box hangs on a line from the bar's
  // top; neighbours that would overlap are staggered upwards, none left out.
  struct TMark {
    QString Text;
    QPointF Base; // the bar's top, in the view's scene
    QRectF Box;
  };
  // The marks of the bars on screen (none before the first craft).
  std::vector<TMark> QualityMarks() const;
  // What hovering bar Index (0..6) shows.
  QString QualityBarHint(int Index) const;

  // The controls other code and the tests reach.
  QLabel* lblTradeskillItem = nullptr;
  QLabel* lblTradeskillNPC = nullptr;
  QLabel* lblCraftCountSince100 = nullptr;
  QLabel* lblCraftCountSince99 = nullptr;
  QChartView* chtQuality = nullptr;
  QBarSeries* srsQuality = nullptr;
  QPushButton* btnResetQual = nullptr;

private:
  struct TImpl;
  std::unique_ptr<TImpl> FImpl;
};

} // namespace kelvo
