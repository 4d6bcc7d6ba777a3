#include "ui/TaskPage.h"

#include "chatparse/ChatParse.h"
#include "ui/ErrorDisplay.h"
#include "ui/Widgets.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCursor>
#include <QFontMetrics>
#include <QGraphicsLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QToolTip>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kelvo {

namespace {

constexpr int FirstQuality = 94;
constexpr int QualityBars = 7; // 94..100
// The horizontal axis runs from 93 to 101 so that the bars keep a free slot
// at each end; the set therefore carries a zero-height bar at 93 and at 101.
constexpr int AxisFirst = 93;
constexpr int AxisSlots = 9;
constexpr int MarkLineLength = 20;

QString BaseTitle() {
  return QStringLiteral("Crafting Quality Distribution");
}

// The figures the chart is built from, as read from the parser.
struct TQualityCounts {
  int32_t Counts[QualityBars] = {};
  int32_t Total = 0;
};

TQualityCounts ReadQualityCounts(const TDAOCChatParser& P) {
  TQualityCounts C;
  for (int I = 0; I < QualityBars; ++I)
    C.Counts[I] = P.CraftQualityCount(FirstQuality + I);
  C.Total = P.CraftQualityCount(101);
  return C;
}

// Percentages round half away from zero, the way people round by hand.
QString MarkPercent(int32_t Count, int32_t Total, bool OneDecimal) {
  if (OneDecimal) {
    // Tenths straight from the counts: scaling the rounded percentage by 10
    // would move exact halves such as 6.25 off their tie.
    const long long Tenths = std::llround(Count * 1000.0 / Total);
    return QString::number(static_cast<double>(Tenths) / 10.0, 'f', 1) + QLatin1Char('%');
  }
  return QString::number(std::llround(Count * 100.0 / Total)) + QLatin1Char('%');
}

// The chart view with the marks drawn over the bars and the reset button
// kept in its top right corner.
class TQualityChartView final : public QChartView {
public:
  TQualityChartView(QChart* Chart, QWidget* Parent) : QChartView(Chart, Parent) {}

  std::function<void(QPainter&)> DrawMarks;
  QWidget* CornerButton = nullptr;

protected:
  void drawForeground(QPainter* Painter, const QRectF& Rect) override {
    QChartView::drawForeground(Painter, Rect);
    // Painting runs inside Qt's event loop: a failure is shown, not thrown.
    if (DrawMarks)
      Guarded([&] { DrawMarks(*Painter); });
  }
  void resizeEvent(QResizeEvent* Event) override {
    QChartView::resizeEvent(Event);
    if (CornerButton)
      CornerButton->move(width() - CornerButton->width() - 4, 4);
  }
};

} // namespace

struct TTaskPage::TImpl {
  struct TTask {
    std::string Item, NPC;
  };
  struct TOdds {
    int32_t Since100 = 0, Since99 = 0;
  };

  TImpl(TTaskPage& Page, TDAOCChatParser& AParser)
      : Parser(AParser),
        Task(Held, [this, &Page](const TTask& T) { ApplyTask(Page, T); }),
        Odds(Held, [this, &Page](const TOdds& O) { ApplyOdds(Page, O); }),
        Graph(Held, [this, &Page](const TQualityCounts& C) { ApplyGraph(Page, C); }) {}

  TDAOCChatParser& Parser;
  THoldRefreshes Held;
  QChart* Chart = nullptr;
  QBarSet* Bars = nullptr;
  QValueAxis* AxisY = nullptr;
  // What the bars show. The marks are worked out from it, so they always
  // describe the bars on screen even while the parser's counts run ahead.
  TQualityCounts Shown;

  THeldRefresh<TTask> Task;
  THeldRefresh<TOdds> Odds;
  THeldRefresh<TQualityCounts> Graph;

  void ApplyTask(TTaskPage& Page, const TTask& T) {
    Page.lblTradeskillItem->setText(Latin1(T.Item));
    Page.lblTradeskillNPC->setText(Latin1(T.NPC));
  }
  void ApplyOdds(TTaskPage& Page, const TOdds& O) {
    Page.lblCraftCountSince100->setText(QString::number(O.Since100));
    Page.lblCraftCountSince99->setText(QString::number(O.Since99));
  }
  void ApplyGraph(TTaskPage& Page, const TQualityCounts& C);
  void ScaleAxisY(int32_t Highest);
  std::vector<TMark> Marks(const TTaskPage& Page, const QFontMetrics& FM) const;
  void DrawMarks(const TTaskPage& Page, QPainter& Painter) const;
};

void TTaskPage::TImpl::ApplyGraph(TTaskPage& Page, const TQualityCounts& C) {
  Shown = C;
  if (Bars->count() > 0)
    Bars->remove(0, Bars->count());
  if (C.Total == 0) {
    // Nothing counted (after "Reset Graph"): an empty chart under the
    // plain title rather than a stale total.
    Chart->setTitle(BaseTitle());
    ScaleAxisY(0);
  } else {
    QList<qreal> Values;
    Values.reserve(AxisSlots);
    Values.append(0); // 93
    int32_t Highest = 0;
    for (const int32_t N : C.Counts) {
      Values.append(N);
      Highest = std::max(Highest, N);
    }
    Values.append(0); // 101
    Bars->append(Values);
    ScaleAxisY(Highest);
    Chart->setTitle(BaseTitle() + QStringLiteral(" (") + QString::number(C.Total) +
                    QStringLiteral(" total items)"));
  }
  // The marks live in the view's foreground, which the scene does not know
  // to repaint when only the bars change.
  Page.chtQuality->viewport()->update();
}

void TTaskPage::TImpl::ScaleAxisY(int32_t Highest) {
  // Whole-number steps of 1, 2 or 5 times a power of ten, at most five of
  // them, with a quarter of the height spare so the marks fit over the
  // tallest bar.
  const double Needed = std::max(1.0, Highest * 1.25);
  double Step = 1;
  for (double Scale = 1;; Scale *= 10) {
    const double Candidates[] = {Scale, 2 * Scale, 5 * Scale};
    bool Found = false;
    for (const double S : Candidates)
      if (Needed / S <= 5) {
        Step = S;
        Found = true;
        break;
      }
    if (Found)
      break;
  }
  const double Top = std::ceil(Needed / Step) * Step;
  AxisY->setRange(0, Top);
  AxisY->setTickCount(static_cast<int>(Top / Step) + 1);
}

std::vector<TTaskPage::TMark> TTaskPage::TImpl::Marks(const TTaskPage& Page,
                                                      const QFontMetrics& FM) const {
  std::vector<TMark> Result;
  if (Bars->count() != AxisSlots)
    return Result;
  for (int I = 0; I < QualityBars; ++I) {
    const qreal Value = Bars->at(I + 1);
    TMark M;
    M.Text = QString::number(Value); // the text the chart itself would offer
    Page.srsQualityGetMarkText(I, M.Text);
    M.Base = Chart->mapToScene(Chart->mapToPosition(QPointF(I + 1, Value), Page.srsQuality));
    M.Box = QRectF(0, 0, FM.horizontalAdvance(M.Text) + 6, FM.height() + 2);
    M.Box.moveCenter(QPointF(M.Base.x(), M.Base.y() - MarkLineLength - M.Box.height() / 2));
    // Neighbours of about the same height would overlap: this one goes up a
    // step until it is clear of those already placed, its line lengthened.
    for (bool Clear = false; !Clear;) {
      Clear = true;
      for (const TMark& Placed : Result)
        if (Placed.Box.adjusted(-2, -2, 2, 2).intersects(M.Box)) {
          M.Box.moveBottom(Placed.Box.top() - 2);
          Clear = false;
        }
    }
    Result.push_back(M);
  }
  return Result;
}

void TTaskPage::TImpl::DrawMarks(const TTaskPage& Page, QPainter& Painter) const {
  Painter.save();
  Painter.setRenderHint(QPainter::Antialiasing, false);
  for (const TMark& M : Marks(Page, QFontMetrics(Painter.font()))) {
    Painter.setPen(Qt::darkGray);
    Painter.drawLine(M.Base, QPointF(M.Base.x(), M.Box.bottom()));
    Painter.setBrush(QColor(255, 255, 225));
    Painter.drawRect(M.Box);
    Painter.setPen(Qt::black);
    Painter.drawText(M.Box, Qt::AlignCenter, M.Text);
  }
  Painter.restore();
}

std::vector<TTaskPage::TMark> TTaskPage::QualityMarks() const {
  return FImpl->Marks(*this, QFontMetrics(chtQuality->font()));
}

QString TTaskPage::QualityBarHint(int Index) const {
  QString Text;
  srsQualityGetMarkText(Index, Text);
  return Text.isEmpty()
             ? QString()
             : QString::number(FirstQuality + Index) + QStringLiteral("% quality: ") + Text;
}

TTaskPage::TTaskPage(TDAOCChatParser& Parser, QWidget* Parent)
    : QWidget(Parent), FImpl(std::make_unique<TImpl>(*this, Parser)) {
  setObjectName(QStringLiteral("TaskPage"));
  auto* Top = new QVBoxLayout(this);
  Top->setContentsMargins(4, 4, 4, 4);
  Top->addWidget(PageTitle(QStringLiteral("Tasking"), this));

  auto* Upper = new QHBoxLayout;
  auto* Left = new QGridLayout;
  Left->addWidget(new TBand(QStringLiteral("Current tradeskill task"), this), 0, 0, 1, 2);
  Left->addWidget(CaptionLabel(QStringLiteral("Item"), this), 1, 0);
  lblTradeskillItem = ValueLabel("lblTradeskillItem", 144, this);
  Left->addWidget(lblTradeskillItem, 1, 1);
  Left->addWidget(CaptionLabel(QStringLiteral("Commissioned for"), this), 2, 0);
  lblTradeskillNPC = ValueLabel("lblTradeskillNPC", 144, this);
  Left->addWidget(lblTradeskillNPC, 2, 1);
  Left->addWidget(new TBand(QStringLiteral("Current kill task"), this), 3, 0, 1, 2);
  Left->addWidget(CaptionLabel(QStringLiteral("MOB name"), this), 4, 0);
  // No stretch: each side gets its natural width first, then half the rest.
  Upper->addLayout(Left);
  Upper->addSpacing(12);

  auto* Right = new QGridLayout;
  Right->addWidget(new TBand(QStringLiteral("Playing the odds"), this), 0, 0, 1, 2);
  Right->addWidget(CaptionLabel(QStringLiteral("Successful crafts since last 100%q"), this), 1, 0);
  lblCraftCountSince100 = ValueLabel("lblCraftCountSince100", 76, this);
  Right->addWidget(lblCraftCountSince100, 1, 1);
  Right->addWidget(CaptionLabel(QStringLiteral("Streak of crafts below 99%q"), this), 2, 0);
  lblCraftCountSince99 = ValueLabel("lblCraftCountSince99", 76, this);
  Right->addWidget(lblCraftCountSince99, 2, 1);
  Right->setRowStretch(3, 1);
  Upper->addLayout(Right);
  Top->addLayout(Upper);

  auto* Chart = new QChart;
  FImpl->Chart = Chart;
  Chart->setTitle(BaseTitle());
  Chart->legend()->hide();
  Chart->setPlotAreaBackgroundVisible(false);
  // The chart's white fills the view, so that the corner button sits on it.
  Chart->layout()->setContentsMargins(0, 0, 0, 0);
  Chart->setBackgroundRoundness(0);
  srsQuality = new QBarSeries(Chart);
  srsQuality->setObjectName(QStringLiteral("srsQuality"));
  srsQuality->setLabelsVisible(false); // the marks are drawn by the view
  FImpl->Bars = new QBarSet(QString(), srsQuality);
  FImpl->Bars->setColor(BandColour);
  FImpl->Bars->setBorderColor(BandColour.darker(130));
  srsQuality->append(FImpl->Bars);
  Chart->addSeries(srsQuality);

  auto* AxisX = new QBarCategoryAxis(Chart);
  for (int Q = AxisFirst; Q < AxisFirst + AxisSlots; ++Q)
    AxisX->append(QString::number(Q));
  AxisX->setGridLineVisible(false);
  AxisX->setMinorGridLineVisible(false);
  Chart->addAxis(AxisX, Qt::AlignBottom);
  srsQuality->attachAxis(AxisX);
  FImpl->AxisY = new QValueAxis(Chart);
  FImpl->AxisY->setLabelFormat(QStringLiteral("%.0f"));
  FImpl->AxisY->setMinorTickCount(0);
  Chart->addAxis(FImpl->AxisY, Qt::AlignLeft);
  srsQuality->attachAxis(FImpl->AxisY);
  FImpl->ScaleAxisY(0);

  auto* View = new TQualityChartView(Chart, this);
  chtQuality = View;
  chtQuality->setObjectName(QStringLiteral("chtQuality"));
  chtQuality->setRenderHint(QPainter::Antialiasing);
  chtQuality->setMinimumHeight(330);
  View->DrawMarks = [this](QPainter& P) { FImpl->DrawMarks(*this, P); };
  Top->addWidget(chtQuality, 1);

  btnResetQual = FixedButton("btnResetQual", QStringLiteral("Reset Graph"), 75, 21, chtQuality);
  View->CornerButton = btnResetQual;
  connect(btnResetQual, &QPushButton::clicked, this,
          [this] { Guarded([this] { btnResetQualClick(); }); });
  // Slot 0 is the free slot at 93.
  connect(srsQuality, &QBarSeries::hovered, this, [this](bool Status, int Index, QBarSet*) {
    if (Status && Index >= 1)
      QToolTip::showText(QCursor::pos(), QualityBarHint(Index - 1), chtQuality);
    else
      QToolTip::hideText();
  });
}

void TTaskPage::HoldRefreshesWhile(THoldRefreshes Held) {
  FImpl->Held = Held;
}

TTaskPage::~TTaskPage() = default;

void TTaskPage::ShowTradeskillTask() {
  const TDAOCChatParser& P = FImpl->Parser;
  FImpl->Task.Refresh([&P](TImpl::TTask& T) {
    T.Item = P.TaskItem;
    T.NPC = P.TaskNPC;
  });
}

void TTaskPage::ShowCraftOdds() {
  const TDAOCChatParser& P = FImpl->Parser;
  FImpl->Odds.Refresh([&P](TImpl::TOdds& O) {
    O.Since100 = P.CraftCountSince(100);
    O.Since99 = P.CraftCountSince(99);
  });
}

void TTaskPage::UpdateQualityGraph() {
  const TDAOCChatParser& P = FImpl->Parser;
  FImpl->Graph.Refresh([&P](TQualityCounts& C) { C = ReadQualityCounts(P); });
}

void TTaskPage::FlushRefreshes() {
  FImpl->Task.Flush();
  FImpl->Odds.Flush();
  FImpl->Graph.Flush();
}

void TTaskPage::btnResetQualClick() {
  FImpl->Parser.ClearCraftQuality();
  UpdateQualityGraph();
}

void TTaskPage::srsQualityGetMarkText(int Index, QString& MarkText) const {
  const TQualityCounts& C = FImpl->Shown;
  if (C.Total == 0 || Index < 0 || Index >= QualityBars)
    return;
  const int32_t Count = C.Counts[Index];
  const bool Top = FirstQuality + Index == 100;
  MarkText = MarkPercent(Count, C.Total, Top) + QStringLiteral(" (") + QString::number(Count) +
             QLatin1Char(')');
}

} // namespace kelvo
