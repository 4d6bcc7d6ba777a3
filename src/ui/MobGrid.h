#pragma once
// The found mobs as grdMobs shows them: one row per mob of the store's mobs
// table (its fields, the number of sightings, the name with its type), and
// below each mob one row per sighting. The texts are made when the view asks
// for them, so a search of many mobs costs the view only the rows it shows.
#include "zones/MobTables.h"

#include <QAbstractItemModel>

#include <cstddef>

namespace kelvo {

class TdmdMobInfo;

class TMobGridModel final : public QAbstractItemModel {
  Q_OBJECT

public:
  explicit TMobGridModel(QObject* Parent = nullptr);

  // Shows the store's mobs table as it is now (null: no rows). The store
  // must outlive the model or be replaced here first; after its table
  // changed, Show it again.
  void Show(const TdmdMobInfo* Store);
  // The mob of a top-level row with its sightings (Nested: x, y, level,
  // zone); null when there is no such row.
  const TMobRow* Mob(int Row) const;

  QModelIndex index(int Row, int Column, const QModelIndex& Parent = {}) const override;
  QModelIndex parent(const QModelIndex& Child) const override;
  int rowCount(const QModelIndex& Parent = {}) const override;
  int columnCount(const QModelIndex& Parent = {}) const override;
  QVariant data(const QModelIndex& Index, int Role = Qt::DisplayRole) const override;
  QVariant headerData(int Section, Qt::Orientation Orientation,
                      int Role = Qt::DisplayRole) const override;

private:
  std::string SightingText(const std::vector<std::string>& Seen) const;

  const TdmdMobInfo* FStore = nullptr;
  // The rows as of the last Show: the view knows this many.
  size_t FCount = 0;
  QStringList FTitles;
};

} // namespace kelvo
