#include "guide/large_memory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <new>

namespace hytra {

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;

std::size_t Rounded(std::size_t bytes, std::size_t unit) { return (bytes + unit - 1) / unit * unit; }

// A block of `rounded` bytes (a multiple of kHugePage) of its own, mapped
// from the system and starting on a huge page. It is mapped a huge page
// larger, and the part before the first huge page boundary and the part
// after the block are given back.
void* MapHugePages(std::size_t rounded) {
  const std::size_t mapped = rounded + kHugePage;
  void* p = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) throw std::bad_alloc();
  const auto begin = reinterpret_cast<std::uintptr_t>(p);
  const std::uintptr_t aligned = Rounded(begin, kHugePage);
  if (aligned > begin) ::munmap(p, aligned - begin);
  const std::uintptr_t end = begin + mapped;
  if (end > aligned + rounded) {
    ::munmap(reinterpret_cast<void*>(aligned + rounded), end - aligned - rounded);
  }
  void* block = reinterpret_cast<void*>(aligned);
  ::madvise(block, rounded, MADV_HUGEPAGE);  // a hint; without it, plain pages
  return block;
}

std::size_t PageSize() {
  const long page = ::sysconf(_SC_PAGESIZE);
  return page > 0 ? static_cast<std::size_t>(page) : 4096;
}

}  // namespace

void* AllocateLarge(std::size_t bytes) {
  if (bytes < kHugePage) {
    void* small = std::malloc(bytes == 0 ? 1 : bytes);
    if (small == nullptr) throw std::bad_alloc();
    return small;
  }
  return MapHugePages(Rounded(bytes, kHugePage));
}

void* AllocateLargeZeroed(std::size_t bytes) {
  if (bytes < kHugePage) {
    void* small = std::calloc(bytes == 0 ? 1 : bytes, 1);
    if (small == nullptr) throw std::bad_alloc();
    return small;
  }
  // Fresh pages from the system read as zeros.
  return MapHugePages(Rounded(bytes, kHugePage));
}

void AdviseHugePages(void* p, std::size_t bytes) {
  // Only the whole huge pages inside the block.
  const auto begin = reinterpret_cast<std::uintptr_t>(p);
  const std::uintptr_t from = Rounded(begin, kHugePage);
  const std::uintptr_t to = (begin + bytes) / kHugePage * kHugePage;
  if (to > from) ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
}

void FreeLarge(void* p, std::size_t bytes) {
  if (bytes < kHugePage) {
    std::free(p);
  } else {
    ::munmap(p, Rounded(bytes, kHugePage));
  }
}

std::size_t PageBuffer::Bytes(std::size_t size) { return Rounded(size == 0 ? 1 : size, PageSize()); }

PageBuffer::PageBuffer(std::size_t bytes) {
  // Mapped on its own: pages from the system start on a page.
  void* p = ::mmap(nullptr, Bytes(bytes), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS,
                   -1, 0);
  if (p == MAP_FAILED) throw std::bad_alloc();
  data_ = static_cast<char*>(p);
  size_ = bytes;
}

PageBuffer::~PageBuffer() {
  if (data_ != nullptr) ::munmap(data_, Bytes(size_));
}

FrontRelease::FrontRelease(const void* block)
    : begin_(reinterpret_cast<std::uintptr_t>(block)), done_(Rounded(begin_, PageSize())) {}

void FrontRelease::Upto(std::size_t bytes) {
  // Whole pages only, of the block's own. A huge page is split by it, which
  // the block's last reading does not feel.
  const std::size_t page = PageSize();
  const std::uintptr_t to = (begin_ + bytes) / page * page;
  if (to <= done_) return;
  ::madvise(reinterpret_cast<void*>(done_), to - done_, MADV_DONTNEED);
  done_ = to;
}

}  // namespace hytra
