#include "ui/StyleGrid.h"

#include "chatparse/AttackStats.h"
#include "common/NumberFormat.h"
#include "ui/ErrorDisplay.h"
#include "ui/Widgets.h"

#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>

#include <cmath>
#include <cstdio>

namespace kelvo {

namespace {

// "5.7": one decimal, ties away from zero, never "-0.0".
std::string OneDecimal(double X) {
  char Buf[48];
  std::snprintf(Buf, sizeof Buf, "%.1f", std::round(X * 10) / 10 + 0.0);
  return Buf;
}

} // namespace

TStyleGrid::TStyleGrid(QWidget* Parent) : QWidget(Parent) {
  setFocusPolicy(Qt::NoFocus);
}

void TStyleGrid::SetRowCount(int Count) {
  if (Count == FRowCount)
    return;
  FRowCount = Count;
  update();
}

QRect TStyleGrid::CellRect(int Col, int Row) const {
  const int Left = Col == 0 ? 0 : ColWidths[0];
  const int Top = Row == 0 ? 0 : HeadingHeight + (Row - 1) * RowHeight;
  return QRect(Left, Top, ColWidths[Col], Row == 0 ? HeadingHeight : RowHeight);
}

void TStyleGrid::paintEvent(QPaintEvent* Event) {
  Guarded([&] {
    QPainter P(this);
    P.fillRect(rect(), palette().color(QPalette::Active, QPalette::Button));
    if (!OnDrawCell)
      return;
    for (int Row = 0; Row < FRowCount; ++Row) {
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
  if (Row == 0) {
    Cell.Fill = BandColour;
    const QColor White(Qt::white);
    if (Col == 0) {
      Cell.Texts.push_back({"Style", 4, 1, White});
    } else {
      const char* const Headings[] = {"DPS", "Min", "Max", "Avg"};
      for (int I = 0; I < 4; ++I)
        Cell.Texts.push_back({Headings[I], Left + 50 * I, 1, White});
    }
    return Cell;
  }
  const QPalette& Pal = palette();
  Cell.Fill = Pal.color(QPalette::Active, QPalette::Button);
  const QColor Ink = Pal.color(QPalette::Active, QPalette::WindowText);
  if (!Enemy || Row > Enemy->Styles.Count())
    return Cell;
  const TOutgoingDamage& S = *Enemy->Styles.Items(Row - 1);
  if (Col == 0) {
    std::string Name = !S.Name.empty() ? S.Name : S.LastKind == 1 ? "- Bow -" : "- None -";
    Cell.Texts.push_back({std::move(Name), 4, Top + 1, Ink});
    return Cell;
  }
  const QFontMetrics Metrics(font());
  Cell.Texts.push_back({OneDecimal(S.DamagePerSecond()), Left, Top + 1, Ink});
  Cell.Texts.push_back({std::to_string(S.MinDamage), Left + 50, Top + 1, Ink});
  Cell.Texts.push_back({std::to_string(S.MaxDamage), Left + 100, Top + 1, Ink});
  Cell.Texts.push_back({std::to_string(S.AvgDamage()), Left + 150, Top + 1, Ink});
  Cell.Texts.push_back({std::to_string(S.Attempts),
                        Left + Metrics.horizontalAdvance(QStringLiteral("Count: ")), Top + 15,
                        Ink});
  Cell.Texts.push_back({std::to_string(S.Hits) + " (" + FormatPercent(S.HitPercent()) + ")",
                        Left + 75 + Metrics.horizontalAdvance(QStringLiteral("Hit: ")), Top + 15,
                        Ink});
  const QColor Grey = Pal.color(QPalette::Active, QPalette::Dark);
  Cell.Texts.push_back({"Count:", Left, Top + 15, Grey});
  Cell.Texts.push_back({"Hit:", Left + 75, Top + 15, Grey});
  return Cell;
}

void TStyleGrid::DrawCell(QPainter& Canvas, const TStyleCellPaint& Cell, const QRect& Rect) const {
  Canvas.save();
  Canvas.setClipRect(Rect);
  Canvas.fillRect(Rect, Cell.Fill);
  Canvas.setFont(font());
  const int Ascent = QFontMetrics(font()).ascent();
  for (const TStyleCellText& T : Cell.Texts) {
    Canvas.setPen(T.Colour);
    Canvas.drawText(QPoint(T.X, T.Y + Ascent), Latin1(T.Text));
  }
  Canvas.restore();
}

} // namespace kelvo
