/*
 * Tallies attacks in wrapping 32-bit counters and works out averages and percentages from them on
 * demand. Selecting an enemy or a style creates its record at first sight and makes it current;
 * RecordDamage then charges one attack to the current style and falls back to the unnamed one.
 * Records live behind owning pointers, so the raw Current and Previous pointers stay valid while
 * the lists grow, until Clear. A style reaches the outgoing interval, which all enemies share,
 * through its chain of owners.
 */
#include "chatparse/AttackStats.h"

#include "common/Text.h"
#include "common/WrapInt.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace kelvo {

namespace {
inline int32_t TruncDiv(int32_t A, int32_t B) {
  if (B == 0)
    return 0;
  // The lowest 32-bit integer divided by -1 does not fit and would be undefined behaviour, so this
  // case negates by wrapping multiplication.
  if (B == -1)
    return WrapMul(A, -1);
  return A / B;
}
// Avg = (Avg * Count + Seconds * 1000) div (Count + 1); Count + 1.
void FoldInterval(int32_t& Avg, int32_t& Count, int32_t Seconds) {
  // The average is in milliseconds: 2000 over 1 interval and a new one of 4 seconds give 2000 +
  // 4000 = 6000, divided by 2 is 3000.
  const int32_t Sum = WrapAdd(WrapMul(Avg, Count), WrapMul(Seconds, 1000));
  Avg = TruncDiv(Sum, WrapAdd(Count, 1));
  Count = WrapAdd(Count, 1);
}
inline double Percent(int32_t Part, int32_t Whole) {
  if (Whole <= 0)
    return 0;
  // Converted before the division to keep the fraction: 1 of 3 gives 33.33, not 33.
  return static_cast<double>(WrapMul(Part, 100)) / Whole;
}
} // namespace

// ---- TOutgoingDamage ----

int32_t TOutgoingDamage::AvgDamage() const {
  return Hits <= 0 ? 0 : TruncDiv(TotalDamage, Hits);
}

double TOutgoingDamage::HitPercent() const {
  return Percent(Hits, Attempts);
}

double TOutgoingDamage::DamagePerSecond() const {
  if (!Owner || !Owner->Owner || !Owner->Owner->Owner)
    return 0;
  const int32_t Interval = Owner->Owner->Owner->OutIntervalAvg;
  if (Interval == 0)
    return 0;
  // The interval is turned into seconds: an average hit of 150 every 3000 ms gives 50.
  return AvgDamage() / (Interval / 1000.0);
}

// ---- TOutgoingDmgList ----

TOutgoingDamage* TOutgoingDmgList::SelectStyle(std::string_view Name) {
  TOutgoingDamage* Style;
  const int I = IndexOfStyle(Name);
  // This lookup compares exact bytes while the sort order ignores case, so two spellings that
  // differ in case get separate records side by side.
  if (I < 0) {
    auto New = std::make_unique<TOutgoingDamage>();
    New->Owner = this;
    New->Name = std::string(Name);
    Style = New.get();
    // The list is always sorted, so the new name goes where a stable sort
    // would put it, after the names that sort equal to it, without sorting.
    const auto At = std::upper_bound(
        FItems.begin(), FItems.end(), Name,
        [](std::string_view N, const auto& Item) { return CompareText(N, Item->Name) < 0; });
    // The key goes in first, because inserting into FItems may invalidate At, from which the
    // shared position is computed.
    FKeys.insert(FKeys.begin() + (At - FItems.begin()), KeyOf(Name, Style));
    FItems.insert(At, std::move(New));
  } else {
    Style = FKeys[static_cast<size_t>(I)].Item;
    // The attack line that follows counts on it: fetch it meanwhile.
    __builtin_prefetch(Style);
  }
  Previous = Current;
  Current = Style;
  return Style;
}

// Runs after every recorded attack, so the plain record is looked up or created once and then
// reused; later calls only shift Current to Previous.
void TOutgoingDmgList::EndStyle() {
  if (!FPlain) {
    FPlain = SelectStyle("");
    return;
  }
  Previous = Current;
  Current = FPlain;
}

TOutgoingDmgList::TNameKey TOutgoingDmgList::KeyOf(std::string_view Name, TOutgoingDamage* Item) {
  // The zeroed head makes the unused bytes of a short name compare equal.
  TNameKey Key{{0, 0}, Name.size(), Item};
  // An empty view may have no data at all, which memcpy must not be given.
  if (!Name.empty())
    std::memcpy(Key.Head, Name.data(), Name.size() < KeyBytes ? Name.size() : KeyBytes);
  return Key;
}

int TOutgoingDmgList::IndexOfStyle(std::string_view Name) const {
  const TNameKey Key = KeyOf(Name, nullptr);
  for (size_t I = 0; I < FKeys.size(); ++I) {
    const TNameKey& K = FKeys[I];
    if (K.Length != Key.Length || K.Head[0] != Key.Head[0] || K.Head[1] != Key.Head[1])
      continue;
    // Up to 16 bytes the key has already decided; for a 20-byte name the last 4 bytes are still to
    // be compared.
    if (Name.size() <= KeyBytes ||
        SameBytes(K.Item->Name.data() + KeyBytes, Name.data() + KeyBytes, Name.size() - KeyBytes))
      return static_cast<int>(I);
  }
  return -1;
}

void TOutgoingDmgList::SortByName() {
  // Stable, so names that compare equal keep the order they were added in.
  std::stable_sort(FItems.begin(), FItems.end(),
                   [](const auto& A, const auto& B) { return CompareText(A->Name, B->Name) < 0; });
  // Keys must stay at the same positions as their records, so all are rebuilt after the sort.
  for (size_t I = 0; I < FItems.size(); ++I)
    FKeys[I] = KeyOf(FItems[I]->Name, FItems[I].get());
}

void TOutgoingDmgList::RecordDamage(int32_t Damage, uint8_t Kind) {
  if (!Current)
    SelectStyle("");
  TOutgoingDamage& S = *Current;
  S.LastKind = Kind;
  S.LastDamage = Damage;
  S.NewMin = false;
  S.NewMax = false;
  // Damage of 0 or less is an attempt without a hit: it lowers HitPercent but leaves the average,
  // minimum and maximum alone.
  if (Damage > 0) {
    if (S.Hits == 0) {
      S.PrevMin = 0;
      S.MinDamage = Damage;
      S.MaxDamage = Damage;
      S.NewMin = true;
      S.NewMax = true;
    } else if (Damage < S.MinDamage) {
      // Saved before it is overwritten: a hit of 30 after a minimum of 50 leaves PrevMin 50 and
      // MinDamage 30.
      S.PrevMin = S.MinDamage;
      S.MinDamage = Damage;
      S.NewMin = true;
    } else if (Damage > S.MaxDamage) {
      S.MaxDamage = Damage;
      S.NewMax = true;
    }
    S.Hits = WrapAdd(S.Hits, 1);
    S.TotalDamage = WrapAdd(S.TotalDamage, Damage);
  }
  S.Attempts = WrapAdd(S.Attempts, 1);
  // Leaves the record just counted in Previous, where its flags and last damage can still be read.
  EndStyle();
}

void TOutgoingDmgList::Clear() {
  Current = nullptr;
  Previous = nullptr;
  // Left set, it would make the next EndStyle select a freed record.
  FPlain = nullptr;
  FItems.clear();
  FKeys.clear();
}

// ---- TAttackStats ----

const TBodyHits* TAttackStats::Location(int Loc) const {
  switch (Loc) {
  case blHead:
    return &HitsHead;
  case blTorso:
    return &HitsTorso;
  case blHand:
    return &HitsHand;
  case blArm:
    return &HitsArm;
  case blLeg:
    return &HitsLeg;
  case blFoot:
    return &HitsFoot;
  default:
    return nullptr;
  }
}

int32_t TAttackStats::TotalHits() const {
  int32_t N = 0;
  for (const TBodyHits* H : {&HitsFoot, &HitsLeg, &HitsHand, &HitsHead, &HitsTorso, &HitsArm})
    N = WrapAdd(N, H->Count);
  return N;
}

int32_t TAttackStats::TotalDamage() const {
  int32_t N = 0;
  for (const TBodyHits* H : {&HitsFoot, &HitsLeg, &HitsHand, &HitsHead, &HitsTorso, &HitsArm})
    N = WrapAdd(N, H->Damage);
  return N;
}

int32_t TAttackStats::TotalAttacks() const {
  return WrapAdd(WrapAdd(WrapAdd(WrapAdd(TotalHits(), Misses), Evades), Blocks), Parries);
}

double TAttackStats::HitPercent() const {
  return Percent(TotalHits(), TotalAttacks());
}

// Misses, blocks, parries and evades each have a wider base than the one before, so the
// percentages need not add up to 100. With 6 hits, 2 misses, 1 block, 1 parry and 2 evades the
// bases are 8, 9, 10 and 12.
double TAttackStats::MissPercent() const {
  return Percent(Misses, WrapAdd(TotalHits(), Misses));
}

double TAttackStats::BlockPercent() const {
  return Percent(Blocks, WrapAdd(WrapAdd(TotalHits(), Blocks), Misses));
}

double TAttackStats::ParryPercent() const {
  return Percent(Parries, WrapAdd(WrapAdd(WrapAdd(TotalHits(), Parries), Blocks), Misses));
}

double TAttackStats::EvadePercent() const {
  return Percent(Evades, TotalAttacks());
}

double TAttackStats::LocationPercent(int Loc) const {
  const TBodyHits* H = Location(Loc);
  // A share of the hits, not of all attacks; an unknown location gives 0.
  return H ? Percent(H->Count, TotalHits()) : 0;
}

int32_t TAttackStats::LocationAvgDamage(int Loc) const {
  const TBodyHits* H = Location(Loc);
  if (!H || H->Count <= 0)
    return 0;
  return TruncDiv(H->Damage, H->Count);
}

void TAttackStats::AddInInterval(int32_t Seconds) {
  FoldInterval(InIntervalAvg, InIntervalCount, Seconds);
}

// ---- TAttackStatsList ----

TAttackStats* TAttackStatsList::SelectEnemy(std::string_view Name) {
  // Names are unique without regard to case, so a current enemy of that name
  // is the one a lookup would find; most combat lines name it again.
  if (Current && SameText(Current->Name, Name))
    return Current;
  TAttackStats* E = FindEnemy(Name);
  if (!E) {
    auto New = std::make_unique<TAttackStats>();
    New->Name = std::string(Name);
    New->Owner = this;
    E = New.get();
    FItems.push_back(std::move(New));
    // Added after the push, so the size less one is the new record's position.
    FIndex.Add(FoldedHash(Name, 0), static_cast<int32_t>(FItems.size()) - 1);
  }
  Current = E;
  return E;
}

TAttackStats* TAttackStatsList::FindEnemy(std::string_view Name) const {
  const int32_t I = FIndex.Find(FoldedHash(Name, 0));
  // Spellings that differ only in case share a hash, so a hash not in the index means the name is
  // absent and no scan is needed.
  if (I < 0)
    return nullptr;
  TAttackStats* E = FItems[static_cast<size_t>(I)].get();
  if (SameText(E->Name, Name))
    return E;
  for (const auto& E : FItems)
    if (SameText(E->Name, Name))
      return E.get();
  return nullptr;
}

void TAttackStatsList::AddOutInterval(int32_t Seconds) {
  FoldInterval(OutIntervalAvg, OutIntervalCount, Seconds);
}

void TAttackStatsList::Clear() {
  Current = nullptr;
  OutIntervalCount = 0;
  OutIntervalAvg = 0;
  // The index holds positions in FItems, so the two must be emptied together.
  FIndex.Clear();
  FItems.clear();
}

} // namespace kelvo
