#pragma once
// A read-only strip on the combat page that tells the player what the hunt
// assist thinks it is doing: its state, the style slot it works on, the rest
// left and its current style timing allowance.
#include "automation/PageViews.h"

#include <QWidget>

class QLabel;

namespace kelvo {

class THuntStatusStrip final : public QWidget {
public:
  explicit THuntStatusStrip(QWidget* Parent);

  void Show(const THuntStatus& Status);

  QLabel* lblHuntState = nullptr;
  QLabel* lblHuntStyle = nullptr;
  QLabel* lblHuntRest = nullptr;
  QLabel* lblHuntFudge = nullptr;
};

} // namespace kelvo
