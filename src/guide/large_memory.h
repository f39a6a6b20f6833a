// Memory for the large arrays that registration builds.
#pragma once

#include <cstddef>
#include <vector>

namespace hytra {

// Storage for large arrays. Blocks of 2 MB and more are asked to be backed
// by huge pages, which keeps the page-table walks of random lookups into
// hundreds of megabytes from dominating.
void* AllocateLarge(std::size_t bytes);
void FreeLarge(void* p, std::size_t bytes);
// Asks for huge pages behind a block allocated elsewhere; a hint only.
void AdviseHugePages(void* p, std::size_t bytes);

template <typename T>
struct LargeAllocator {
  using value_type = T;
  LargeAllocator() = default;
  template <typename U>
  LargeAllocator(const LargeAllocator<U>&) {}  // NOLINT: allocators convert
  T* allocate(std::size_t n) { return static_cast<T*>(AllocateLarge(n * sizeof(T))); }
  void deallocate(T* p, std::size_t n) { FreeLarge(p, n * sizeof(T)); }
  template <typename U>
  bool operator==(const LargeAllocator<U>&) const {
    return true;
  }
};

template <typename T>
using LargeVector = std::vector<T, LargeAllocator<T>>;

}  // namespace hytra
