#pragma once
// The tasking page: the current tradeskill task, the crafting odds and the
// distribution of crafted qualities from 94 to 100.
#include <QString>
#include <QWidget>

QT_BEGIN_NAMESPACE
class QBarSeries;
class QChartView;
class QLabel;
class QPushButton;
QT_END_NAMESPACE

namespace kelvo {

class TMainHandlers;

class TTaskPage final : public QWidget {
  Q_OBJECT

public:
  TTaskPage(TMainHandlers& Core, QWidget* Parent = nullptr);
  ~TTaskPage() override;

  // The task labels, the two odds labels, and the chart. While a parse runs
  // (TMainHandlers::RefreshesHeld) they are held back and done by
  // FlushRefreshes.
  void ShowTradeskillTask();
  void ShowCraftOdds();
  void UpdateQualityGraph();
  void FlushRefreshes();

  // "Reset Graph": clears the quality counts (not the odds) and the chart.
  void btnResetQualClick();
  // The mark over bar Index (0..6, quality 94 + Index). MarkText comes in as
  // the chart proposes it and is left so while no craft is counted.
  void srsQualityGetMarkText(int Index, QString& MarkText) const;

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
  TImpl* FImpl;
};

} // namespace kelvo
