#pragma once
// The combat page's grid of the player's attacks per combat style: two
// columns whose cells the owner paints, a 15-pixel heading row and 30-pixel
// rows below it, no scrolling and no input. Rows past its height are not
// shown.
#include <QColor>
#include <QRect>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

QT_BEGIN_NAMESPACE
class QPainter;
QT_END_NAMESPACE

namespace kelvo {

class TAttackStats;

// What one cell shows: its fill, then texts whose X, Y is the top left corner
// of the text. The painting draws exactly this.
struct TStyleCellText {
  std::string Text; // Latin-1 bytes
  int X = 0;
  int Y = 0;
  QColor Colour;
};
struct TStyleCellPaint {
  QColor Fill;
  std::vector<TStyleCellText> Texts;
};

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

  // The cell of the headings (row 0) or of Enemy's style Row; empty below
  // its styles or without an enemy.
  TStyleCellPaint Cell(const TAttackStats* Enemy, int Col, int Row, const QRect& Rect) const;
  void DrawCell(QPainter& Canvas, const TStyleCellPaint& Cell, const QRect& Rect) const;

  // Paints one cell; the grid paints nothing of its own there.
  std::function<void(QPainter& Canvas, int Col, int Row, const QRect& Rect)> OnDrawCell;

protected:
  void paintEvent(QPaintEvent* Event) override;

private:
  int FRowCount = 5;
};

} // namespace kelvo
