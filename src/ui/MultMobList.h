#pragma once
// TForm1: an empty window made at start and never shown; it holds no
// controls and no behaviour.
#include <QWidget>

namespace kelvo {

class TForm1 final : public QWidget {
  Q_OBJECT

public:
  explicit TForm1(QWidget* Parent = nullptr) : QWidget(Parent) {
    setWindowTitle(QStringLiteral("Form1"));
    resize(236, 315);
  }
};

} // namespace kelvo
