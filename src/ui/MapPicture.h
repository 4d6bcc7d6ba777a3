#pragma once
// The Map page's picture: the map at its natural size with the player's
// position and the sightings of the mobs found drawn over it, each telling
// what it is when the mouse rests on it; or, without a map, a text in its
// place.
#include "zones/MapPosition.h"

#include <QLabel>
#include <QPoint>
#include <QString>

#include <vector>

namespace kelvo {

class TdmdMobInfo;

// The sightings of the mobs in Store's mobs table, each with its zone's name
// from Store's zones table (matched by number; empty when unknown). A
// sighting whose coordinates are not numbers is left out.
std::vector<TSighting> FoundSightings(const TdmdMobInfo& Store);

class TMapPicture final : public QLabel {
  Q_OBJECT

public:
  // The marker's and the dots' colours: strong against the greens, browns
  // and greys of the map pictures, with a contrasting outline.
  static inline const QColor MarkerColour{255, 0, 255};
  static inline const QColor DotColour{255, 215, 0};
  // How far from a mark's centre the mouse still points at it, in pixels.
  static constexpr int HitRadius = 6;

  explicit TMapPicture(QWidget* Parent = nullptr);

  // Draws Marks over the picture from now on (none while there is no
  // picture).
  void SetMarks(const TMapMarks& Marks);
  const TMapMarks& Marks() const { return FMarks; }
  // What the marks at Pos (widget pixels) tell, one line each; empty when
  // none is there.
  QString HintAt(QPoint Pos) const;

protected:
  void paintEvent(QPaintEvent* Event) override;
  bool event(QEvent* Event) override;

private:
  TMapMarks FMarks;
};

} // namespace kelvo
