#include "ui/CombatPage.h"

#include "automation/MainHandlers.h"
#include "chatparse/AttackStats.h"
#include "common/NumberFormat.h"
#include "ui/ErrorDisplay.h"
#include "ui/ListDialog.h"
#include "ui/Pictures.h"
#include "ui/Widgets.h"

#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QSpacerItem>
#include <QToolButton>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace kelvo {

namespace {

const QColor BarColour(58, 110, 165);

// A label that reacts to a click of the left button released over it.
class TClickLabel final : public QLabel {
public:
  using QLabel::QLabel;
  std::function<void()> OnClick;

protected:
  void mouseReleaseEvent(QMouseEvent* Event) override {
    QLabel::mouseReleaseEvent(Event);
    if (Event->button() == Qt::LeftButton && rect().contains(Event->position().toPoint()) &&
        OnClick)
      OnClick();
  }
};

// "5.7": one decimal, ties away from zero, never "-0.0".
std::string OneDecimal(double X) {
  char Buf[48];
  std::snprintf(Buf, sizeof Buf, "%.1f", std::round(X * 10) / 10 + 0.0);
  return Buf;
}

QString CountAndPercent(int32_t Count, double Percent) {
  return QString::number(Count) + QStringLiteral(" (") + Latin1(FormatPercent(Percent)) +
         QLatin1Char(')');
}

QString Delay(int32_t Ms) {
  return Ms == 0 ? QStringLiteral("-") : QString::number(Ms) + QStringLiteral(" ms");
}

} // namespace

// ---- TStyleGrid ----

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

// ---- TCombatPage ----

namespace {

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

// Each refresh first takes a copy of the raw values it shows, then puts them
// on the widgets. While a parse runs (a whole file, or a follow tick) only
// the copy is taken (it runs once per combat line, so it formats nothing) and
// FlushRefreshes puts the last copy of each kind on the widgets: the page
// then shows exactly what refreshing every time would have left on it.
struct TCombatPage::TImpl {
  explicit TImpl(TMainHandlers& ACore) : Core(ACore) {}

  TMainHandlers& Core;
  TAttackStatsList& Enemies() { return Core.Parser->Enemies; }
  const TAttackStats* OutPainted() const {
    return OutShown ? Core.Parser->Enemies.FindEnemy(ShownOutName) : nullptr;
  }
  bool Deferred() const { return Core.RefreshesHeld(); }

  // The counts of the enemy of the last UpdateInAttackStats; a record of its
  // own so that the model's own percentages and averages read it.
  TAttackStats In;
  bool InPending = false;
  int32_t InDelay = 0;
  bool InDelayPending = false;
  std::string OutName;
  int OutStyles = 0;
  bool OutPending = false;
  // The enemy whose name lblOutMobName shows: the grid paints its styles,
  // looked up when painted so that a reset that freed it empties the grid.
  std::string ShownOutName;
  bool OutShown = false;
  int32_t OutDelay = 0;
  bool OutDelayPending = false;
  int32_t Kills = 0;
  bool KillsPending = false;
  int64_t Experience = 0;
  int32_t RealmPoints = 0;
  int32_t BountyPoints = 0;
  bool ExperiencePending = false;
  QList<qreal> Bars;

  QValueAxis* AxisX = nullptr;
  QValueAxis* AxisY = nullptr;
  qreal BarMax = 0;
  QSpacerItem* ChartSpacer = nullptr;
};

TCombatPage::TCombatPage(TMainHandlers& Core, QWidget* Parent)
    : QWidget(Parent), FImpl(new TImpl(Core)) {
  setObjectName(QStringLiteral("CombatPage"));
  setFont(ArialPixels(11));

  const auto Caption = [this](const char* Text) {
    return new QLabel(QString::fromLatin1(Text), this);
  };
  // A caption with its value at the right.
  const auto Row = [&](QVBoxLayout* Column, const char* Text, QLabel* Value, int Indent = 0) {
    auto* R = new QHBoxLayout;
    R->setContentsMargins(Indent, 0, 0, 0);
    R->addWidget(Caption(Text), 1);
    R->addWidget(Value);
    Column->addLayout(R);
  };
  const auto EnemyRow = [&](QVBoxLayout* Column, const char* Name, const char* LockName,
                            QLabel*& NameLabel, QToolButton*& Lock) {
    auto* L = new TClickLabel(this);
    L->setObjectName(QString::fromLatin1(Name));
    QPalette Pal = L->palette();
    Pal.setColor(QPalette::WindowText, Qt::blue);
    L->setPalette(Pal);
    L->setToolTip(QStringLiteral("Click to select another enemy"));
    L->setCursor(Qt::PointingHandCursor);
    NameLabel = L;
    Lock = new QToolButton(this);
    Lock->setObjectName(QString::fromLatin1(LockName));
    Lock->setCheckable(true);
    Lock->setAutoRaise(true);
    Lock->setIcon(PadlockPicture());
    Lock->setIconSize(QSize(16, 16));
    Lock->setFixedSize(20, 20);
    auto* R = new QHBoxLayout;
    R->addWidget(Caption("Enemy"));
    R->addSpacing(6);
    R->addWidget(L, 1);
    R->addWidget(Lock);
    Column->addLayout(R);
    return L;
  };

  auto* Top = new QVBoxLayout(this);
  Top->setContentsMargins(4, 4, 4, 4);
  Top->setSpacing(2);
  Top->addWidget(PageTitle(QStringLiteral("Combat Statistics"), this));

  // The columns keep their own height; the chart takes what the page gains.
  auto* Upper = new QWidget(this);
  Upper->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
  auto* Columns = new QHBoxLayout(Upper);
  Columns->setContentsMargins(0, 0, 0, 0);
  Columns->setSpacing(8);

  // Left: the current enemy's attacks on the player.
  auto* LeftBox = new QWidget(Upper);
  LeftBox->setFixedWidth(260);
  auto* Left = new QVBoxLayout(LeftBox);
  Left->setSpacing(1);
  Left->setContentsMargins(0, 0, 0, 0);
  Left->addWidget(new TBand(QStringLiteral("Attacks against you"), this));
  TClickLabel* InName = EnemyRow(Left, "lblInMobName", "btnLockInMOB", lblInMobName, btnLockInMOB);
  lblInAttackDelay = ValueLabel("lblInAttackDelay", 120, this);
  Row(Left, "Time between attacks", lblInAttackDelay);
  lblInAttacks = ValueLabel("lblInAttacks", 120, this);
  Row(Left, "Total incoming attacks", lblInAttacks);
  lblInEvade = ValueLabel("lblInEvade", 120, this);
  Row(Left, "Evaded", lblInEvade, 12);
  lblInParry = ValueLabel("lblInParry", 120, this);
  Row(Left, "Parried", lblInParry, 12);
  lblInBlocks = ValueLabel("lblInBlocks", 120, this);
  Row(Left, "Blocked", lblInBlocks, 12);
  lblInMisses = ValueLabel("lblInMisses", 120, this);
  Row(Left, "Missed", lblInMisses, 12);
  Left->addWidget(SunkenRule(this));
  lblInHits = ValueLabel("lblInHits", 120, this);
  Row(Left, "Total attacks hit", lblInHits);

  const int CountWidth = 69, DamageWidth = 49, AvgWidth = 33;
  {
    auto* R = new QHBoxLayout;
    QPalette Grey = palette();
    Grey.setColor(QPalette::WindowText, Grey.color(QPalette::Active, QPalette::Dark));
    const struct {
      const char* Text;
      int Width;
    } Headings[] = {
        {"Location", 0}, {"Count", CountWidth}, {"Damage", DamageWidth}, {"Avg", AvgWidth}};
    for (const auto& H : Headings) {
      auto* L = Caption(H.Text);
      L->setFont(ArialPixels(10));
      L->setPalette(Grey);
      if (H.Width > 0) {
        L->setFixedWidth(H.Width);
        L->setAlignment(Qt::AlignCenter);
      }
      R->addWidget(L, H.Width > 0 ? 0 : 1);
    }
    Left->addLayout(R);
  }
  for (const TLocationRow& L : LocationRows) {
    const std::string Base = std::string("lblIn") + L.Name;
    this->*L.Count = ValueLabel(Base.c_str(), CountWidth, this, Qt::AlignHCenter);
    this->*L.Damage = ValueLabel((Base + "Dmg").c_str(), DamageWidth, this, Qt::AlignHCenter);
    this->*L.Average = ValueLabel((Base + "Avg").c_str(), AvgWidth, this, Qt::AlignHCenter);
    auto* R = new QHBoxLayout;
    R->addWidget(Caption(L.Caption), 1);
    R->addWidget(this->*L.Count);
    R->addWidget(this->*L.Damage);
    R->addWidget(this->*L.Average);
    Left->addLayout(R);
  }
  btnResetAttackStats = FixedButton("btnResetAttackStats", QStringLiteral("Reset"), 75, 25, this);
  Left->addSpacing(3);
  Left->addWidget(btnResetAttackStats, 0, Qt::AlignLeft);
  Left->addStretch(1);
  Columns->addWidget(LeftBox);

  // Right: the player's attacks on it, per style.
  auto* RightCol = new QVBoxLayout;
  RightCol->setSpacing(1);
  RightCol->addWidget(new TBand(QStringLiteral("Attacks by you"), this));
  TClickLabel* OutName =
      EnemyRow(RightCol, "lblOutMobName", "btnLockOutMob", lblOutMobName, btnLockOutMob);
  lblOutAttackDelay = ValueLabel("lblOutAttackDelay", 120, this);
  Row(RightCol, "Average attack delay", lblOutAttackDelay);
  lblMobKillCount = ValueLabel("lblMobKillCount", 120, this);
  Row(RightCol, "Enemy kill count", lblMobKillCount);
  grdOutAttacks = new TStyleGrid(this);
  grdOutAttacks->setObjectName(QStringLiteral("grdOutAttacks"));
  grdOutAttacks->setFixedSize(261, 249);
  grdOutAttacks->setEnabled(false);
  grdOutAttacks->OnDrawCell = [this](QPainter& Canvas, int Col, int RowNo, const QRect& R) {
    grdOutAttacksDrawCell(Canvas, Col, RowNo, R);
  };
  RightCol->addSpacing(3);
  RightCol->addWidget(grdOutAttacks);
  RightCol->addStretch(1);
  Columns->addLayout(RightCol, 1);
  Top->addWidget(Upper);

  // Bottom: experience and realm points, and one bar per experience gain.
  Top->addWidget(new TBand(QStringLiteral("Experience"), this));
  {
    auto* R = new QHBoxLayout;
    R->addWidget(Caption("Total experience earned"));
    lblExperience = ValueLabel("lblExperience", 90, this);
    R->addWidget(lblExperience);
    R->addSpacing(12);
    R->addWidget(Caption("Realm points"));
    lblRealmPoints = ValueLabel("lblRealmPoints", 97, this);
    R->addWidget(lblRealmPoints);
    R->addStretch(1);
    btnResetGraph = FixedButton("btnResetGraph", QStringLiteral("Reset Graph"), 75, 25, this);
    R->addWidget(btnResetGraph);
    Top->addLayout(R);
  }
  auto* Chart = new QChart;
  Chart->legend()->hide();
  Chart->setBackgroundVisible(false);
  Chart->setMargins(QMargins(0, 0, 0, 0));
  Chart->setBackgroundRoundness(0);
  auto* Series = new QBarSeries(Chart);
  Series->setBarWidth(0.8);
  srsExperience = new QBarSet(QString(), Series);
  Series->append(srsExperience);
  Chart->addSeries(Series);
  FImpl->AxisX = new QValueAxis(Chart);
  FImpl->AxisY = new QValueAxis(Chart);
  Chart->addAxis(FImpl->AxisX, Qt::AlignBottom);
  Chart->addAxis(FImpl->AxisY, Qt::AlignLeft);
  Series->attachAxis(FImpl->AxisX);
  Series->attachAxis(FImpl->AxisY);
  FImpl->AxisX->setVisible(false);
  FImpl->AxisY->setVisible(false);
  // After addSeries: the chart's theme colours the set when it is added.
  srsExperience->setColor(BarColour);
  srsExperience->setBorderColor(BarColour);
  chtExperience = new QChartView(Chart, this);
  chtExperience->setObjectName(QStringLiteral("chtExperience"));
  chtExperience->setFrameShape(QFrame::NoFrame);
  chtExperience->setStyleSheet(QStringLiteral("background: transparent"));
  chtExperience->setFixedHeight(81);
  Top->addWidget(chtExperience);
  // Holds the chart at its design height until AnchorChart.
  FImpl->ChartSpacer = new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding);
  Top->addItem(FImpl->ChartSpacer);
  ApplyBars();

  InName->OnClick = [this] { Guarded([this] { lblInMobNameClick(); }); };
  OutName->OnClick = [this] { Guarded([this] { lblOutMobNameClick(); }); };
  connect(btnResetAttackStats, &QPushButton::clicked, this,
          [this] { Guarded([this] { btnResetAttackStatsClick(); }); });
  connect(btnResetGraph, &QPushButton::clicked, this,
          [this] { Guarded([this] { btnResetGraphClick(); }); });
}

TCombatPage::~TCombatPage() {
  delete FImpl;
}

bool TCombatPage::InStatsLocked() const {
  return btnLockInMOB->isChecked();
}

bool TCombatPage::OutStatsLocked() const {
  return btnLockOutMob->isChecked();
}

void TCombatPage::AnchorChart() {
  // From now on the chart takes the room the page gains.
  if (!FImpl->ChartSpacer)
    return;
  layout()->removeItem(FImpl->ChartSpacer);
  delete FImpl->ChartSpacer;
  FImpl->ChartSpacer = nullptr;
  chtExperience->setMinimumHeight(40);
  chtExperience->setMaximumHeight(QWIDGETSIZE_MAX);
  chtExperience->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  if (auto* L = qobject_cast<QVBoxLayout*>(layout()))
    L->setStretchFactor(chtExperience, 1);
}

// ---- Refreshes ----

void TCombatPage::UpdateInAttackStats() {
  if (const TAttackStats* E = FImpl->Enemies().Current) {
    TAttackStats& S = FImpl->In;
    S.Name = E->Name;
    S.Evades = E->Evades;
    S.Parries = E->Parries;
    S.Blocks = E->Blocks;
    S.Misses = E->Misses;
    S.HitsHead = E->HitsHead;
    S.HitsArm = E->HitsArm;
    S.HitsTorso = E->HitsTorso;
    S.HitsHand = E->HitsHand;
    S.HitsLeg = E->HitsLeg;
    S.HitsFoot = E->HitsFoot;
    FImpl->InPending = true;
    if (!FImpl->Deferred())
      ApplyInStats();
  }
  UpdateInAttackDelay();
}

void TCombatPage::UpdateInAttackDelay() {
  if (const TAttackStats* E = FImpl->Enemies().Current) {
    FImpl->InDelay = E->InIntervalAvg;
    FImpl->InDelayPending = true;
    if (!FImpl->Deferred())
      ApplyInDelay();
  }
}

void TCombatPage::UpdateOutAttackStats() {
  const TAttackStats* E = FImpl->Enemies().Current;
  if (!E)
    return;
  FImpl->OutStyles = E->Styles.Count();
  FImpl->OutName = E->Name;
  FImpl->OutPending = true;
  if (!FImpl->Deferred())
    ApplyOutStats();
  UpdateMobKillCount();
  UpdateOutAttackDelay();
}

void TCombatPage::UpdateOutAttackDelay() {
  FImpl->OutDelay = FImpl->Enemies().OutIntervalAvg;
  FImpl->OutDelayPending = true;
  if (!FImpl->Deferred())
    ApplyOutDelay();
}

void TCombatPage::UpdateMobKillCount() {
  if (const TAttackStats* E = FImpl->Enemies().Current) {
    FImpl->Kills = E->Kills;
    FImpl->KillsPending = true;
    if (!FImpl->Deferred())
      ApplyKillCount();
  }
}

void TCombatPage::UpdateExperience() {
  const TDAOCChatParser& P = *FImpl->Core.Parser;
  FImpl->Experience = P.Experience;
  FImpl->RealmPoints = P.RealmPoints;
  FImpl->BountyPoints = P.BountyPoints;
  FImpl->ExperiencePending = true;
  if (!FImpl->Deferred())
    ApplyExperience();
}

void TCombatPage::AddExperienceBar(int32_t Value) {
  FImpl->Bars.append(Value);
  if (!FImpl->Deferred())
    ApplyBars();
}

void TCombatPage::FlushRefreshes() {
  if (FImpl->InPending)
    ApplyInStats();
  if (FImpl->InDelayPending)
    ApplyInDelay();
  if (FImpl->OutPending)
    ApplyOutStats();
  if (FImpl->OutDelayPending)
    ApplyOutDelay();
  if (FImpl->KillsPending)
    ApplyKillCount();
  if (FImpl->ExperiencePending)
    ApplyExperience();
  if (!FImpl->Bars.isEmpty())
    ApplyBars();
}

void TCombatPage::ApplyInStats() {
  FImpl->InPending = false;
  const TAttackStats& S = FImpl->In;
  lblInMobName->setText(Latin1(S.Name));
  lblInAttacks->setText(QString::number(S.TotalAttacks()));
  lblInEvade->setText(CountAndPercent(S.Evades, S.EvadePercent()));
  lblInParry->setText(CountAndPercent(S.Parries, S.ParryPercent()));
  lblInBlocks->setText(CountAndPercent(S.Blocks, S.BlockPercent()));
  lblInMisses->setText(CountAndPercent(S.Misses, S.MissPercent()));
  lblInHits->setText(CountAndPercent(S.TotalHits(), S.HitPercent()));
  for (const TLocationRow& L : LocationRows) {
    const TBodyHits& H = *S.Location(L.Location);
    (this->*L.Count)->setText(CountAndPercent(H.Count, S.LocationPercent(L.Location)));
    (this->*L.Damage)->setText(QString::number(H.Damage));
    (this->*L.Average)->setText(QString::number(S.LocationAvgDamage(L.Location)));
  }
}

void TCombatPage::ApplyInDelay() {
  FImpl->InDelayPending = false;
  lblInAttackDelay->setText(Delay(FImpl->InDelay));
}

void TCombatPage::ApplyOutStats() {
  FImpl->OutPending = false;
  grdOutAttacks->SetRowCount(FImpl->OutStyles + 1);
  FImpl->ShownOutName = FImpl->OutName;
  FImpl->OutShown = true;
  lblOutMobName->setText(Latin1(FImpl->OutName));
  // The style rows are read from the model as they are painted.
  grdOutAttacks->update();
}

void TCombatPage::ApplyOutDelay() {
  FImpl->OutDelayPending = false;
  lblOutAttackDelay->setText(Delay(FImpl->OutDelay));
}

void TCombatPage::ApplyKillCount() {
  FImpl->KillsPending = false;
  lblMobKillCount->setText(Latin1(FormatThousands(FImpl->Kills)));
}

void TCombatPage::ApplyExperience() {
  FImpl->ExperiencePending = false;
  lblExperience->setText(Latin1(FormatThousands64(FImpl->Experience)));
  lblRealmPoints->setText(Latin1(FormatThousands(FImpl->RealmPoints) + " (" +
                                 FormatThousands(FImpl->BountyPoints) + " bounty)"));
}

void TCombatPage::ApplyBars() {
  if (!FImpl->Bars.isEmpty()) {
    for (const qreal V : FImpl->Bars)
      FImpl->BarMax = std::max(FImpl->BarMax, V);
    srsExperience->append(FImpl->Bars);
    FImpl->Bars.clear();
  }
  // Bars sit at 0, 1, 2...; the scale starts at 0 and reaches the largest.
  const int Count = std::max<qsizetype>(srsExperience->count(), 1);
  FImpl->AxisX->setRange(-0.5, Count - 0.5);
  FImpl->AxisY->setRange(0, FImpl->BarMax > 0 ? FImpl->BarMax : 1);
}

// ---- Control handlers ----

bool TCombatPage::ChooseEnemy(const char* Caption, std::string& Name) {
  // The page could go while the dialog is open; then its parent frees it.
  QPointer<TfrmListDialog> Dialog = new TfrmListDialog(this);
  const auto Free = qScopeGuard([&Dialog] { delete Dialog.data(); });
  const TAttackStatsList& Enemies = FImpl->Enemies();
  for (int I = 0; I < Enemies.Count(); ++I)
    Dialog->AddItem(Enemies.Items(I)->Name);
  Dialog->setWindowTitle(QString::fromLatin1(Caption));
  if (!Dialog->Execute() || !Dialog)
    return false;
  Name = Dialog->SelectedItem();
  // OK with no entry selected chooses nothing, rather than adding an enemy
  // with an empty name.
  return !Name.empty();
}

void TCombatPage::lblInMobNameClick() {
  std::string Name;
  if (!ChooseEnemy("Select inattack MOB", Name))
    return;
  FImpl->Enemies().SelectEnemy(Name);
  UpdateInAttackStats();
}

void TCombatPage::lblOutMobNameClick() {
  std::string Name;
  if (ChooseEnemy("Select outattack MOB", Name)) {
    FImpl->Enemies().SelectEnemy(Name);
    UpdateOutAttackStats();
  }
  UpdateMobKillCount();
}

void TCombatPage::btnResetAttackStatsClick() {
  TAttackStatsList& Enemies = FImpl->Enemies();
  Enemies.Clear();
  Enemies.SelectEnemy("");
  UpdateInAttackStats();
  UpdateOutAttackStats();
}

void TCombatPage::btnResetGraphClick() {
  ResetExperienceGraph();
}

void TCombatPage::ResetExperienceGraph() {
  FImpl->Bars.clear();
  srsExperience->remove(0, static_cast<int>(srsExperience->count()));
  FImpl->BarMax = 0;
  ApplyBars();
}

// ---- The style grid ----

TCombatPage::TCellPaint TCombatPage::grdOutAttacksCell(int ACol, int ARow,
                                                       const QRect& Rect) const {
  TCellPaint Cell;
  const int Left = Rect.left();
  const int Top = Rect.top();
  if (ARow == 0) {
    Cell.Fill = BandColour;
    const QColor White(Qt::white);
    if (ACol == 0) {
      Cell.Texts.push_back({"Style", 4, 1, White});
    } else {
      const char* const Headings[] = {"DPS", "Min", "Max", "Avg"};
      for (int I = 0; I < 4; ++I)
        Cell.Texts.push_back({Headings[I], Left + 50 * I, 1, White});
    }
    return Cell;
  }
  const QPalette& Pal = grdOutAttacks->palette();
  Cell.Fill = Pal.color(QPalette::Active, QPalette::Button);
  const QColor Ink = Pal.color(QPalette::Active, QPalette::WindowText);
  // Not the current enemy: it may have changed since the name was shown.
  const TAttackStats* E = FImpl->Enemies().Current ? FImpl->OutPainted() : nullptr;
  if (!E || ARow > E->Styles.Count())
    return Cell;
  const TOutgoingDamage& S = *E->Styles.Items(ARow - 1);
  if (ACol == 0) {
    std::string Name = !S.Name.empty() ? S.Name : S.LastKind == 1 ? "- Bow -" : "- None -";
    Cell.Texts.push_back({std::move(Name), 4, Top + 1, Ink});
    return Cell;
  }
  const QFontMetrics Metrics(grdOutAttacks->font());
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

void TCombatPage::grdOutAttacksDrawCell(QPainter& Canvas, int ACol, int ARow,
                                        const QRect& Rect) const {
  const TCellPaint Cell = grdOutAttacksCell(ACol, ARow, Rect);
  Canvas.save();
  Canvas.setClipRect(Rect);
  Canvas.fillRect(Rect, Cell.Fill);
  Canvas.setFont(grdOutAttacks->font());
  const int Ascent = QFontMetrics(grdOutAttacks->font()).ascent();
  for (const TCellText& T : Cell.Texts) {
    Canvas.setPen(T.Colour);
    Canvas.drawText(QPoint(T.X, T.Y + Ascent), Latin1(T.Text));
  }
  Canvas.restore();
}

} // namespace kelvo
