#pragma once
// A map from 64-bit hashes to record indexes in one flat array (open
// addressing, linear probing), for the lists a long log looks names up in on
// most lines: a lookup costs one slot's cache line instead of a bucket, a
// node and its key, as a node-based map does. The hash is all it keeps, so a
// caller checks the record it is given and copes with two keys of one hash
// (see Find). Records are only added, or all removed at once.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kelvo {

class THashIndex final {
public:
  // The index stored for Hash, or -1. The first index stored for a hash
  // stays: a second key of the same hash is not stored, so a caller whose
  // check of the record fails must search without the index.
  int32_t Find(uint64_t Hash) const {
    if (FSlots.empty())
      return -1;
    for (size_t I = Hash & FMask;; I = (I + 1) & FMask) {
      const TSlot& S = FSlots[I];
      if (S.Index < 0)
        return -1;
      if (S.Hash == Hash)
        return S.Index;
    }
  }
  // Stores Index for Hash unless the hash has an index already.
  void Add(uint64_t Hash, int32_t Index) {
    if ((FCount + 1) * 2 > FSlots.size())
      Grow();
    for (size_t I = Hash & FMask;; I = (I + 1) & FMask) {
      TSlot& S = FSlots[I];
      if (S.Index < 0) {
        S = {Hash, Index};
        ++FCount;
        return;
      }
      if (S.Hash == Hash)
        return;
    }
  }
  void Clear() {
    FSlots.clear();
    FMask = 0;
    FCount = 0;
  }

private:
  struct TSlot {
    uint64_t Hash = 0;
    int32_t Index = -1;
  };
  void Grow() {
    std::vector<TSlot> Old;
    Old.swap(FSlots);
    FSlots.resize(Old.empty() ? 64 : Old.size() * 2);
    FMask = FSlots.size() - 1;
    FCount = 0;
    for (const TSlot& S : Old)
      if (S.Index >= 0)
        Add(S.Hash, S.Index);
  }

  std::vector<TSlot> FSlots; // a power of two in size, at most half full
  size_t FMask = 0;
  size_t FCount = 0;
};

} // namespace kelvo
