// Memory for the large arrays that registration builds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

namespace hytra {

// Storage for large arrays. Blocks of 2 MB and more are mapped from the
// system on their own and asked to be backed by huge pages, which keeps the
// page-table walks of random lookups into hundreds of megabytes from
// dominating; freed, they go back to the system at once. (Were they taken
// from the heap, each one freed would raise the size from which the heap
// maps blocks of their own, and later blocks would stay in the heap after
// they are freed.) Both kinds are given back with FreeLarge, with the size
// they were allocated with.
void* AllocateLarge(std::size_t bytes);
// Storage that reads as zeros: fresh memory from the system is not written
// again, so a large table that starts empty costs no pass of its own.
void* AllocateLargeZeroed(std::size_t bytes);
void FreeLarge(void* p, std::size_t bytes);
// Asks for huge pages behind a block allocated elsewhere; a hint only.
void AdviseHugePages(void* p, std::size_t bytes);

// A buffer for reading and writing files that starts on a memory page. The
// kernel copies file data into and out of such a buffer faster than into one
// that starts part-way into a page, as one from the heap does. It is mapped
// from the system on its own, and reads as zeros until written.
class PageBuffer {
 public:
  PageBuffer() = default;
  explicit PageBuffer(std::size_t bytes);
  ~PageBuffer();
  PageBuffer(const PageBuffer&) = delete;
  PageBuffer& operator=(const PageBuffer&) = delete;
  PageBuffer(PageBuffer&& other) noexcept { swap(other); }
  PageBuffer& operator=(PageBuffer&& other) noexcept {
    PageBuffer(std::move(other)).swap(*this);
    return *this;
  }
  void swap(PageBuffer& other) noexcept {
    std::swap(data_, other.data_);
    std::swap(size_, other.size_);
  }
  char* data() { return data_; }
  const char* data() const { return data_; }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }

 private:
  // Whole pages.
  static std::size_t Bytes(std::size_t size);
  char* data_ = nullptr;
  std::size_t size_ = 0;
};

// Gives the front of a large block back to the system while the block is
// read for the last time, from its start on: each Upto(bytes) hands back
// the whole pages before `bytes` that are not back yet, so that a table
// built from the block can grow in the memory the block gave up.
// What was handed back reads as zeros if touched again; the block is still
// freed as usual.
class FrontRelease {
 public:
  explicit FrontRelease(const void* block);
  void Upto(std::size_t bytes);

 private:
  std::uintptr_t begin_;
  std::uintptr_t done_;  // handed back up to here
};

// Storage of `n` objects of a type that needs no construction: left as the
// system hands it out (arrays written whole before they are read), or
// zeroed (tables whose all-zero entry means empty).
template <typename T>
class LargeArray {
 public:
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);
  enum Fill { kAsGiven, kZeroed };
  LargeArray() = default;
  LargeArray(std::size_t n, Fill fill)
      : data_(static_cast<T*>(fill == kZeroed ? AllocateLargeZeroed(Bytes(n))
                                              : AllocateLarge(Bytes(n)))),
        size_(n) {}
  ~LargeArray() {
    if (data_ != nullptr) FreeLarge(data_, Bytes(size_));
  }
  LargeArray(const LargeArray&) = delete;
  LargeArray& operator=(const LargeArray&) = delete;
  LargeArray(LargeArray&& other) noexcept { swap(other); }
  LargeArray& operator=(LargeArray&& other) noexcept {
    LargeArray(std::move(other)).swap(*this);
    return *this;
  }
  void swap(LargeArray& other) noexcept {
    std::swap(data_, other.data_);
    std::swap(size_, other.size_);
  }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  T* data() { return data_; }
  T& operator[](std::size_t i) { return data_[i]; }
  const T& operator[](std::size_t i) const { return data_[i]; }
  const T* begin() const { return data_; }
  const T* end() const { return data_ + size_; }

 private:
  // Never 0 bytes, so that an empty array still has storage of its own.
  static std::size_t Bytes(std::size_t n) { return (n == 0 ? 1 : n) * sizeof(T); }
  T* data_ = nullptr;
  std::size_t size_ = 0;
};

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
