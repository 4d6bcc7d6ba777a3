#pragma once
// The tasking page: the current tradeskill task, the crafting odds and the
// distribution of crafted qualities from 94 to 100.
#include <QWidget>

namespace kelvo {

class TMainHandlers;

class TTaskPage final : public QWidget {
  Q_OBJECT

public:
  TTaskPage(TMainHandlers& Core, QWidget* Parent = nullptr);
  ~TTaskPage() override;

  // The task labels, the two odds labels, and the chart. While a whole file
  // is parsed they are held back and done by FlushRefreshes.
  void ShowTradeskillTask();
  void ShowCraftOdds();
  void UpdateQualityGraph();
  void FlushRefreshes();

private:
  struct TImpl;
  TImpl* FImpl;
};

} // namespace kelvo
