/*
 * Turns the mob store's tables into a flat list of sightings, and paints marks over the map
 * picture with a tooltip for them. FoundSightings only reads the store and knows nothing of the
 * widget; the marks reach the widget through SetMarks, which keeps a copy. Painting and
 * hit-testing both read that copy in widget pixels, so a tooltip belongs to the spot where its
 * mark is drawn. Without a pixmap neither does anything, and the label's text stands alone.
 */
#include "ui/MapPicture.h"

#include "common/Text.h"
#include "ui/Widgets.h"
#include "zones/MobInfoModule.h"

#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QStringList>
#include <QToolTip>

#include <cstdint>

namespace kelvo {

namespace {

QPoint At(const TMapMark& M) {
  return {M.X, M.Y};
}

// Compares squared distances, which needs no root: with a HitRadius of 6 an offset of (4, 4) gives
// 32 <= 36 and hits, (5, 4) gives 41 and misses.
bool Near(QPoint A, QPoint B) {
  const QPoint D = A - B;
  return D.x() * D.x() + D.y() * D.y() <= TMapPicture::HitRadius * TMapPicture::HitRadius;
}

} // namespace

std::vector<TSighting> FoundSightings(const TdmdMobInfo& Store) {
  const TMobTable& Mobs = Store.dsMobs;
  const TMobTable& Zones = Store.dsZones;
  const int Name = Mobs.FieldIndex("name");
  const TMobFields& Seen = Mobs.NestedFields();
  const auto Field = [&Seen](std::string_view F) {
    for (size_t I = 0; I < Seen.size(); ++I)
      if (Seen[I].Name == F)
        return static_cast<int>(I);
    return -1;
  };
  const int X = Field("x"), Y = Field("y"), Level = Field("level"), Zone = Field("zone");
  std::vector<TSighting> Found;
  // One missing column gives an empty list, so the casts to size_t below never see -1.
  if (Name < 0 || X < 0 || Y < 0 || Level < 0 || Zone < 0)
    return Found;
  for (const TMobRow& Mob : Mobs.Rows())
    for (const TMobRow& S : Mob.Nested) {
      // Numbers the service cannot have meant (blank, cut) place nothing.
      constexpr int32_t Bad = INT32_MIN;
      const int32_t East = StrToIntDef(S.Values[static_cast<size_t>(X)], Bad);
      const int32_t South = StrToIntDef(S.Values[static_cast<size_t>(Y)], Bad);
      if (East == Bad || South == Bad)
        continue;
      TSighting T{Mob.Values[static_cast<size_t>(Name)], S.Values[static_cast<size_t>(Level)], East,
                  South, ""};
      const std::string& Id = S.Values[static_cast<size_t>(Zone)];
      // Ids are compared as text and the first match wins; a sighting without a match is still
      // kept.
      for (size_t Row = 0; Row < Zones.RecordCount(); ++Row)
        if (Zones.Value(Row, "id") == Id) {
          T.Zone = Zones.Value(Row, "name");
          break;
        }
      Found.push_back(std::move(T));
    }
  return Found;
}

TMapPicture::TMapPicture(QWidget* Parent) : QLabel(Parent) {
  setObjectName(QStringLiteral("imgMap"));
  // Marks are drawn at their coordinates as widget pixels, so the picture must start at the top
  // left corner; centred, it would shift away from them.
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
  setMouseTracking(true);
}

void TMapPicture::SetMarks(const TMapMarks& Marks) {
  if (Marks == FMarks)
    return;
  FMarks = Marks;
  update();
}

QString TMapPicture::HintAt(QPoint Pos) const {
  if (pixmap().isNull())
    return {};
  QStringList Lines;
  if (FMarks.Player && Near(Pos, At(*FMarks.Player)))
    Lines << Latin1(FMarks.Player->Hint);
  for (const TMapMark& S : FMarks.Sightings)
    if (Near(Pos, At(S)))
      Lines << Latin1(S.Hint);
  return Lines.join(QLatin1Char('\n'));
}

void TMapPicture::paintEvent(QPaintEvent* Event) {
  // The label paints its picture first; painted later, it would cover the marks.
  QLabel::paintEvent(Event);
  if (pixmap().isNull())
    return;
  QPainter P(this);
  P.setRenderHint(QPainter::Antialiasing);
  // Sightings first, so that the player's marker stays on top.
  P.setPen(QPen(Qt::black, 1));
  P.setBrush(DotColour);
  for (const TMapMark& S : FMarks.Sightings)
    P.drawEllipse(At(S), 4, 4);
  if (!FMarks.Player)
    return;
  // A ring with a cross through it, drawn twice: a wide white halo, then the
  // colour, so that it shows on dark and light ground alike.
  const QPoint C = At(*FMarks.Player);
  QPainterPath Marker;
  Marker.addEllipse(C, 7, 7);
  Marker.moveTo(C.x() - 11, C.y());
  Marker.lineTo(C.x() + 11, C.y());
  Marker.moveTo(C.x(), C.y() - 11);
  Marker.lineTo(C.x(), C.y() + 11);
  P.setBrush(Qt::NoBrush);
  P.setPen(QPen(Qt::white, 5, Qt::SolidLine, Qt::RoundCap));
  P.drawPath(Marker);
  P.setPen(QPen(MarkerColour, 2.5, Qt::SolidLine, Qt::RoundCap));
  P.drawPath(Marker);
}

bool TMapPicture::event(QEvent* Event) {
  if (Event->type() == QEvent::ToolTip) {
    const auto* Help = static_cast<QHelpEvent*>(Event);
    const QString Hint = HintAt(Help->pos());
    // The tip's rectangle is 13 x 13 pixels round the mouse (2 * 6 + 1). Qt hides the tip once the
    // mouse leaves it, and the next rest asks HintAt afresh.
    if (Hint.isEmpty())
      QToolTip::hideText();
    else
      QToolTip::showText(Help->globalPos(), Hint, this,
                         QRect(Help->pos() - QPoint(HitRadius, HitRadius),
                               QSize(2 * HitRadius + 1, 2 * HitRadius + 1)));
    // Handled even without a hint, so QLabel's own tooltip handling does not run.
    return true;
  }
  return QLabel::event(Event);
}

} // namespace kelvo
