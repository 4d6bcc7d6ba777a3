/*
 * Keeps rows of text values under a fixed list of fields, and builds the three tables of the mob
 * store. A value belongs to the field at the same position, so a row's shape must match the list
 * exactly. Replace enforces this before it stores rows, and both Value and the XML writer index
 * rows relying on it. The realms and zones tables start with built-in rows that a fetch later
 * replaces.
 */
#include "zones/MobTables.h"

#include "common/KelvoError.h"

#include <utility>

namespace kelvo {

namespace {

// Too many values are refused as well as too few. CutToWidths indexes by field without a check of
// its own, so this has to run first.
void CheckShape(const TMobRow& Row, const TMobFields& Fields, const std::string& Table) {
  if (Row.Values.size() != Fields.size())
    throw KelvoError("A row of table " + Table + " has " + std::to_string(Row.Values.size()) +
                     " values for " + std::to_string(Fields.size()) + " fields");
}

// Widths count bytes. In the mobs table, whose name field is 20 wide, a name of 25 bytes loses its
// last 5 without an error.
void CutToWidths(TMobRow& Row, const TMobFields& Fields) {
  for (size_t I = 0; I < Fields.size(); ++I)
    if (Row.Values[I].size() > Fields[I].Width)
      Row.Values[I].resize(Fields[I].Width);
}

TMobRow Row3(std::string A, std::string B, std::string C) {
  return TMobRow{{std::move(A), std::move(B), std::move(C)}, {}};
}

} // namespace

TMobTable::TMobTable(std::string Name, TMobFields Fields, std::string NestedName,
                     TMobFields NestedFields)
    : FName(std::move(Name)), FFields(std::move(Fields)), FNestedName(std::move(NestedName)),
      FNestedFields(std::move(NestedFields)) {}

// The comparison is exact, letter case included; -1 means there is no such field.
int TMobTable::FieldIndex(std::string_view Name) const {
  for (size_t I = 0; I < FFields.size(); ++I)
    if (FFields[I].Name == Name)
      return static_cast<int>(I);
  return -1;
}

// An unknown field throws KelvoError, while a row past the end throws std::out_of_range from at().
// The reference points into the table and must not be used after the next Replace.
const std::string& TMobTable::Value(size_t Row, std::string_view Field) const {
  const int I = FieldIndex(Field);
  if (I < 0)
    throw KelvoError("Table " + FName + " has no field " + std::string(Field));
  return FRows.at(Row).Values[static_cast<size_t>(I)];
}

void TMobTable::Replace(std::vector<TMobRow> Rows) {
  // Checked whole before anything changes, so a bad row keeps the old rows.
  for (const TMobRow& R : Rows) {
    CheckShape(R, FFields, FName);
    // Nested rows have their own field list; an error about one names the table as, for example,
    // mobs.mobseen.
    for (const TMobRow& N : R.Nested)
      CheckShape(N, FNestedFields, FName + "." + FNestedName);
  }
  for (TMobRow& R : Rows) {
    CutToWidths(R, FFields);
    for (TMobRow& N : R.Nested)
      CutToWidths(N, FNestedFields);
  }
  // The old rows are dropped as a whole; nothing is merged with them.
  FRows = std::move(Rows);
}

TMobTable MakeRealmsTable() {
  // The width of name just fits the 8 letters of Hibernia. The surveyed_zones values 13, 19 and 10
  // equal the number of zones MakeZonesTable lists for each realm, so a zone added or removed
  // there changes the count needed here.
  TMobTable T("realms", {{"id", 1}, {"name", 8}, {"surveyed_zones", 2}});
  T.Replace({Row3("1", "Albion", "13"), Row3("2", "Midgard", "19"), Row3("3", "Hibernia", "10")});
  return T;
}

TMobTable MakeZonesTable() {
  // One array per realm; the realm's id is added when the rows are built below.
  static const struct {
    const char* Id;
    const char* Name;
  } Albion[] = {{"0", "Camelot Hills"},
                {"1", "Salisbury Plains"},
                {"2", "Black Mountains South"},
                {"3", "Black Mountains North"},
                {"8", "Campacorentin Forest"},
                {"9", "Avalon Marsh"},
                {"11", "Forest Sauvage"},
                {"12", "Snowdonia"},
                {"14", "Pennine Mountains"},
                {"15", "Hadrian's Wall"},
                {"19", "Stonehenge Barrows"},
                {"21", "Tomb of Mithra"},
                {"26", "Camelot"}},
    Midgard[] = {{"100", "Vale of Mularn"}, {"101", "East Svealand"},
                 {"102", "West Svealand"},  {"103", "Gotar"},
                 {"104", "Muspelheim"},     {"105", "Myrkwood Forest"},
                 {"106", "Skona Ravine"},   {"107", "Vanern Swamp"},
                 {"108", "Raumarik"},       {"111", "Uppland"},
                 {"112", "Yggdra Forest"},  {"113", "Jamtland Mountains"},
                 {"115", "Odin's Gate"},    {"116", "Malmohus"},
                 {"120", "Jordheim"},       {"125", "Spindelhalla (Arachtite Caves)"},
                 {"126", "Vendo Caves"},    {"127", "Varulvhamn (Werewolf Lair)"},
                 {"129", "Nisse's Lair"}},
    Hibernia[] = {{"200", "Lough Derg"},      {"201", "Silvermine Mountains"},
                  {"202", "Shannon Estuary"}, {"206", "Valley of Bri Leith"},
                  {"207", "Connacht"},        {"209", "Tir na Nog"},
                  {"212", "Briefine"},        {"214", "Emain Macha"},
                  {"221", "Undead Halls"},    {"222", "Spraggon Lair"}};
  std::vector<TMobRow> Rows;
  // The third value is the realm's id as in MakeRealmsTable: 1 Albion, 2 Midgard, 3 Hibernia.
  for (const auto& Z : Albion)
    Rows.push_back(Row3(Z.Id, Z.Name, "1"));
  for (const auto& Z : Midgard)
    Rows.push_back(Row3(Z.Id, Z.Name, "2"));
  for (const auto& Z : Hibernia)
    Rows.push_back(Row3(Z.Id, Z.Name, "3"));
  // "Spindelhalla (Arachtite Caves)" is exactly 30 characters; a longer name would be cut unless
  // this width grows.
  TMobTable T("zones", {{"id", 3}, {"name", 30}, {"realm_id", 1}});
  T.Replace(std::move(Rows));
  return T;
}

// Starts without rows, as mobs come only from a search. A mob's sightings are its nested mobseen
// rows. Numbers are held as text and cut like it: a mob_id of 12345 would be stored as 1234.
TMobTable MakeMobsTable() {
  return TMobTable("mobs", {{"mob_id", 4}, {"name", 20}, {"typetag", 32}}, "mobseen",
                   {{"x", 5}, {"y", 5}, {"level", 2}, {"zone", 3}});
}

} // namespace kelvo
