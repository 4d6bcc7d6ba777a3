/*
 * Lays out and paints a two-column grid whose cell contents come from its owner. The row count
 * fixes the height and the widget's present width fixes the columns; painting, hit testing and
 * hints share that geometry. A repaint calls OnDrawCell for the cells it touches. Cell turns an
 * enemy's figures into positioned texts and DrawCell paints them, so a callback can chain the two.
 * Those positions are grid coordinates, not offsets within the cell.
 */
#include "ui/StyleGrid.h"

#include "chatparse/AttackStats.h"
#include "common/NumberFormat.h"
#include "ui/ErrorDisplay.h"
#include "ui/Widgets.h"

#include <QFontMetrics>
#include <QHelpEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace kelvo {

namespace {

// "5.7": one decimal, ties away from zero, never "-0.0".
std::string OneDecimal(double X) {
  char Buf[48];
  // Rounding before printing matters for exact ties: 0.25 becomes 3 tenths and prints "0.3", where
  // "%.1f" alone may give "0.2". Adding 0.0 turns a negative zero into a positive one.
  std::snprintf(Buf, sizeof Buf, "%.1f", std::round(X * 10) / 10 + 0.0);
  return Buf;
}

} // namespace

TStyleGrid::TStyleGrid(QWidget* Parent) : QWidget(Parent) {
  setFocusPolicy(Qt::NoFocus);
  setMinimumHeight(sizeHint().height());
}

void TStyleGrid::SetRowCount(int Count) {
  if (Count == FRowCount)
    return;
  // The count must be stored first, because sizeHint computes the height from it. The new minimum
  // height and updateGeometry then let the surrounding layout follow.
  FRowCount = Count;
  setMinimumHeight(sizeHint().height());
  updateGeometry();
  update();
}

QSize TStyleGrid::sizeHint() const {
  // Row 0 is the heading, so five rows need 15 + 4 * 30 = 135 pixels. With a count of 0 the
  // heading's height remains.
  return QSize(DesignWidth, HeadingHeight + std::max(FRowCount - 1, 0) * RowHeight);
}

// The second column takes what the first leaves. At width 520 the names get 520 * 76 / 260 = 152
// pixels and the figures 368; below the design width the names stay at 76 and the figures shrink,
// down to 0.
int TStyleGrid::ColWidth(int Col) const {
  // The names' column widens with the grid, in its design proportion.
  const int Names = std::max(ColWidths[0], width() * ColWidths[0] / (DesignWidth - 1));
  return Col == 0 ? Names : std::max(width() - Names, 0);
}

// Three steps plus the last figure's 34 pixels fill the column: 185 pixels give (185 - 34) / 3 =
// 50, and 368 give 111.
int TStyleGrid::FigureStep() const {
  // Four figures; the last needs about 34 pixels.
  return std::max(50, (ColWidth(1) - 34) / 3);
}

QRect TStyleGrid::CellRect(int Col, int Row) const {
  const int Left = Col == 0 ? 0 : ColWidth(0);
  const int Top = Row == 0 ? 0 : HeadingHeight + (Row - 1) * RowHeight;
  return QRect(Left, Top, ColWidth(Col), Row == 0 ? HeadingHeight : RowHeight);
}

int TStyleGrid::RowAt(const QPoint& Pos) const {
  if (Pos.y() < 0 || Pos.x() < 0 || Pos.x() >= width())
    return -1;
  // Inverse of CellRect's tops: y 44 gives 1 + 29 / 30 = row 1, y 45 gives row 2.
  const int Row = Pos.y() < HeadingHeight ? 0 : 1 + (Pos.y() - HeadingHeight) / RowHeight;
  return Row < FRowCount ? Row : -1;
}

bool TStyleGrid::event(QEvent* Event) {
  if (Event->type() == QEvent::ToolTip) {
    const auto* Help = static_cast<QHelpEvent*>(Event);
    const int Row = RowAt(Help->pos());
    // Both the heading (0) and a miss (-1) yield no hint, so the callback sees data rows only.
    const QString Hint = Row > 0 && OnRowHint ? OnRowHint(Row) : QString();
    if (Hint.isEmpty())
      QToolTip::hideText();
    else
      QToolTip::showText(Help->globalPos(), Hint, this, CellRect(0, Row).united(CellRect(1, Row)));
    return true;
  }
  return QWidget::event(Event);
}

// The body runs under Guarded because an exception must not escape into Qt's event loop. The
// background is filled first, so the area below the last row is covered even when no callback is
// set.
void TStyleGrid::paintEvent(QPaintEvent* Event) {
  Guarded([&] {
    QPainter P(this);
    P.fillRect(rect(), palette().color(QPalette::Active, QPalette::Button));
    if (!OnDrawCell)
      return;
    for (int Row = 0; Row < FRowCount; ++Row) {
      // Rows are in ascending order, so once one starts below the widget the rest do too.
      if (CellRect(0, Row).top() >= height())
        break;
      for (int Col = 0; Col < 2; ++Col) {
        const QRect R = CellRect(Col, Row);
        if (R.intersects(Event->rect()))
          OnDrawCell(P, Col, Row, R);
      }
    }
  });
}

TStyleCellPaint TStyleGrid::Cell(const TAttackStats* Enemy, int Col, int Row,
                                 const QRect& Rect) const {
  TStyleCellPaint Cell;
  const int Left = Rect.left();
  const int Top = Rect.top();
  const int Step = FigureStep();
  // The second line's "Hit:" sits half-way, as "Count:" is at the start.
  const int HitAt = std::max(75, ColWidth(1) / 2 - 17);
  const int Gap = 4;
  if (Row == 0) {
    Cell.Fill = BandColour;
    const QColor White(Qt::white);
    if (Col == 0) {
      Cell.Texts.push_back({"Style", 4, 1, White, ColWidth(0) - 4 - Gap});
    } else {
      const char* const Headings[] = {"DPS", "Min", "Max", "Avg"};
      // The last heading has width 0, which lets it run to the cell's edge; the others stop 4
      // pixels short of the next figure.
      for (int I = 0; I < 4; ++I)
        Cell.Texts.push_back({Headings[I], Left + Step * I, 1, White, I < 3 ? Step - Gap : 0});
    }
    return Cell;
  }
  const QPalette& Pal = palette();
  Cell.Fill = Pal.color(QPalette::Active, QPalette::Button);
  const QColor Ink = Pal.color(QPalette::Active, QPalette::WindowText);
  // This check must precede the Items call below, which has no entry for rows beyond the styles.
  // Such rows still get the plain fill, which clears what was there.
  if (!Enemy || Row > Enemy->Styles.Count())
    return Cell;
  // Row 1 shows item 0, since the heading takes row 0.
  const TOutgoingDamage& S = *Enemy->Styles.Items(Row - 1);
  if (Col == 0) {
    // The placeholders apply only to an entry without a name; LastKind then picks between them.
    std::string Name = !S.Name.empty() ? S.Name : S.LastKind == 1 ? "- Bow -" : "- None -";
    Cell.Texts.push_back({std::move(Name), 4, Top + 1, Ink, ColWidth(0) - 4 - Gap});
    return Cell;
  }
  // The captions are measured with the same font DrawCell uses, trailing space included, so each
  // value starts just after its caption whatever the font.
  const QFontMetrics Metrics(font());
  const int CountAt = Metrics.horizontalAdvance(QStringLiteral("Count: "));
  const int HitValueAt = HitAt + Metrics.horizontalAdvance(QStringLiteral("Hit: "));
  Cell.Texts.push_back({OneDecimal(S.DamagePerSecond()), Left, Top + 1, Ink, Step - Gap});
  Cell.Texts.push_back({std::to_string(S.MinDamage), Left + Step, Top + 1, Ink, Step - Gap});
  Cell.Texts.push_back({std::to_string(S.MaxDamage), Left + 2 * Step, Top + 1, Ink, Step - Gap});
  Cell.Texts.push_back({std::to_string(S.AvgDamage()), Left + 3 * Step, Top + 1, Ink});
  Cell.Texts.push_back(
      {std::to_string(S.Attempts), Left + CountAt, Top + 15, Ink, HitAt - CountAt - Gap});
  Cell.Texts.push_back({std::to_string(S.Hits) + " (" + FormatPercent(S.HitPercent()) + ")",
                        Left + HitValueAt, Top + 15, Ink});
  const QColor Grey = Pal.color(QPalette::Active, QPalette::Dark);
  Cell.Texts.push_back({"Count:", Left, Top + 15, Grey, CountAt});
  Cell.Texts.push_back({"Hit:", Left + HitAt, Top + 15, Grey, HitValueAt - HitAt});
  return Cell;
}

void TStyleGrid::DrawCell(QPainter& Canvas, const TStyleCellPaint& Cell, const QRect& Rect) const {
  Canvas.save();
  // Clipping keeps a text from spilling into the next cell; the save and restore around it stop
  // the clip and pen from reaching later cells.
  Canvas.setClipRect(Rect);
  Canvas.fillRect(Rect, Cell.Fill);
  Canvas.setFont(font());
  // drawText places the baseline, while T.Y is the text's top, so the ascent is added.
  const int Ascent = QFontMetrics(font()).ascent();
  const QFontMetrics Metrics(font());
  for (const TStyleCellText& T : Cell.Texts) {
    Canvas.setPen(T.Colour);
    // QRect::right() is the last pixel inside, hence the + 1. A text starting past the edge gives
    // a negative room, which is raised to 0 below.
    const int Room = T.Width > 0 ? T.Width : Rect.right() + 1 - T.X;
    Canvas.drawText(QPoint(T.X, T.Y + Ascent),
                    Metrics.elidedText(Latin1(T.Text), Qt::ElideRight, std::max(Room, 0)));
  }
  Canvas.restore();
}

} // namespace kelvo
