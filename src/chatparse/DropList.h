#pragma once
// Items the log mentions (dropped, picked up, sold), one record per distinct
// pair of name and source, with sell values kept between runs in Items.ini.
#include "common/HashIndex.h"
#include "common/IniFile.h"
#include "common/RecordPool.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kelvo {

class TDropItemList;

// Every word of the name begins with a capital A-Z ("Rusty Sword" yes,
// "Sword of the Bear" no); names of zero or one character always do.
bool IsMagicName(std::string_view Name);

class TDropItem final {
public:
  static void* operator new(size_t N) { return TRecordPool<TDropItem>::Allocate(N); }
  static void operator delete(void* P, size_t N) { TRecordPool<TDropItem>::Free(P, N); }

  bool IsMagic = false;
  int32_t Value = 0; // sell value in copper; 0 = not known
  std::string Name;
  std::string Source; // enemy name; "*" picked up; "" first seen in a sale
  TDropItemList* Owner = nullptr;
  int FirstOfName = -1; // index of the list's first item of this name (any case)

  // Sets Name and IsMagic, then LoadValue.
  void SetName(std::string_view NewName);
  // Value from [SellValue] of the item value file; unchanged when the key is
  // absent or not a number.
  void LoadValue();
  // Writes Value under [SellValue]. Names the INI format cannot hold as keys
  // are kept in memory only, and so is every value while the file cannot be
  // used or written (the list's OnWarning is told why, once).
  void SaveValue();
  // Stores and saves V when it differs from Value.
  void SetValue(int32_t V);
};

// Insertion order; lookups return the first match. A folded-name index keeps
// them from scanning the whole list on every line.
class TDropItemList final {
public:
  TDropItem* Last = nullptr;
  // The item value file. It is read again when it has changed on disk (a
  // change by another program is seen within a second), and writes go
  // through at once.
  std::string ItemsFileName = "Items.ini";
  // Told once per reason why the item value file cannot be read or written
  // (saved as UTF-16, unreadable, a folder, a FIFO, read-only...); values are
  // then kept in memory for this run and the file is left as it is. May be
  // empty.
  std::function<void(const std::string& Text)> OnWarning;

  TDropItemList() = default;
  TDropItemList(const TDropItemList&) = delete;
  TDropItemList& operator=(const TDropItemList&) = delete;

  TDropItem* AddDrop(std::string_view Name, std::string_view Source);
  // First item with Name (any case) whose Source equals Source (any case),
  // or any source when Source is exactly "*"; -1 when none.
  int IndexOfDrop(std::string_view Name, std::string_view Source) const;
  // Indexes of every item named Name (any case), in list order.
  const std::vector<int>& IndexesOfName(std::string_view Name) const;
  TDropItem* Items(int Index) const { return FItems.at(static_cast<size_t>(Index)).get(); }
  int Count() const { return static_cast<int>(FItems.size()); }
  void Clear();

private:
  friend class TDropItem;
  static uint64_t PairHash(std::string_view Name, std::string_view Source);
  // The first item whose name and source both match (any case), by a scan.
  int ScanForPair(std::string_view Name, std::string_view Source) const;
  // The item value file as it stands, or null (after telling why) when it is
  // there but cannot be used.
  const TIniFile* UsableValues();
  void Warn(const std::string& Text);

  std::vector<std::unique_ptr<TDropItem>> FItems;
  std::unordered_map<std::string, std::vector<int>> FIndex; // folded name -> indexes
  // Folded name and source -> first index: one item name is dropped by many
  // enemies, and scanning all of them on every drop would grow with the log.
  // The pair's folded hash -> its item (each pair has one). A lookup checks
  // the item it finds; two pairs of one hash, which will not happen in
  // practice, still find their item by a scan.
  THashIndex FPairIndex;
  TIniFileCache FValues;
  std::set<std::string> FWarned;
  mutable std::string FKey; // lookup buffer, reused so a lookup does not allocate
};

} // namespace kelvo
