#pragma once
// Storage for the parser's many small records of one kind (a style used on
// an enemy, an enemy, a dropped item), which live until the statistics are
// cleared. They are handed out from large blocks that the kernel may back
// with huge pages: a long log makes tens of thousands of them, and scattered
// over ordinary pages of the heap each fight with an enemy met long ago
// costs a page table walk per record it touches.
//
// A class opts in with
//   static void* operator new(size_t N) { return TRecordPool<T>::Allocate(N); }
//   static void operator delete(void* P, size_t N) { TRecordPool<T>::Free(P, N); }
// Freed records are reused by later ones; the blocks themselves are kept for
// the life of the program, so the memory held is that of the most records
// alive at once. Under AddressSanitizer records come from the ordinary heap,
// so that a use after free is still caught.
#include <cstddef>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define KELVO_RECORDS_ON_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KELVO_RECORDS_ON_HEAP 1
#endif
#endif

namespace kelvo {

namespace record_pool {
// One block of Bytes (a multiple of the huge page size) from the system,
// aligned to it and marked for huge pages where the kernel offers them;
// throws std::bad_alloc when the system has no memory.
void* NewBlock(size_t Bytes);
void Lock();
void Unlock();
} // namespace record_pool

template <typename T> class TRecordPool final {
public:
  static void* Allocate(size_t N) {
#if defined(KELVO_RECORDS_ON_HEAP)
    return ::operator new(N);
#else
    if (N != sizeof(T)) // a derived class, which the pool does not size for
      return ::operator new(N);
    record_pool::Lock();
    void* P;
    if (FFree) {
      P = FFree;
      FFree = FFree->Next;
    } else {
      if (FLeft == 0) {
        try {
          FNext = static_cast<char*>(record_pool::NewBlock(BlockBytes));
        } catch (...) {
          record_pool::Unlock();
          throw;
        }
        FLeft = BlockBytes / SlotBytes;
      }
      P = FNext;
      FNext += SlotBytes;
      --FLeft;
    }
    record_pool::Unlock();
    return P;
#endif
  }

  static void Free(void* P, size_t N) {
#if defined(KELVO_RECORDS_ON_HEAP)
    static_cast<void>(N);
    ::operator delete(P);
#else
    if (!P)
      return;
    if (N != sizeof(T)) {
      ::operator delete(P);
      return;
    }
    record_pool::Lock();
    auto* Slot = static_cast<TSlot*>(P);
    Slot->Next = FFree;
    FFree = Slot;
    record_pool::Unlock();
#endif
  }

private:
  struct TSlot {
    TSlot* Next;
  };
  static constexpr size_t Align = alignof(T) > alignof(TSlot) ? alignof(T) : alignof(TSlot);
  static constexpr size_t SlotBytes =
      ((sizeof(T) > sizeof(TSlot) ? sizeof(T) : sizeof(TSlot)) + Align - 1) / Align * Align;
  static constexpr size_t BlockBytes = size_t(2) << 20;
  static_assert(Align <= 4096, "blocks are only page aligned for sure");

  static inline TSlot* FFree = nullptr;
  static inline char* FNext = nullptr;
  static inline size_t FLeft = 0;
};

} // namespace kelvo
