#include "common/RecordPool.h"

#include <cstdint>
#include <mutex>
#include <type_traits>
#include <sys/mman.h>

namespace kelvo::record_pool {

namespace {
// Records may be freed by destructors of static objects that run after this
// file's: the lock must still work then, so it must have nothing to destroy.
static_assert(std::is_trivially_destructible_v<std::mutex>);
std::mutex Guard;
} // namespace

void* NewBlock(size_t Bytes) {
  // Twice the size, so that an aligned block fits whatever address the
  // system picks; the unused ends go back at once.
  const size_t Mapped = Bytes * 2;
  void* M = mmap(nullptr, Mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (M == MAP_FAILED)
    throw std::bad_alloc();
  const auto Start = reinterpret_cast<uintptr_t>(M);
  const uintptr_t Aligned = (Start + Bytes - 1) & ~(static_cast<uintptr_t>(Bytes) - 1);
  if (Aligned > Start)
    munmap(M, Aligned - Start);
  if (const uintptr_t End = Start + Mapped, BlockEnd = Aligned + Bytes; End > BlockEnd)
    munmap(reinterpret_cast<void*>(BlockEnd), End - BlockEnd);
  // Only advice: without huge pages the block works the same.
  madvise(reinterpret_cast<void*>(Aligned), Bytes, MADV_HUGEPAGE);
  return reinterpret_cast<void*>(Aligned);
}

void Lock() {
  Guard.lock();
}

void Unlock() {
  Guard.unlock();
}

} // namespace kelvo::record_pool
