#pragma once
// The combat page's label widgets: the clickable enemy name with its lock,
// caption and value rows, and the texts the value labels show.
#include "ui/Widgets.h"

#include <QLabel>
#include <QString>

#include <cstdint>
#include <functional>

QT_BEGIN_NAMESPACE
class QToolButton;
class QVBoxLayout;
QT_END_NAMESPACE

namespace kelvo {

class TAttackStats;
class TCombatPage;

// A label that reacts to a click of the left button released over it.
class TClickLabel final : public TElidedLabel {
public:
  using TElidedLabel::TElidedLabel;
  std::function<void()> OnClick;

protected:
  void mouseReleaseEvent(QMouseEvent* Event) override;
};

// "5 (50%)".
QString CountAndPercent(int32_t Count, double Percent);
// "1500 ms"; "-" for no delay measured.
QString DelayText(int32_t Ms);

// A caption at the left with its value label at the right, indented by Indent;
// Hint, when given, is the tooltip of both.
void AddValueRow(QVBoxLayout* Column, QWidget* Page, const char* Caption, QLabel* Value,
                 int Indent = 0, const char* Hint = nullptr);
// "Enemy", then the blue clickable name (object name Name) and its padlock
// toggle (LockName).
TClickLabel* AddEnemyRow(QVBoxLayout* Column, QWidget* Page, const char* Name, const char* LockName,
                         QToolButton*& Lock);

// The "Attacks against you" column: the current enemy's attacks on the
// player, by outcome and body location. Its labels become Page's members.
QWidget* CreateInColumn(TCombatPage& Page, QWidget* Parent);
// Puts the figures of S (a copy of the current enemy's counts) on them.
void ShowInStats(TCombatPage& Page, const TAttackStats& S);

} // namespace kelvo
