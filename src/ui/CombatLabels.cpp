#include "ui/CombatLabels.h"

#include "common/NumberFormat.h"
#include "ui/Pictures.h"
#include "ui/Widgets.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelvo {

void TClickLabel::mouseReleaseEvent(QMouseEvent* Event) {
  QLabel::mouseReleaseEvent(Event);
  if (Event->button() == Qt::LeftButton && rect().contains(Event->position().toPoint()) && OnClick)
    OnClick();
}

QString CountAndPercent(int32_t Count, double Percent) {
  return QString::number(Count) + QStringLiteral(" (") + Latin1(FormatPercent(Percent)) +
         QLatin1Char(')');
}

QString DelayText(int32_t Ms) {
  return Ms == 0 ? QStringLiteral("-") : QString::number(Ms) + QStringLiteral(" ms");
}

void AddValueRow(QVBoxLayout* Column, QWidget* Page, const char* Caption, QLabel* Value,
                 int Indent) {
  auto* R = new QHBoxLayout;
  R->setContentsMargins(Indent, 0, 0, 0);
  R->addWidget(new QLabel(QString::fromLatin1(Caption), Page), 1);
  R->addWidget(Value);
  Column->addLayout(R);
}

TClickLabel* AddEnemyRow(QVBoxLayout* Column, QWidget* Page, const char* Name, const char* LockName,
                         QToolButton*& Lock) {
  auto* L = new TClickLabel(Page);
  L->setObjectName(QString::fromLatin1(Name));
  QPalette Pal = L->palette();
  Pal.setColor(QPalette::WindowText, Qt::blue);
  L->setPalette(Pal);
  L->setToolTip(QStringLiteral("Click to select another enemy"));
  L->setCursor(Qt::PointingHandCursor);
  Lock = new QToolButton(Page);
  Lock->setObjectName(QString::fromLatin1(LockName));
  Lock->setCheckable(true);
  Lock->setAutoRaise(true);
  Lock->setIcon(PadlockPicture());
  Lock->setIconSize(QSize(16, 16));
  Lock->setFixedSize(20, 20);
  auto* R = new QHBoxLayout;
  R->addWidget(new QLabel(QStringLiteral("Enemy"), Page));
  R->addSpacing(6);
  R->addWidget(L, 1);
  R->addWidget(Lock);
  Column->addLayout(R);
  return L;
}

} // namespace kelvo
