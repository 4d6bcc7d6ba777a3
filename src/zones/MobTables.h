#pragma once
// The mob information store's in-memory tables: rows of text fields, each
// field with the width it was defined with. The mobs table nests one table
// of sightings per row. Values are Latin-1 bytes like all game text.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kelvo {

struct TMobField {
  std::string Name;
  size_t Width; // in characters; longer values are cut to it
};
using TMobFields = std::vector<TMobField>;

struct TMobRow {
  std::vector<std::string> Values; // one per field, in field order
  std::vector<TMobRow> Nested;     // the rows of the nested table, if any
};

class TMobTable final {
public:
  // NestedName is empty for a table without a nested table.
  TMobTable(std::string Name, TMobFields Fields, std::string NestedName = "",
            TMobFields NestedFields = {});

  // "realms", "zones" or "mobs": names the table in the cache file.
  const std::string& Name() const { return FName; }
  const TMobFields& Fields() const { return FFields; }
  const std::string& NestedName() const { return FNestedName; }
  const TMobFields& NestedFields() const { return FNestedFields; }

  const std::vector<TMobRow>& Rows() const { return FRows; }
  size_t RecordCount() const { return FRows.size(); }
  // Index of the field named Name (exact), -1 when there is none.
  int FieldIndex(std::string_view Name) const;
  // Throws KelvoError naming the field when the table has no such field;
  // REQUIRES: Row < RecordCount().
  const std::string& Value(size_t Row, std::string_view Field) const;

  // Replaces all rows. Each row must have one value per field (and each
  // nested row one per nested field), else KelvoError and the rows stay;
  // values longer than their field are cut to its width.
  void Replace(std::vector<TMobRow> Rows);

private:
  std::string FName;
  TMobFields FFields;
  std::string FNestedName;
  TMobFields FNestedFields;
  std::vector<TMobRow> FRows;
};

// The three tables with their contents before the first fetch: the 3 realms
// and 42 zones of the game, and no mobs.
TMobTable MakeRealmsTable();
TMobTable MakeZonesTable();
TMobTable MakeMobsTable();

} // namespace kelvo
