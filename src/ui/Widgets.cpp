#include "ui/Widgets.h"

#include <QFontDatabase>
#include <QLabel>
#include <QPainter>

namespace kelvo {

QFont ArialPixels(int Pixels, bool Bold) {
  QFont F(QStringLiteral("Arial"));
  F.setPixelSize(Pixels);
  F.setBold(Bold);
  return F;
}

QFont FixedPitchFont(int Pixels) {
  QFont F(QStringLiteral("Courier New"));
  F.setStyleHint(QFont::TypeWriter);
  if (!F.exactMatch())
    F = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  if (Pixels > 0)
    F.setPixelSize(Pixels);
  return F;
}

QLabel* PageTitle(const QString& Text, QWidget* Parent) {
  auto* L = new QLabel(Text, Parent);
  QFont F = L->font();
  F.setBold(true);
  F.setPixelSize(16);
  L->setFont(F);
  return L;
}

TBand::TBand(const QString& Caption, QWidget* Parent) : QWidget(Parent), FCaption(Caption) {
  setFont(ArialPixels(13));
  setFixedHeight(18);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void TBand::paintEvent(QPaintEvent*) {
  QPainter P(this);
  P.fillRect(rect(), BandColour);
  P.setPen(BandBorder);
  P.drawRect(rect().adjusted(0, 0, -1, -1));
  P.setPen(Qt::white);
  P.drawText(rect().adjusted(4, 0, -4, 0), Qt::AlignLeft | Qt::AlignVCenter, FCaption);
}

} // namespace kelvo
