#pragma once
// The combat page's grid of the player's attacks per combat style: two
// columns whose cells the owner paints, a 15-pixel heading row and 30-pixel
// rows below it, and no input. It is as high as its rows, so that the page
// can scroll it, and its columns share whatever width it is given (76 and
// 184 pixels at its design width). A text that does not fit its room is cut
// with "…"; hovering a row shows the row in full.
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
  int Width = 0; // the room for it; 0: up to the cell's right edge
};
struct TStyleCellPaint {
  QColor Fill;
  std::vector<TStyleCellText> Texts;
};

class TStyleGrid final : public QWidget {
public:
  static constexpr int ColWidths[2] = {76, 184}; // at the design width
  static constexpr int DesignWidth = 261;
  static constexpr int HeadingHeight = 15;
  static constexpr int RowHeight = 30;

  explicit TStyleGrid(QWidget* Parent = nullptr);

  int RowCount() const { return FRowCount; }
  // Repaints only when the count changes; the grid's height follows it.
  void SetRowCount(int Count);
  int ColWidth(int Col) const;
  QRect CellRect(int Col, int Row) const;
  // The row under a point of the grid, or -1.
  int RowAt(const QPoint& Pos) const;
  QSize sizeHint() const override;

  // The figures' spacing in column 1: 50 pixels at the design width, more
  // when the column is wider.
  int FigureStep() const;

  // The cell of the headings (row 0) or of Enemy's style Row; empty below
  // its styles or without an enemy.
  TStyleCellPaint Cell(const TAttackStats* Enemy, int Col, int Row, const QRect& Rect) const;
  void DrawCell(QPainter& Canvas, const TStyleCellPaint& Cell, const QRect& Rect) const;

  // Paints one cell; the grid paints nothing of its own there.
  std::function<void(QPainter& Canvas, int Col, int Row, const QRect& Rect)> OnDrawCell;
  // The hint shown when the pointer rests on a row; empty: none.
  std::function<QString(int Row)> OnRowHint;

protected:
  void paintEvent(QPaintEvent* Event) override;
  bool event(QEvent* Event) override;

private:
  int FRowCount = 5;
};

} // namespace kelvo
