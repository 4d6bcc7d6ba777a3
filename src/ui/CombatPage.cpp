#include "ui/CombatPage.h"

#include "chatparse/ChatParse.h"
#include "common/NumberFormat.h"
#include "ui/CombatLabels.h"
#include "ui/ErrorDisplay.h"
#include "ui/HuntStatus.h"
#include "ui/ListDialog.h"
#include "ui/Widgets.h"

#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCursor>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QSpacerItem>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>

namespace kelvo {

namespace {

const QColor BarColour(58, 110, 165);

} // namespace

// ---- TCombatPage ----

// Each refresh keeps a copy of the raw values it shows (THeldRefresh): the
// enemy's counts in a record of its own, so that the model's own percentages
// and averages read it.
struct TCombatPage::TImpl {
  TImpl(TCombatPage& Page, TDAOCChatParser& AParser)
      : Parser(AParser),
        In(Held, [&Page](const TAttackStats& S) { Page.ApplyInStats(S); }),
        InDelay(Held, [&Page](const int32_t& Ms) { Page.ApplyInDelay(Ms); }),
        Out(Held, [&Page](const TOutFigures& O) { Page.ApplyOutStats(O); }),
        OutDelay(Held, [&Page](const int32_t& Ms) { Page.ApplyOutDelay(Ms); }),
        Kills(Held, [&Page](const int32_t& K) { Page.ApplyKillCount(K); }),
        Experience(Held, [&Page](const TExperienceFigures& E) { Page.ApplyExperience(E); }) {}

  TDAOCChatParser& Parser;
  THoldRefreshes Held;
  TAttackStatsList& Enemies() { return Parser.Enemies; }
  const TAttackStats* OutPainted() const {
    return OutShown ? Parser.Enemies.FindEnemy(ShownOutName) : nullptr;
  }

  THeldRefresh<TAttackStats> In;
  THeldRefresh<int32_t> InDelay;
  THeldRefresh<TOutFigures> Out;
  THeldRefresh<int32_t> OutDelay;
  THeldRefresh<int32_t> Kills;
  THeldRefresh<TExperienceFigures> Experience;
  // Bars add up rather than replace one another: those not yet on the chart.
  QList<qreal> Bars;
  // Every gain on the chart, and how many consecutive gains one bar shows.
  QList<qreal> Gains;
  int Group = 1;
  // The enemy whose name lblOutMobName shows: the grid paints its styles,
  // looked up when painted so that a reset that freed it empties the grid.
  std::string ShownOutName;
  bool OutShown = false;

  QValueAxis* AxisX = nullptr;
  QValueAxis* AxisY = nullptr;
  qreal BarMax = 0;
  QSpacerItem* ChartSpacer = nullptr;
};

TCombatPage::TCombatPage(TDAOCChatParser& Parser, QWidget* Parent)
    : QWidget(Parent), FImpl(std::make_unique<TImpl>(*this, Parser)) {
  setObjectName(QStringLiteral("CombatPage"));
  setFont(PageFont(11));

  auto* Top = new QVBoxLayout(this);
  Top->setContentsMargins(4, 4, 4, 4);
  Top->setSpacing(2);
  Top->addWidget(PageTitle(QStringLiteral("Combat Statistics"), this));

  // The columns keep their own height; the chart takes what the page gains.
  // The columns and the chart share what the page gains in height.
  auto* Upper = new QWidget(this);
  Upper->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
  auto* Columns = new QHBoxLayout(Upper);
  Columns->setContentsMargins(0, 0, 0, 0);
  Columns->setSpacing(8);
  Columns->addWidget(CreateInColumn(*this, Upper));

  // Right: the player's attacks on it, per style.
  auto* RightCol = new QVBoxLayout;
  RightCol->setSpacing(1);
  RightCol->addWidget(new TBand(QStringLiteral("Attacks by you"), this));
  TClickLabel* OutName =
      AddEnemyRow(RightCol, this, "lblOutMobName", "btnLockOutMob", btnLockOutMob);
  lblOutMobName = OutName;
  OutName->OnClick = [this] { Guarded([this] { lblOutMobNameClick(); }); };
  lblOutAttackDelay = ValueLabel("lblOutAttackDelay", 120, this);
  AddValueRow(RightCol, this, "Average attack delay", lblOutAttackDelay);
  lblMobKillCount = ValueLabel("lblMobKillCount", 120, this);
  AddValueRow(RightCol, this, "Enemy kill count", lblMobKillCount);
  // The grid is as high as its styles; the box around it shows 261 by 249
  // pixels at the design size, grows with the page and scrolls the rest.
  scrOutAttacks = new QScrollArea(this);
  scrOutAttacks->setObjectName(QStringLiteral("scrOutAttacks"));
  scrOutAttacks->setFrameShape(QFrame::NoFrame);
  scrOutAttacks->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scrOutAttacks->setWidgetResizable(true);
  scrOutAttacks->setMinimumSize(TStyleGrid::DesignWidth, 249);
  scrOutAttacks->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  grdOutAttacks = new TStyleGrid(scrOutAttacks);
  grdOutAttacks->setObjectName(QStringLiteral("grdOutAttacks"));
  grdOutAttacks->OnDrawCell = [this](QPainter& Canvas, int Col, int RowNo, const QRect& R) {
    grdOutAttacksDrawCell(Canvas, Col, RowNo, R);
  };
  grdOutAttacks->OnRowHint = [this](int RowNo) { return grdOutAttacksRowHint(RowNo); };
  scrOutAttacks->setWidget(grdOutAttacks);
  scrOutAttacks->setBackgroundRole(QPalette::Button);
  RightCol->addSpacing(3);
  RightCol->addWidget(scrOutAttacks, 1);
  Columns->addLayout(RightCol, 1);
  Top->addWidget(Upper, 1);

  // Bottom: experience and realm points, and one bar per experience gain.
  Top->addWidget(new TBand(QStringLiteral("Experience"), this));
  {
    auto* R = new QHBoxLayout;
    R->addWidget(new QLabel(QStringLiteral("Total experience earned"), this));
    lblExperience = ValueLabel("lblExperience", 90, this);
    R->addWidget(lblExperience);
    R->addSpacing(12);
    R->addWidget(new QLabel(QStringLiteral("Realm points"), this));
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
  chtExperience->installEventFilter(this);
  connect(Series, &QBarSeries::hovered, this, [this](bool Status, int Index, QBarSet*) {
    if (Status)
      QToolTip::showText(QCursor::pos(), ExperienceBarHint(Index), chtExperience);
    else
      QToolTip::hideText();
  });
  Top->addWidget(chtExperience);
  // Holds the chart at its design height until AnchorChart.
  FImpl->ChartSpacer = new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding);
  Top->addItem(FImpl->ChartSpacer);
  // Below everything else, so that no existing control moves.
  HuntStatus = new THuntStatusStrip(this);
  Top->addWidget(HuntStatus);
  ApplyBars();

  connect(btnResetAttackStats, &QPushButton::clicked, this,
          [this] { Guarded([this] { btnResetAttackStatsClick(); }); });
  connect(btnResetGraph, &QPushButton::clicked, this,
          [this] { Guarded([this] { btnResetGraphClick(); }); });
}

void TCombatPage::HoldRefreshesWhile(THoldRefreshes Held) {
  FImpl->Held = Held;
}

TCombatPage::~TCombatPage() = default;

bool TCombatPage::eventFilter(QObject* Watched, QEvent* Event) {
  if (Watched == chtExperience && Event->type() == QEvent::Resize)
    ApplyBars(); // the number of slots follows the chart's width
  return QWidget::eventFilter(Watched, Event);
}

QString TCombatPage::ExperienceBarHint(int Index) const {
  if (Index < 0 || Index >= srsExperience->count())
    return QString();
  const QString Value = Latin1(FormatThousands64(static_cast<int64_t>(srsExperience->at(Index))));
  const int Group = FImpl->Group;
  if (Group == 1)
    return QStringLiteral("Experience: ") + Value;
  const auto First = static_cast<qsizetype>(Index) * Group;
  const qsizetype Last = std::min(First + Group, FImpl->Gains.size());
  return QStringLiteral("Experience: %1 at most, gains %2 to %3")
      .arg(Value)
      .arg(First + 1)
      .arg(Last);
}

const QList<qreal>& TCombatPage::ExperienceGains() const {
  return FImpl->Gains;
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
  if (const TAttackStats* E = FImpl->Enemies().Current)
    FImpl->In.Refresh([E](TAttackStats& S) {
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
    });
  UpdateInAttackDelay();
}

void TCombatPage::UpdateInAttackDelay() {
  if (const TAttackStats* E = FImpl->Enemies().Current)
    FImpl->InDelay.Refresh([E](int32_t& Ms) { Ms = E->InIntervalAvg; });
}

void TCombatPage::UpdateOutAttackStats() {
  const TAttackStats* E = FImpl->Enemies().Current;
  if (!E)
    return;
  FImpl->Out.Refresh([E](TOutFigures& O) {
    O.Styles = E->Styles.Count();
    O.Name = E->Name;
  });
  UpdateMobKillCount();
  UpdateOutAttackDelay();
}

void TCombatPage::UpdateOutAttackDelay() {
  FImpl->OutDelay.Refresh([this](int32_t& Ms) { Ms = FImpl->Enemies().OutIntervalAvg; });
}

void TCombatPage::UpdateMobKillCount() {
  if (const TAttackStats* E = FImpl->Enemies().Current)
    FImpl->Kills.Refresh([E](int32_t& K) { K = E->Kills; });
}

void TCombatPage::UpdateExperience() {
  const TDAOCChatParser& P = FImpl->Parser;
  FImpl->Experience.Refresh([&P](TExperienceFigures& E) {
    E.Experience = P.Experience;
    E.RealmPoints = P.RealmPoints;
    E.BountyPoints = P.BountyPoints;
  });
}

void TCombatPage::AddExperienceBar(int32_t Value) {
  FImpl->Bars.append(Value);
  if (!FImpl->Held())
    ApplyBars();
}

void TCombatPage::ShowHuntStatus(const THuntStatus& Status) {
  HuntStatus->Show(Status);
}

void TCombatPage::FlushRefreshes() {
  FImpl->In.Flush();
  FImpl->InDelay.Flush();
  FImpl->Out.Flush();
  FImpl->OutDelay.Flush();
  FImpl->Kills.Flush();
  FImpl->Experience.Flush();
  if (!FImpl->Bars.isEmpty())
    ApplyBars();
}

void TCombatPage::ApplyInStats(const TAttackStats& S) {
  ShowInStats(*this, S);
}

void TCombatPage::ApplyInDelay(const int32_t& Ms) {
  lblInAttackDelay->setText(DelayText(Ms));
}

void TCombatPage::ApplyOutStats(const TOutFigures& Out) {
  grdOutAttacks->SetRowCount(Out.Styles + 1);
  FImpl->ShownOutName = Out.Name;
  FImpl->OutShown = true;
  lblOutMobName->setText(Latin1(Out.Name));
  // The style rows are read from the model as they are painted.
  grdOutAttacks->update();
}

void TCombatPage::ApplyOutDelay(const int32_t& Ms) {
  lblOutAttackDelay->setText(DelayText(Ms));
}

void TCombatPage::ApplyKillCount(const int32_t& Kills) {
  lblMobKillCount->setText(Latin1(FormatThousands(Kills)));
}

void TCombatPage::ApplyExperience(const TExperienceFigures& E) {
  lblExperience->setText(Latin1(FormatThousands64(E.Experience)));
  lblRealmPoints->setText(
      Latin1(FormatThousands(E.RealmPoints) + " (" + FormatThousands(E.BountyPoints) + " bounty)"));
}

void TCombatPage::ApplyBars() {
  QList<qreal>& Gains = FImpl->Gains;
  for (const qreal V : FImpl->Bars)
    FImpl->BarMax = std::max(FImpl->BarMax, V);
  Gains.append(FImpl->Bars);
  FImpl->Bars.clear();
  // Each bar of the chart costs far more than its value; beyond what the
  // width can show, a bar stands for several gains in a row, showing the
  // largest.
  const qsizetype MaxShown = std::max(1, chtExperience->width() / MinExperienceBarWidth);
  const qsizetype N = Gains.size();
  const auto Group = static_cast<int>(std::max<qsizetype>(1, (N + MaxShown - 1) / MaxShown));
  const qsizetype Shown = (N + Group - 1) / Group;
  if (Group != FImpl->Group || srsExperience->count() > Shown) {
    srsExperience->remove(0, static_cast<int>(srsExperience->count()));
    FImpl->Group = Group;
  }
  // Only the last bar shown may take more gains.
  QList<qreal> Added;
  for (qsizetype B = std::max<qsizetype>(0, srsExperience->count() - 1); B < Shown; ++B) {
    const qsizetype First = B * Group, Last = std::min(First + Group, N);
    const qreal V = *std::max_element(Gains.begin() + First, Gains.begin() + Last);
    if (B < srsExperience->count()) {
      if (srsExperience->at(static_cast<int>(B)) != V)
        srsExperience->replace(static_cast<int>(B), V);
    } else {
      Added.append(V);
    }
  }
  if (!Added.isEmpty())
    srsExperience->append(Added);
  // Bars sit at 0, 1, 2... from the left; the scale starts at 0 and reaches
  // the largest. A few bars in a wide chart keep a readable width instead
  // of filling it.
  const int Slots = std::max<int>(static_cast<int>(srsExperience->count()),
                                  chtExperience->width() / MaxExperienceSlotWidth);
  const int Count = std::max(Slots, 1);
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
  FImpl->Gains.clear();
  FImpl->Group = 1;
  srsExperience->remove(0, static_cast<int>(srsExperience->count()));
  FImpl->BarMax = 0;
  ApplyBars();
}

// ---- The style grid ----

TCombatPage::TCellPaint TCombatPage::grdOutAttacksCell(int ACol, int ARow,
                                                       const QRect& Rect) const {
  // Not the current enemy: it may have changed since the name was shown.
  const TAttackStats* E = FImpl->Enemies().Current ? FImpl->OutPainted() : nullptr;
  return grdOutAttacks->Cell(E, ACol, ARow, Rect);
}

QString TCombatPage::grdOutAttacksRowHint(int ARow) const {
  const TCellPaint Name = grdOutAttacksCell(0, ARow, grdOutAttacks->CellRect(0, ARow));
  const TCellPaint Figures = grdOutAttacksCell(1, ARow, grdOutAttacks->CellRect(1, ARow));
  if (Name.Texts.empty() || Figures.Texts.size() < 6)
    return QString();
  const auto T = [&Figures](size_t I) { return Latin1(Figures.Texts[I].Text); };
  return Latin1(Name.Texts[0].Text) + QStringLiteral("\nDPS ") + T(0) + QStringLiteral(", Min ") +
         T(1) + QStringLiteral(", Max ") + T(2) + QStringLiteral(", Avg ") + T(3) +
         QStringLiteral("\nCount ") + T(4) + QStringLiteral(", Hit ") + T(5);
}

void TCombatPage::grdOutAttacksDrawCell(QPainter& Canvas, int ACol, int ARow,
                                        const QRect& Rect) const {
  grdOutAttacks->DrawCell(Canvas, grdOutAttacksCell(ACol, ARow, Rect), Rect);
}

} // namespace kelvo
