/*
 * Builds and fills the column of attacks against the player, and supplies the enemy and value rows
 * that the page's other column reuses. CreateInColumn runs in the page's constructor and stores
 * the value labels it makes in page members. ShowInStats later writes new texts into those same
 * labels, so the column must exist first. One table of body locations drives both steps, which
 * keeps each figure on its own row. The delay label is created here but filled by the page.
 */
#include "ui/CombatLabels.h"

#include "chatparse/AttackStats.h"
#include "common/NumberFormat.h"
#include "ui/CombatPage.h"
#include "ui/ErrorDisplay.h"
#include "ui/Pictures.h"
#include "ui/Widgets.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <string>

namespace kelvo {

namespace {

// Ties a body location to its three page labels through pointers to members, so one loop can
// create the labels and another can fill them without naming each one.
struct TLocationRow {
  TBodyLocation Location;
  const char* Caption;
  const char* Name; // of the labels: lblIn<Name>, lblIn<Name>Dmg, lblIn<Name>Avg
  QLabel* TCombatPage::*Count;
  QLabel* TCombatPage::*Damage;
  QLabel* TCombatPage::*Average;
};

// The order of the page's rows.
const TLocationRow LocationRows[] = {
    {blHead, "Head", "Head", &TCombatPage::lblInHead, &TCombatPage::lblInHeadDmg,
     &TCombatPage::lblInHeadAvg},
    {blArm, "Arms", "Arm", &TCombatPage::lblInArm, &TCombatPage::lblInArmDmg,
     &TCombatPage::lblInArmAvg},
    {blTorso, "Torso", "Torso", &TCombatPage::lblInTorso, &TCombatPage::lblInTorsoDmg,
     &TCombatPage::lblInTorsoAvg},
    {blHand, "Hands", "Hand", &TCombatPage::lblInHand, &TCombatPage::lblInHandDmg,
     &TCombatPage::lblInHandAvg},
    {blLeg, "Legs", "Leg", &TCombatPage::lblInLeg, &TCombatPage::lblInLegDmg,
     &TCombatPage::lblInLegAvg},
    {blFoot, "Feet", "Foot", &TCombatPage::lblInFoot, &TCombatPage::lblInFootDmg,
     &TCombatPage::lblInFootAvg},
};

} // namespace

// Qt sends the release to the widget that took the press, even when the pointer has left it. The
// rectangle test therefore drops a press that was dragged away. An empty OnClick is skipped, as
// calling it would throw.
void TClickLabel::mouseReleaseEvent(QMouseEvent* Event) {
  TElidedLabel::mouseReleaseEvent(Event);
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

// Value must already exist; the row only places it. Adding the row to Column hands the layout over
// to it.
void AddValueRow(QVBoxLayout* Column, QWidget* Page, const char* Caption, QLabel* Value, int Indent,
                 const char* Hint) {
  auto* R = new QHBoxLayout;
  R->setContentsMargins(Indent, 0, 0, 0);
  QLabel* CaptionText = CaptionLabel(QString::fromLatin1(Caption), Page);
  if (Hint) {
    CaptionText->setToolTip(QString::fromLatin1(Hint));
    Value->setToolTip(QString::fromLatin1(Hint));
  }
  // The caption takes all the stretch, which keeps the value at the right edge.
  R->addWidget(CaptionText, 1);
  R->addWidget(Value);
  Column->addLayout(R);
}

// Lock is an output: it is set to the new button before the return. OnClick stays empty, so the
// label does nothing until the caller assigns it.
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
  // The checked state is the lock itself: nothing is connected here, and the page reads isChecked
  // when asked whether a side is locked.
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

// Widgets start with Page as parent, but the layouts move them under LeftBox once they are
// attached to it.
QWidget* CreateInColumn(TCombatPage& Page, QWidget* Parent) {
  // The current enemy's attacks on the player.
  auto* LeftBox = new QWidget(Parent);
  LeftBox->setFixedWidth(260);
  auto* Left = new QVBoxLayout(LeftBox);
  Left->setSpacing(1);
  Left->setContentsMargins(0, 0, 0, 0);
  Left->addWidget(new TBand(QStringLiteral("Attacks against you"), &Page));
  TClickLabel* InName = AddEnemyRow(Left, &Page, "lblInMobName", "btnLockInMOB", Page.btnLockInMOB);
  Page.lblInMobName = InName;
  // Both lambdas hold Page by reference, so it must outlive the label.
  InName->OnClick = [&Page] { Guarded([&Page] { Page.lblInMobNameClick(); }); };
  // Each defence is a share of what the earlier ones let through, so the
  // percentages add up to more than 100: the hints say of what.
  const struct {
    QLabel* TCombatPage::*Label;
    const char* Name;
    const char* Caption;
    int Indent;
    // The base of the percentage: with 10 attacks, 5 evaded and 1 parried, the parry is 1 of the 5
    // not evaded, 20% rather than 10%. Null leaves the row without a tooltip.
    const char* Hint;
  } Rows[] = {
      {&TCombatPage::lblInAttackDelay, "lblInAttackDelay", "Time between attacks", 0, nullptr},
      {&TCombatPage::lblInAttacks, "lblInAttacks", "Total incoming attacks", 0, nullptr},
      {&TCombatPage::lblInEvade, "lblInEvade", "Evaded", 12, "of all attacks"},
      {&TCombatPage::lblInParry, "lblInParry", "Parried", 12, "of attacks not evaded"},
      {&TCombatPage::lblInBlocks, "lblInBlocks", "Blocked", 12, "of attacks not evaded or parried"},
      {&TCombatPage::lblInMisses, "lblInMisses", "Missed", 12,
       "of attacks not evaded, parried or blocked"},
  };
  for (const auto& R : Rows) {
    Page.*R.Label = ValueLabel(R.Name, 120, &Page);
    AddValueRow(Left, &Page, R.Caption, Page.*R.Label, R.Indent, R.Hint);
  }
  Left->addWidget(SunkenRule(&Page));
  Page.lblInHits = ValueLabel("lblInHits", 120, &Page);
  AddValueRow(Left, &Page, "Total attacks hit", Page.lblInHits, 0, "of all attacks");

  // Headings and location rows share these widths so that their columns line up. They take 151 of
  // the 260 pixels; the caption gets the other 109, less the spacing.
  const int CountWidth = 69, DamageWidth = 49, AvgWidth = 33;
  {
    auto* R = new QHBoxLayout;
    QPalette Grey = Page.palette();
    // Without a colour group, setColor changes all groups, so the headings keep the active shade
    // in an inactive window too.
    Grey.setColor(QPalette::WindowText, Grey.color(QPalette::Active, QPalette::Dark));
    const struct {
      const char* Text;
      int Width;
    } Headings[] = {
        {"Location", 0}, {"Count", CountWidth}, {"Damage", DamageWidth}, {"Avg", AvgWidth}};
    for (const auto& H : Headings) {
      auto* L = new QLabel(QString::fromLatin1(H.Text), &Page);
      L->setFont(PageFont(10));
      L->setPalette(Grey);
      if (H.Width > 0) {
        L->setFixedWidth(H.Width);
        L->setAlignment(Qt::AlignCenter);
      }
      // Width 0 marks the location heading, which stretches like the captions below it.
      R->addWidget(L, H.Width > 0 ? 0 : 1);
    }
    Left->addLayout(R);
  }
  for (const TLocationRow& L : LocationRows) {
    // "Arm" gives the object names lblInArm, lblInArmDmg and lblInArmAvg, while the caption reads
    // "Arms". The joined strings below are temporaries, valid only until their statement ends.
    const std::string Base = std::string("lblIn") + L.Name;
    Page.*L.Count = ValueLabel(Base.c_str(), CountWidth, &Page, Qt::AlignHCenter);
    Page.*L.Damage = ValueLabel((Base + "Dmg").c_str(), DamageWidth, &Page, Qt::AlignHCenter);
    Page.*L.Average = ValueLabel((Base + "Avg").c_str(), AvgWidth, &Page, Qt::AlignHCenter);
    auto* R = new QHBoxLayout;
    R->addWidget(new QLabel(QString::fromLatin1(L.Caption), &Page), 1);
    R->addWidget(Page.*L.Count);
    R->addWidget(Page.*L.Damage);
    R->addWidget(Page.*L.Average);
    Left->addLayout(R);
  }
  // The page's constructor connects this button after the column is built, so it must be set here.
  Page.btnResetAttackStats =
      FixedButton("btnResetAttackStats", QStringLiteral("Reset"), 75, 25, &Page);
  Left->addSpacing(3);
  Left->addWidget(Page.btnResetAttackStats, 0, Qt::AlignLeft);
  // Spare height collects below the button instead of spreading the rows apart.
  Left->addStretch(1);
  return LeftBox;
}

// S does the arithmetic: counts are copied into it, and percentages and averages are computed from
// them on each call.
void ShowInStats(TCombatPage& Page, const TAttackStats& S) {
  Page.lblInMobName->setText(Latin1(S.Name));
  Page.lblInAttacks->setText(QString::number(S.TotalAttacks()));
  Page.lblInEvade->setText(CountAndPercent(S.Evades, S.EvadePercent()));
  Page.lblInParry->setText(CountAndPercent(S.Parries, S.ParryPercent()));
  Page.lblInBlocks->setText(CountAndPercent(S.Blocks, S.BlockPercent()));
  Page.lblInMisses->setText(CountAndPercent(S.Misses, S.MissPercent()));
  Page.lblInHits->setText(CountAndPercent(S.TotalHits(), S.HitPercent()));
  for (const TLocationRow& L : LocationRows) {
    // A location added to the table needs its counts in S too, since the pointer is dereferenced
    // directly.
    const TBodyHits& H = *S.Location(L.Location);
    (Page.*L.Count)->setText(CountAndPercent(H.Count, S.LocationPercent(L.Location)));
    (Page.*L.Damage)->setText(QString::number(H.Damage));
    (Page.*L.Average)->setText(QString::number(S.LocationAvgDamage(L.Location)));
  }
}

} // namespace kelvo
