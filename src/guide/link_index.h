// Indexes over the link directory and the topic names, so that every lookup
// answers with exactly the row (or entry) that a search from row 1 would
// find, without scanning every row. A 100 MB document has hundreds of
// thousands of rows.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace hytra {

// Storage for the index's large arrays. Blocks of 2 MB and more are asked to
// be backed by huge pages, which keeps the page-table walks of random
// lookups into hundreds of megabytes of index from dominating.
void* AllocateLarge(std::size_t bytes);
void FreeLarge(void* p, std::size_t bytes);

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

// A map from texts to positive numbers, open-addressed, with every key's
// characters in one store: no allocation per key, and a lookup touches one
// slot and one key.
class TextMap {
 public:
  // The number held for `key`, or 0.
  int Find(std::string_view key) const;
  // The number held for `key`; when there is none, `value` (> 0) is entered
  // and returned.
  int FindOrAdd(std::string_view key, int value);
  void Reserve(std::size_t keys);
  // Starts loading the slot where a probe for `key` begins. A hint to the
  // memory system only: nothing changes.
  void Prefetch(std::string_view key) const;
  // As Find, leaving the hint of the last Find alone.
  int Peek(std::string_view key) const;
  // Forgets every key and gives the memory back.
  void Release();

 private:
  // A slot is 16 bytes, so that four share a cache line; the key's
  // characters are kept in `text_`, after their length, and are only read
  // when the hash agrees.
  static constexpr std::uint32_t kLongKey = 0xFFFFFFFF;
  struct Slot {
    std::uint32_t hash = 0;
    int value = 0;         // 0: free
    std::uint64_t at = 0;  // offset of the key's length in text_
  };
  std::string_view KeyOf(const Slot& slot) const;
  std::size_t SlotOf(std::string_view key, std::uint32_t hash) const;
  void Grow(std::size_t slots);

  // Slot storage from calloc, which hands out fresh memory from the system
  // without writing its zeros again: a new table costs no pass of its own.
  class SlotArray {
   public:
    SlotArray() = default;
    explicit SlotArray(std::size_t n);
    ~SlotArray();
    SlotArray(const SlotArray&) = delete;
    SlotArray& operator=(const SlotArray&) = delete;
    SlotArray(SlotArray&& other) noexcept { swap(other); }
    SlotArray& operator=(SlotArray&& other) noexcept {
      SlotArray(std::move(other)).swap(*this);
      return *this;
    }
    void swap(SlotArray& other) noexcept {
      std::swap(slots_, other.slots_);
      std::swap(size_, other.size_);
    }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    Slot& operator[](std::size_t i) { return slots_[i]; }
    const Slot& operator[](std::size_t i) const { return slots_[i]; }
    const Slot* begin() const { return slots_; }
    const Slot* end() const { return slots_ + size_; }

   private:
    Slot* slots_ = nullptr;
    std::size_t size_ = 0;
  };
  SlotArray slots_;
  std::string text_;
  std::size_t used_ = 0;
  // Where the last Find ended, so that a FindOrAdd of the same key right
  // after it does not probe the table again. Any change forgets it.
  mutable std::string hint_key_;
  mutable std::size_t hint_slot_ = 0;
  mutable std::uint32_t hint_hash_ = 0;
  mutable bool hint_valid_ = false;
};

struct LinkEntry;
template <typename T>
struct Table;

class LinkIndex {
 public:
  // Forgets everything; registration starts with this.
  void Clear();

  // Makes room for about `rows` rows up front, in the (empty) directory,
  // in huge pages where the system grants them, and in the index, so that
  // neither is copied while it grows.
  void ReserveRows(Table<LinkEntry>& directory, std::size_t rows);

  // --- The registration's link matching --------------------------------
  //
  // The directory is changed only through these calls while registration
  // runs, so that the index always mirrors every row's trimmed NodeName,
  // Label and Title.

  // The first row that matches the key node, label and title (a row matches
  // when its trimmed NodeName equals the trimmed node and, where the label
  // and the row's Label are both non-empty, the trimmed labels are equal, or
  // else, where the title and the row's Title are both non-empty, the trimmed
  // titles are equal). When no row matches, one row with three empty columns
  // is added at the end and returned.
  //
  // `known_group` is 0, or what PrefetchBuckets gave for this node since the
  // last Clear: the node is then not looked up again.
  int FindOrAddRow(Table<LinkEntry>& directory, std::string_view node, std::string_view label,
                   std::string_view title, int known_group = 0);
  // Hints that a FindOrAddRow for this node and label (or title) is coming:
  // starts loading what it will touch, so that the loads of several
  // searches overlap. Nothing changes. First the node's slot, then, a few
  // searches later and with that slot at hand, the rest. PrefetchBuckets
  // gives the node's group as it found it, 0 when it has none yet; group
  // numbers do not change until the next Clear.
  void PrefetchNode(std::string_view node) const;
  int PrefetchBuckets(std::string_view node, std::string_view label, std::string_view title) const;

  // Change one column of a row, keeping the index in step.
  void SetNodeName(Table<LinkEntry>& directory, int row, std::string_view node);
  void SetLabel(Table<LinkEntry>& directory, int row, std::string_view label);
  void SetTitle(Table<LinkEntry>& directory, int row, std::string_view title);

  // Builds the lookups below from the finished tables, and drops the
  // matching structures, which are no longer needed.
  void BuildLookups(const Table<LinkEntry>& directory, const Table<std::string>& topic_names,
                    int topic_count);

  // --- Lookups for the topic display -----------------------------------
  //
  // Valid after a successful registration. Each returns the first matching
  // row or entry, or 0 when none matches.

  // First LinkDirectory row whose Label, blanks removed at both ends, equals
  // `trimmed_label` (already trimmed by the caller).
  int RowWithTrimmedLabel(std::string_view trimmed_label) const;
  // First LinkDirectory row whose NodeName equals `node` exactly.
  int RowWithNodeName(std::string_view node) const;
  // First LinkDirectory row whose Title, trimmed, equals `trimmed_title`.
  int RowWithTrimmedTitle(std::string_view trimmed_title) const;
  // First TopicNames entry whose name in upper case equals `upper_name`.
  int TopicWithUpperName(std::string_view upper_name) const;

 private:
  // Rows that share one trimmed NodeName, chained in ascending order
  // through RowState::next. Every row of the chain before label_cursor has
  // a non-empty Label (0: no row has an empty one, as far as is known), and
  // likewise for titles; a search moves the cursor on, an empty column set
  // on an earlier row moves it back.
  struct Group {
    int first = 0;
    int last = 0;
    int label_cursor = 0;
    int title_cursor = 0;
  };
  // What the index knows of one row.
  struct RowState {
    int group = 0;
    int label_bucket = 0;
    int title_bucket = 0;
    int next = 0;  // the next row of the same group
  };
  // A set of rows kept as a min-heap. An entry is current only while the
  // row's state still names this bucket; others are dropped when they reach
  // the top, so a row can leave a bucket in constant time. Most buckets
  // only ever hold one row, which is kept in `single` with no heap at all.
  struct Bucket {
    int single = 0;
    int heap = 0;  // index into heaps_, once a second row comes; `single` is 0 then
  };

  // The group of a trimmed node name; FindGroup gives 0 for none, GroupOf
  // makes one.
  int FindGroup(std::string_view trimmed_node);
  int GroupOf(std::string_view trimmed_node);
  // Puts a row into a group, with its Label and Title in their buckets.
  void Enter(const Table<LinkEntry>& directory, int row, int group);
  void EnterPending(const Table<LinkEntry>& directory);
  void Leave(int row);
  int NewBucket();
  // The bucket of the rows of `group` whose column (kind 'L' or 'T') is
  // non-empty and trims to `trimmed`; 0 when there is none and `create` is
  // false.
  int TextBucket(int group, char kind, std::string_view trimmed, bool create);
  // The lowest current row of a bucket, or 0.
  int Lowest(int bucket, bool label);
  void Place(int row, int bucket, bool label);
  int LabelBucketFor(int group, std::string_view label);
  int TitleBucketFor(int group, std::string_view title);
  // The lowest row of a group whose Label (or Title) is empty, or 0.
  int FirstEmpty(const Table<LinkEntry>& directory, int group, bool label);
  // A row of `group` now has an empty Label (or Title).
  void NoteEmpty(int group, int row, bool label);

  // Matching structures, live while registration runs. Index 0 of each
  // vector is unused.
  TextMap group_of_;
  mutable std::string prefetch_key_;
  LargeVector<Group> groups_{Group{}};
  LargeVector<RowState> rows_{RowState{}};
  LargeVector<Bucket> buckets_{Bucket{}};
  // The heaps of the few buckets that ever held two rows; entry 0 unused.
  std::vector<std::vector<int>> heaps_{std::vector<int>{}};
  TextMap bucket_of_;      // group number, kind and trimmed text -> bucket
  std::string key_;        // scratch for bucket keys
  int pending_ = 0;        // a new row not yet in any group
  std::string last_node_;  // the last name FindGroup was asked for
  int last_group_ = 0;
  bool last_valid_ = false;

  // Lookups, built at the end of a successful registration.
  // Rows whose Label or Title trims to nothing are many; the first of each
  // is kept here rather than in the maps.
  // The row lookups are built on their first use: most of them serve only
  // the reader's later commands, and --index never needs them.
  void BuildRowLookups() const;
  const Table<LinkEntry>* directory_ = nullptr;  // the finished directory
  mutable bool row_lookups_built_ = false;
  mutable TextMap row_by_trimmed_label_;
  mutable int first_blank_label_ = 0;
  mutable TextMap row_by_node_name_;
  mutable TextMap row_by_trimmed_title_;
  mutable int first_blank_title_ = 0;
  std::size_t group_count_hint_ = 0;
  TextMap topic_by_upper_name_;
};

}  // namespace hytra
