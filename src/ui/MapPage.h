#pragma once
// The Map page's controls: the search strip, the map selector, the position
// labels and the scroll box holding the map picture and the mob grid.
#include "automation/PageViews.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QTableWidget;

namespace kelvo {

class TMapPage final : public QWidget, public TMapView {
  Q_OBJECT

public:
  explicit TMapPage(QWidget* Parent = nullptr);

  QLineEdit* edtMobSearch = nullptr;
  QPushButton* Button1 = nullptr;
  QComboBox* cbxMapList = nullptr;
  QPushButton* btnLocHistory = nullptr;
  QLabel* lblEast = nullptr;
  QLabel* lblSouth = nullptr;
  QScrollArea* sbxMap = nullptr;
  QLabel* imgMap = nullptr;
  QTableWidget* grdMobs = nullptr;
};

} // namespace kelvo
