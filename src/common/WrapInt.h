#pragma once
// 32-bit counters that wrap on overflow, as the statistics are defined to,
// computed in unsigned arithmetic so that wrapping is well defined.
#include <cstdint>

namespace kelvo {

inline int32_t WrapAdd(int32_t A, int32_t B) {
  return static_cast<int32_t>(static_cast<uint32_t>(A) + static_cast<uint32_t>(B));
}
inline int32_t WrapMul(int32_t A, int32_t B) {
  return static_cast<int32_t>(static_cast<uint32_t>(A) * static_cast<uint32_t>(B));
}

} // namespace kelvo
