/*
 * Puts a record pool behind class-level operator new and delete, so that plain make_unique and
 * unique_ptr calls go through it. One test fills the pool, checks addresses and contents, then
 * frees most records and allocates again; the other mixes two record sizes that share the same
 * operators.
 */
#include "common/RecordPool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace kelvo {
namespace {

struct TPooled {
  // TBigger inherits this operator, so N can be larger than sizeof(TPooled).
  static void* operator new(size_t N) { return TRecordPool<TPooled>::Allocate(N); }
  static void operator delete(void* P, size_t N) { TRecordPool<TPooled>::Free(P, N); }
  virtual ~TPooled() = default;
  alignas(16) int64_t Value = 0;
  std::string Name;
};

struct TBigger : TPooled {
  char More[300] = {};
};

TEST(RecordPool, RecordsAreDistinctAlignedAndKeepTheirContentsAcrossBlocks) {
  // More than one block's worth, so that a second block is taken.
  constexpr int Count = (2 << 20) / sizeof(TPooled) + 1000;
  std::vector<std::unique_ptr<TPooled>> Records;
  std::set<uintptr_t> Addresses;
  for (int I = 0; I < Count; ++I) {
    Records.push_back(std::make_unique<TPooled>());
    Records.back()->Value = I;
    Records.back()->Name = "record " + std::to_string(I);
    const auto A = reinterpret_cast<uintptr_t>(Records.back().get());
    EXPECT_EQ(A % alignof(TPooled), 0u);
    Addresses.insert(A);
  }
  // Every record is still alive here, so an address handed out twice would leave the set short.
  EXPECT_EQ(Addresses.size(), static_cast<size_t>(Count));
  for (int I = 0; I < Count; ++I) {
    ASSERT_EQ(Records[static_cast<size_t>(I)]->Value, I);
    ASSERT_EQ(Records[static_cast<size_t>(I)]->Name, "record " + std::to_string(I));
  }
  // Freed records make room for new ones, which start out fresh.
  Records.resize(10);
  for (int I = 0; I < 100; ++I) {
    Records.push_back(std::make_unique<TPooled>());
    EXPECT_EQ(Records.back()->Value, 0);
    EXPECT_TRUE(Records.back()->Name.empty());
  }
  // Record 9 is the last one the resize kept; the hundred allocations after it must not have
  // overwritten it.
  EXPECT_EQ(Records[9]->Value, 9);
}

TEST(RecordPool, ADerivedRecordOfAnotherSizeStillGetsRoomForAllOfIt) {
  std::unique_ptr<TPooled> Big = std::make_unique<TBigger>();
  auto* B = static_cast<TBigger*>(Big.get());
  for (char& C : B->More)
    C = 'x';
  std::unique_ptr<TPooled> Small = std::make_unique<TPooled>();
  Small->Value = 5;
  // The last byte of More would show Small overlapping the end of Big.
  EXPECT_EQ(B->More[299], 'x');
  Big.reset(); // freed by its own size, through the virtual destructor
  EXPECT_EQ(Small->Value, 5);
}

} // namespace
} // namespace kelvo
