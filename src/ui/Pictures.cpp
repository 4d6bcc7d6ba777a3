/*
 * Draws the program's icons and its emblem in code, so no image files are needed. Each public
 * function starts from a transparent pixmap, paints on it with shapes shared by the helpers, and
 * returns the result. The helpers set pen and brush and do not restore them, so code that draws
 * after a helper must set its own.
 */
#include "ui/Pictures.h"

#include "ui/Widgets.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace kelvo {

namespace {

QPixmap Blank(int W, int H) {
  QPixmap P(W, H);
  // A new pixmap's content is undefined until it is filled.
  P.fill(Qt::transparent);
  return P;
}

void DrawPage(QPainter& G, const QRectF& R) {
  G.setPen(QPen(BandBorder, 1));
  G.setBrush(Qt::white);
  G.drawRect(R);
  // Text lines lie 3 apart and stop short of the lower edge: a page from 1.5 to 14.5 gets them at
  // 4.5, 7.5 and 10.5.
  for (qreal Y = R.top() + 3; Y < R.bottom() - 1; Y += 3)
    G.drawLine(QPointF(R.left() + 2, Y), QPointF(R.right() - 2, Y));
}

// S is the picture's side and the points are fractions of it: at 16 the blade runs from (3.2,
// 12.8) to (13.6, 2.4). The guard is drawn second, over the blade.
void DrawSword(QPainter& G, qreal S) {
  G.setPen(QPen(BandBorder, S / 10));
  G.drawLine(QPointF(S * 0.2, S * 0.8), QPointF(S * 0.85, S * 0.15));
  G.setPen(QPen(QColor(150, 90, 30), S / 8));
  G.drawLine(QPointF(S * 0.15, S * 0.6), QPointF(S * 0.4, S * 0.85));
}

void DrawLock(QPainter& G, qreal S) {
  G.setPen(QPen(BandBorder, S / 10));
  G.setBrush(Qt::NoBrush);
  // Qt counts angles in sixteenths of a degree, so this is the upper half of the ellipse. Its
  // middle lies at 0.08 + 0.25 = 0.33 of S, where the two straight sides take over down to the
  // body at 0.45.
  G.drawArc(QRectF(S * 0.28, S * 0.08, S * 0.44, S * 0.5), 0, 180 * 16);
  G.drawLine(QPointF(S * 0.28, S * 0.33), QPointF(S * 0.28, S * 0.45));
  G.drawLine(QPointF(S * 0.72, S * 0.33), QPointF(S * 0.72, S * 0.45));
  G.setBrush(QColor(230, 180, 40));
  G.drawRect(QRectF(S * 0.18, S * 0.45, S * 0.64, S * 0.45));
}

} // namespace

// An index outside 0 to 5 gives the lock. Many edges lie on half pixels, so that a pen one pixel
// wide fills one pixel row instead of blurring over two.
QIcon ToolbarPicture(int Index) {
  QPixmap P = Blank(16, 16);
  QPainter G(&P);
  G.setRenderHint(QPainter::Antialiasing);
  switch (Index) {
  case 0: // file
    DrawPage(G, QRectF(3.5, 1.5, 9, 13));
    break;
  case 1: // combat
    DrawSword(G, 16);
    break;
  case 2: // task: a hammer
    G.setPen(QPen(QColor(150, 90, 30), 2));
    G.drawLine(QPointF(4, 14), QPointF(10, 6));
    G.setPen(Qt::NoPen);
    G.setBrush(BandBorder);
    // The head is drawn after the handle and covers its upper end at (10, 6).
    G.drawRect(QRectF(7, 1.5, 8, 5));
    break;
  case 3: // map
    G.setPen(QPen(BandBorder, 1));
    G.setBrush(QColor(200, 220, 160));
    G.drawRect(QRectF(1.5, 2.5, 13, 11));
    G.setPen(QPen(Qt::red, 2));
    // A point is as large as its pen is wide, here 2 pixels.
    G.drawPoint(QPointF(9, 7));
    G.setPen(QPen(BandColour, 1));
    G.drawLine(QPointF(2, 11), QPointF(7, 6));
    break;
  case 4: // drops: a bag
    G.setPen(QPen(BandBorder, 1));
    G.setBrush(QColor(170, 120, 60));
    G.drawEllipse(QRectF(2.5, 5.5, 11, 9));
    G.drawRect(QRectF(5.5, 2.5, 5, 3));
    break;
  case 5: // debug: a terminal
    G.setPen(QPen(BandBorder, 1));
    G.setBrush(Qt::black);
    G.drawRect(QRectF(1.5, 2.5, 13, 11));
    G.setPen(QPen(Qt::green, 1));
    G.drawLine(QPointF(4, 6), QPointF(6, 8));
    G.drawLine(QPointF(6, 8), QPointF(4, 10));
    G.drawLine(QPointF(8, 10), QPointF(11, 10));
    break;
  default: // lock
    DrawLock(G, 16);
    break;
  }
  return QIcon(P);
}

QIcon BigButtonPicture(int Index) {
  QPixmap P = Blank(64, 64);
  QPainter G(&P);
  G.setRenderHint(QPainter::Antialiasing);
  switch (Index) {
  case 0: // parse all: a page and an arrow through it
    DrawPage(G, QRectF(14.5, 6.5, 30, 44));
    G.setPen(QPen(BandColour, 5));
    G.drawLine(QPointF(29, 20), QPointF(29, 56));
    // Both strokes of the arrow's head meet at (29, 57), below the page's edge at 50.5.
    G.drawLine(QPointF(20, 47), QPointF(29, 57));
    G.drawLine(QPointF(38, 47), QPointF(29, 57));
    break;
  case 1: // follow: a page and an eye
    DrawPage(G, QRectF(8.5, 6.5, 30, 44));
    G.setPen(QPen(BandBorder, 2));
    G.setBrush(Qt::white);
    G.drawEllipse(QRectF(28, 34, 30, 20));
    G.setBrush(BandColour);
    // The pupil shares the centre (43, 44) with the white of the eye.
    G.drawEllipse(QRectF(37, 38, 12, 12));
    break;
  default: // sessions: three pages
    // Each page is filled white and covers part of the one before. The last ends at (56.5, 58.5),
    // still inside the 64 pixels.
    for (int I = 0; I < 3; ++I)
      DrawPage(G, QRectF(6.5 + I * 12, 6.5 + I * 8, 26, 36));
    break;
  }
  return QIcon(P);
}

QPixmap KelvoPicture() {
  QPixmap P = Blank(115, 100);
  QPainter G(&P);
  G.setRenderHint(QPainter::Antialiasing);
  // A shield with a sword, in the program's colours.
  QPainterPath Shield;
  // The outline mirrors itself about x = 57.5, with its upper corners 42.5 to either side; a
  // change on one side needs the same on the other.
  Shield.moveTo(57.5, 4);
  Shield.lineTo(100, 16);
  Shield.cubicTo(100, 60, 80, 84, 57.5, 96);
  Shield.cubicTo(35, 84, 15, 60, 15, 16);
  Shield.closeSubpath();
  QLinearGradient Fill(0, 0, 115, 100);
  Fill.setColorAt(0, BandColour.lighter(130));
  Fill.setColorAt(1, BandBorder);
  G.setPen(QPen(BandBorder, 3));
  G.setBrush(Fill);
  G.drawPath(Shield);
  G.setPen(QPen(Qt::white, 5));
  G.drawLine(QPointF(57.5, 18), QPointF(57.5, 80));
  G.drawLine(QPointF(42, 34), QPointF(73, 34));
  G.setPen(Qt::white);
  QFont F = G.font();
  F.setBold(true);
  // A size in pixels keeps the letter fitting its 18 pixel high box whatever the screen's
  // resolution.
  F.setPixelSize(14);
  G.setFont(F);
  G.drawText(QRectF(15, 80, 85, 18), Qt::AlignCenter, QStringLiteral("K"));
  return P;
}

// The same drawing as ToolbarPicture's default case.
QIcon PadlockPicture() {
  QPixmap P = Blank(16, 16);
  QPainter G(&P);
  G.setRenderHint(QPainter::Antialiasing);
  DrawLock(G, 16);
  return QIcon(P);
}

} // namespace kelvo
