#pragma once
// Combat statistics per enemy name: how the enemy's attacks on the player
// ended and how fast they came, and the player's own attacks on it by style.
#include "common/DateTime.h"
#include "common/HashIndex.h"
#include "common/RecordPool.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kelvo {

class TAttackStats;
class TAttackStatsList;
class TOutgoingDmgList;

struct TBodyHits {
  int32_t Count = 0;
  int32_t Damage = 0;
};

enum TBodyLocation { blHead = 0, blTorso = 1, blHand = 2, blArm = 3, blLeg = 4, blFoot = 5 };

// One combat style (the empty name: attacks without a style) used on one enemy.
class TOutgoingDamage final {
public:
  static void* operator new(size_t N) { return TRecordPool<TOutgoingDamage>::Allocate(N); }
  static void operator delete(void* P, size_t N) { TRecordPool<TOutgoingDamage>::Free(P, N); }

  int32_t MinDamage = 0;
  int32_t TotalDamage = 0;
  int32_t Attempts = 0;
  int32_t MaxDamage = 0;
  int32_t Hits = 0;
  std::string Name;
  TOutgoingDmgList* Owner = nullptr;
  uint8_t LastKind = 0; // 1 = ranged, 3 = melee
  bool NewMin = false;
  bool NewMax = false;
  int32_t PrevMin = 0;
  int32_t LastDamage = 0;

  int32_t AvgDamage() const;
  double HitPercent() const;
  // Average damage over the enemy list's outgoing interval, per second.
  double DamagePerSecond() const;
};

// The styles used on one enemy, kept sorted by name (case folded). Owns its
// records; Current and Previous point into it.
class TOutgoingDmgList final {
public:
  TOutgoingDamage* Previous = nullptr;
  TOutgoingDamage* Current = nullptr;
  TAttackStats* Owner = nullptr;

  TOutgoingDmgList() = default;
  TOutgoingDmgList(const TOutgoingDmgList&) = delete;
  TOutgoingDmgList& operator=(const TOutgoingDmgList&) = delete;

  TOutgoingDamage* SelectStyle(std::string_view Name);
  // SelectStyle(""): back to plain attacks, which every recorded attack does.
  void EndStyle();
  int IndexOfStyle(std::string_view Name) const;
  void SortByName();
  TOutgoingDamage* Items(int Index) const { return FItems.at(static_cast<size_t>(Index)).get(); }
  int Count() const { return static_cast<int>(FItems.size()); }
  // Counts one attack for Current (plain attacks when none), then ends the style.
  void RecordDamage(int32_t Damage, uint8_t Kind);
  void Clear();

private:
  // A style name's length and first sixteen bytes with its record, kept
  // beside FItems in the same order: a lookup scans these contiguous bytes
  // instead of visiting every record, which is a cache miss each once the
  // fight moved on to other enemies, and most names fit in the key whole.
  static constexpr size_t KeyBytes = 16;
  struct TNameKey {
    uint64_t Head[2];
    size_t Length;
    TOutgoingDamage* Item;
  };
  static TNameKey KeyOf(std::string_view Name, TOutgoingDamage* Item);

  std::vector<std::unique_ptr<TOutgoingDamage>> FItems;
  std::vector<TNameKey> FKeys;
  TOutgoingDamage* FPlain = nullptr; // the entry named "", once it exists
};

class TAttackStats final {
public:
  static void* operator new(size_t N) { return TRecordPool<TAttackStats>::Allocate(N); }
  static void operator delete(void* P, size_t N) { TRecordPool<TAttackStats>::Free(P, N); }

  int32_t Evades = 0;
  int32_t Blocks = 0;
  int32_t Parries = 0;
  TBodyHits HitsFoot, HitsLeg, HitsHand, HitsHead, HitsTorso, HitsArm;
  int32_t Misses = 0;
  TOutgoingDmgList Styles;
  std::string Name;
  int32_t InIntervalCount = 0;
  int32_t InIntervalAvg = 0;
  TDateTime LastInAttackTime = 0;
  uint32_t LastInAttackTick = 0;
  int32_t Kills = 0;
  int32_t LastExperience = 0;
  TAttackStatsList* Owner = nullptr;

  TAttackStats() { Styles.Owner = this; }
  TAttackStats(const TAttackStats&) = delete;
  TAttackStats& operator=(const TAttackStats&) = delete;

  int32_t TotalHits() const;
  int32_t TotalDamage() const;
  int32_t TotalAttacks() const;
  double HitPercent() const;
  double MissPercent() const;
  double BlockPercent() const;
  double ParryPercent() const;
  double EvadePercent() const;
  double LocationPercent(int Location) const;
  int32_t LocationAvgDamage(int Location) const;
  // The tally of a location 0-5 (TBodyLocation); null outside that range.
  const TBodyHits* Location(int Location) const;
  void AddInInterval(int32_t Seconds);
};

// One record per enemy name (unique without regard to case), in the order
// first seen, with the current enemy. A folded-name index keeps lookups
// constant-time however many enemies a log names.
class TAttackStatsList final {
public:
  TAttackStats* Current = nullptr;
  int32_t OutIntervalCount = 0;
  int32_t OutIntervalAvg = 0;

  TAttackStatsList() = default;
  TAttackStatsList(const TAttackStatsList&) = delete;
  TAttackStatsList& operator=(const TAttackStatsList&) = delete;

  TAttackStats* SelectEnemy(std::string_view Name);
  TAttackStats* FindEnemy(std::string_view Name) const;
  TAttackStats* Items(int Index) const { return FItems.at(static_cast<size_t>(Index)).get(); }
  int Count() const { return static_cast<int>(FItems.size()); }
  void AddOutInterval(int32_t Seconds);
  void Clear();

private:
  std::vector<std::unique_ptr<TAttackStats>> FItems;
  // Folded hash of the name -> the first record of that name. A lookup
  // checks the record it finds; two names of one hash, which will not happen
  // in practice, still find theirs by a scan.
  THashIndex FIndex;
};

} // namespace kelvo
