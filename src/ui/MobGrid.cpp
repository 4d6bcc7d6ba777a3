/*
 * Presents the store's mobs table to a Qt view as a tree of two levels, mobs above their
 * sightings. The model copies no rows: Show notes the store and the row count, and data reads the
 * texts from the live table on request. An index carries only a row, a column and an id that leads
 * back to the mob, so Mob checks the row against the table again before each use. A changed table
 * therefore needs a new Show before the view learns of added rows.
 */
#include "ui/MobGrid.h"

#include "ui/Widgets.h"
#include "zones/MobInfoModule.h"

#include <limits>

namespace kelvo {

namespace {

// A mob's row has no parent; a sighting's internal id is its mob's row + 1.
constexpr quintptr MobRow = 0;

} // namespace

TMobGridModel::TMobGridModel(QObject* Parent) : QAbstractItemModel(Parent) {
  // One column per field of the mobs table: its own fields, the sightings,
  // the name with its type.
  const TMobTable Mobs = MakeMobsTable();
  for (const TMobField& F : Mobs.Fields())
    FTitles << Latin1(F.Name);
  FTitles << Latin1(Mobs.NestedName()) << QStringLiteral("nameandtype");
}

void TMobGridModel::Show(const TdmdMobInfo* Store) {
  beginResetModel();
  FStore = Store;
  // Qt counts rows in int, so a larger table is cut to what an int can hold.
  FCount =
      Store ? std::min<size_t>(Store->dsMobs.RecordCount(), std::numeric_limits<int>::max()) : 0;
  endResetModel();
}

const TMobRow* TMobGridModel::Mob(int Row) const {
  // The table may have changed since Show: what it holds now, or nothing.
  if (!FStore || Row < 0 || static_cast<size_t>(Row) >= FCount ||
      static_cast<size_t>(Row) >= FStore->dsMobs.RecordCount())
    return nullptr;
  return &FStore->dsMobs.Rows()[static_cast<size_t>(Row)];
}

// Encodes the level in the internal id: the third sighting of the mob in row 4 gets row 2 and id
// 5, and parent turns 5 back into row 4. Id 0 stays free for the mobs themselves.
QModelIndex TMobGridModel::index(int Row, int Column, const QModelIndex& Parent) const {
  if (Row < 0 || Column < 0 || Column >= columnCount())
    return {};
  if (!Parent.isValid())
    return static_cast<size_t>(Row) < FCount ? createIndex(Row, Column, MobRow) : QModelIndex();
  if (Parent.internalId() != MobRow || Row >= rowCount(Parent))
    return {};
  return createIndex(Row, Column, static_cast<quintptr>(Parent.row()) + 1);
}

QModelIndex TMobGridModel::parent(const QModelIndex& Child) const {
  if (!Child.isValid() || Child.internalId() == MobRow)
    return {};
  // The parent is given in column 0, the one column under which rowCount reports children.
  return createIndex(static_cast<int>(Child.internalId() - 1), 0, MobRow);
}

int TMobGridModel::rowCount(const QModelIndex& Parent) const {
  if (!Parent.isValid())
    return static_cast<int>(FCount);
  // Sightings have no children, which ends the tree at the second level.
  if (Parent.internalId() != MobRow || Parent.column() != 0)
    return 0;
  const TMobRow* M = Mob(Parent.row());
  return M ? static_cast<int>(std::min<size_t>(M->Nested.size(), std::numeric_limits<int>::max()))
           : 0;
}

int TMobGridModel::columnCount(const QModelIndex&) const {
  return static_cast<int>(FTitles.size());
}

QVariant TMobGridModel::data(const QModelIndex& Index, int Role) const {
  if (!Index.isValid() || Role != Qt::DisplayRole)
    return {};
  if (Index.internalId() != MobRow) {
    // A sighting reads across the whole row, below its mob.
    const TMobRow* M = Mob(static_cast<int>(Index.internalId() - 1));
    // The nested list may have shrunk since the index was made, so the row is checked here again.
    if (!M || Index.column() != 0 || static_cast<size_t>(Index.row()) >= M->Nested.size())
      return {};
    return Latin1(SightingText(M->Nested[static_cast<size_t>(Index.row())].Values));
  }
  const TMobRow* M = Mob(Index.row());
  if (!M)
    return {};
  const auto Column = static_cast<size_t>(Index.column());
  if (Column < M->Values.size())
    return Latin1(M->Values[Column]);
  // Columns past the mob's own values are made up: with five values, column 5 counts the sightings
  // and column 6 is the name with its type.
  if (Column == M->Values.size()) {
    const size_t N = M->Nested.size();
    return N == 0   ? QStringLiteral("not seen")
           : N == 1 ? QStringLiteral("1 sighting")
                    : QStringLiteral("%1 sightings").arg(N);
  }
  // FStore cannot be null here, since Mob has just returned a row from it.
  return Latin1(FStore->dsMobsnameandtypeGetText(static_cast<size_t>(Index.row())));
}

QVariant TMobGridModel::headerData(int Section, Qt::Orientation Orientation, int Role) const {
  if (Orientation != Qt::Horizontal || Role != Qt::DisplayRole || Section < 0 ||
      Section >= FTitles.size())
    return {};
  return FTitles[Section];
}

std::string TMobGridModel::SightingText(const std::vector<std::string>& Seen) const {
  if (Seen.size() < 4)
    return {};
  // x, y, level, zone: the zone by name when the zones table knows it.
  std::string Zone = "zone " + Seen[3];
  const TMobTable& Zones = FStore->dsZones;
  for (size_t Row = 0; Row < Zones.RecordCount(); ++Row)
    if (Zones.Value(Row, "id") == Seen[3]) {
      Zone = Zones.Value(Row, "name") + " (zone " + Seen[3] + ")";
      break;
    }
  return "seen at " + Seen[0] + " East, " + Seen[1] + " South, level " + Seen[2] + ", in " + Zone;
}

} // namespace kelvo
