#include "guide/large_memory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <new>

namespace hytra {

namespace {
constexpr std::size_t kHugePage = std::size_t{2} << 20;
}  // namespace

void* AllocateLarge(std::size_t bytes) {
  if (bytes < kHugePage) {
    void* small = std::malloc(bytes == 0 ? 1 : bytes);
    if (small == nullptr) throw std::bad_alloc();
    return small;
  }
  const std::size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
  void* p = std::aligned_alloc(kHugePage, rounded);
  if (p == nullptr) throw std::bad_alloc();
  ::madvise(p, rounded, MADV_HUGEPAGE);  // a hint; without it, plain pages
  return p;
}

void* AllocateLargeZeroed(std::size_t bytes) {
  // calloc takes a large block fresh from the system and knows it is zero
  // already; it cannot align the block, so only its whole huge pages are
  // advised.
  void* p = std::calloc(bytes == 0 ? 1 : bytes, 1);
  if (p == nullptr) throw std::bad_alloc();
  if (bytes >= kHugePage) AdviseHugePages(p, bytes);
  return p;
}

void AdviseHugePages(void* p, std::size_t bytes) {
  // Only the whole huge pages inside the block.
  const auto begin = reinterpret_cast<std::uintptr_t>(p);
  const std::uintptr_t from = (begin + kHugePage - 1) / kHugePage * kHugePage;
  const std::uintptr_t to = (begin + bytes) / kHugePage * kHugePage;
  if (to > from) ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
}

void FreeLarge(void* p) { std::free(p); }

PageBuffer::PageBuffer(std::size_t bytes) {
  const long page = ::sysconf(_SC_PAGESIZE);
  const auto align = static_cast<std::size_t>(page > 0 ? page : 4096);
  const std::size_t rounded = (bytes + align - 1) / align * align;
  data_ = static_cast<char*>(std::aligned_alloc(align, rounded == 0 ? align : rounded));
  if (data_ == nullptr) throw std::bad_alloc();
  size_ = bytes;
}

FrontRelease::FrontRelease(const void* block)
    : begin_(reinterpret_cast<std::uintptr_t>(block)),
      done_((begin_ + kHugePage - 1) / kHugePage * kHugePage) {}

void FrontRelease::Upto(std::size_t bytes) {
  // Whole huge pages only: a piece of one would split it, and a block
  // smaller than one holds none.
  const std::uintptr_t to = (begin_ + bytes) / kHugePage * kHugePage;
  if (to <= done_) return;
  ::madvise(reinterpret_cast<void*>(done_), to - done_, MADV_DONTNEED);
  done_ = to;
}

}  // namespace hytra
