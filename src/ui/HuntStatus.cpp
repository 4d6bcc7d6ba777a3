/*
 * Lays out caption and value labels in one row and turns a hunt status into their texts. The
 * constructor creates the labels through AddPair; after that Show rewrites all four values on
 * every call, so no text from an earlier status lingers.
 */
#include "ui/HuntStatus.h"

#include "automation/HuntAssist.h"
#include "ui/Widgets.h"

#include <QHBoxLayout>
#include <QLabel>

namespace kelvo {

namespace {

QLabel* AddPair(QHBoxLayout* Row, QWidget* Parent, const char* Caption, const char* Name,
                int Width) {
  Row->addWidget(new QLabel(QString::fromLatin1(Caption), Parent));
  QLabel* Value = ValueLabel(Name, Width, Parent, Qt::AlignLeft);
  Row->addWidget(Value);
  return Value;
}

// Even slots wait to be typed; the odd one after a slot was typed and waits
// for the game's word on it.
QString SlotText(uint8_t Slot) {
  if (Slot == 0)
    return QStringLiteral("none");
  // Slot 7 shows as "6 (sent)", while slot 6 shows as plain "6".
  if (Slot % 2 == 1)
    return QStringLiteral("%1 (sent)").arg(Slot - 1);
  return QString::number(Slot);
}

} // namespace

THuntStatusStrip::THuntStatusStrip(QWidget* Parent) : QWidget(Parent) {
  setObjectName(QStringLiteral("HuntStatus"));
  auto* Row = new QHBoxLayout(this);
  Row->setContentsMargins(0, 0, 0, 0);
  Row->setSpacing(4);
  lblHuntState = AddPair(Row, this, "Hunt assist", "lblHuntState", 120);
  lblHuntStyle = AddPair(Row, this, "Style", "lblHuntStyle", 55);
  lblHuntRest = AddPair(Row, this, "Rest left", "lblHuntRest", 40);
  lblHuntFudge = AddPair(Row, this, "Timing", "lblHuntFudge", 60);
  Row->addStretch(1);
  // Must follow the AddPair calls, since Show writes through the label pointers they set.
  Show({});
}

void THuntStatusStrip::Show(const THuntStatus& S) {
  lblHuntState->setText(Latin1(AttackStateName(S.AttackState)));
  lblHuntStyle->setText(SlotText(S.NextStyle));
  // Rounds up to whole seconds, so 1 ms left shows "1 s" and 2001 ms "3 s"; outside state 7 the
  // label is blank.
  lblHuntRest->setText(S.AttackState == 7 ? QStringLiteral("%1 s").arg((S.RestLeftMs + 999) / 1000)
                                          : QString());
  lblHuntFudge->setText(QStringLiteral("%1 ms").arg(S.StyleTimingFudge));
}

} // namespace kelvo
