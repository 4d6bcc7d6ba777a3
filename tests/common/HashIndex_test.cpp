#include "common/HashIndex.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <unordered_map>

namespace kelvo {
namespace {

TEST(HashIndex, FindsWhatWasAddedAcrossGrowthAndCollisions) {
  THashIndex Index;
  EXPECT_EQ(Index.Find(42), -1);
  // Hashes that share their low bits probe past each other; the first index
  // stored for a hash stays.
  std::unordered_map<uint64_t, int32_t> Want;
  for (int32_t I = 0; I < 5000; ++I) {
    const uint64_t Hash = (static_cast<uint64_t>(I % 1700) << 20) | 7;
    Index.Add(Hash, I);
    Want.emplace(Hash, I);
  }
  for (const auto& [Hash, I] : Want)
    ASSERT_EQ(Index.Find(Hash), I) << Hash;
  EXPECT_EQ(Index.Find(8), -1);
  EXPECT_EQ(Index.Find((uint64_t{1800} << 20) | 7), -1);
  Index.Clear();
  EXPECT_EQ(Index.Find(7), -1);
  Index.Add(7, 3);
  EXPECT_EQ(Index.Find(7), 3);
}

} // namespace
} // namespace kelvo
