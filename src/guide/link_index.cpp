#include "guide/link_index.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>
#include <random>
#include <type_traits>
#include <utility>

#include "guide/document_model.h"
#include "toolkit/charset.h"

namespace hytra {

namespace {

std::size_t Index(int i) { return static_cast<std::size_t>(i); }

// The lower of two row numbers, 0 meaning none.
int FirstOf(int a, int b) {
  if (a == 0) return b;
  if (b == 0) return a;
  return a < b ? a : b;
}

// The match rule of one row, for the one case the buckets do not answer.
bool RowMatches(const LinkEntry& e, std::string_view trimmed_label, bool has_label,
                std::string_view trimmed_title, bool has_title) {
  if (has_label && !e.Label.empty()) return TrimBlanks(e.Label) == trimmed_label;
  if (has_title && !e.Title.empty()) return TrimBlanks(e.Title) == trimmed_title;
  return true;
}

// A seed drawn once per run, so that a document cannot be written to make
// its names collide.
std::uint64_t HashSeed() {
  static const std::uint64_t seed = [] {
    std::random_device device;
    return (static_cast<std::uint64_t>(device()) << 32) ^ device();
  }();
  return seed;
}

std::uint64_t Load64(const char* p) {
  std::uint64_t v = 0;
  std::memcpy(&v, p, 8);
  return v;
}

std::uint64_t Load32(const char* p) {
  std::uint32_t v = 0;
  std::memcpy(&v, p, 4);
  return v;
}

std::uint32_t HashOf(std::string_view key) {
  // Any value will do: a free slot is told by its value, not by its hash.
  // Keys are short names, so eight bytes are mixed at a time, inline, and
  // the last one to eight bytes with loads of fixed size.
  const char* p = key.data();
  std::size_t n = key.size();
  std::uint64_t h = HashSeed() ^ (0x9E3779B97F4A7C15ull * (n + 1));
  while (n > 8) {
    h = (h ^ Load64(p)) * 0xBF58476D1CE4E5B9ull;
    h ^= h >> 29;
    p += 8;
    n -= 8;
  }
  std::uint64_t k = 0;
  if (n >= 4) {
    k = (Load32(p) << 32) | Load32(p + n - 4);
  } else if (n > 0) {
    const auto byte = [p](std::size_t i) {
      return static_cast<std::uint64_t>(static_cast<unsigned char>(p[i]));
    };
    k = (byte(0) << 16) | (byte(n >> 1) << 8) | byte(n - 1);
  }
  h = (h ^ k ^ n) * 0x94D049BB133111EBull;
  h ^= h >> 32;
  return static_cast<std::uint32_t>(h);
}

constexpr std::size_t kHugePage = std::size_t{2} << 20;

}  // namespace

void* AllocateLarge(std::size_t bytes) {
  if (bytes < kHugePage) return ::operator new(bytes);
  const std::size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
  void* p = std::aligned_alloc(kHugePage, rounded);
  if (p == nullptr) throw std::bad_alloc();
  ::madvise(p, rounded, MADV_HUGEPAGE);  // a hint; without it, plain pages
  return p;
}

void FreeLarge(void* p, std::size_t bytes) {
  if (bytes < kHugePage) {
    ::operator delete(p);
  } else {
    std::free(p);
  }
}

void LinkIndex::ReserveRows(Table<LinkEntry>& directory, std::size_t rows) {
  directory.items.reserve(rows + 1);
  // The whole huge pages inside the vector's storage.
  const auto begin = reinterpret_cast<std::uintptr_t>(directory.items.data());
  const std::uintptr_t end = begin + directory.items.capacity() * sizeof(LinkEntry);
  const std::uintptr_t from = (begin + kHugePage - 1) / kHugePage * kHugePage;
  const std::uintptr_t to = end / kHugePage * kHugePage;
  if (to > from) ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
  // A topic has a handful of link rows; each row has its label bucket.
  rows_.reserve(rows + 1);
  buckets_.reserve(rows + 1);
  bucket_of_.Reserve(rows);
  group_of_.Reserve(rows / 4);
  groups_.reserve(rows / 4 + 1);
}

TextMap::SlotArray::SlotArray(std::size_t n) {
  // All bytes 0 is an empty slot.
  static_assert(std::is_trivially_copyable_v<Slot> && std::is_trivially_destructible_v<Slot>);
  slots_ = static_cast<Slot*>(std::calloc(n, sizeof(Slot)));
  if (slots_ == nullptr) throw std::bad_alloc();
  size_ = n;
  // The whole huge pages inside it, as for the other large arrays.
  const auto begin = reinterpret_cast<std::uintptr_t>(slots_);
  const std::uintptr_t from = (begin + kHugePage - 1) / kHugePage * kHugePage;
  const std::uintptr_t to = (begin + n * sizeof(Slot)) / kHugePage * kHugePage;
  if (to > from) ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
}

TextMap::SlotArray::~SlotArray() { std::free(slots_); }

std::string_view TextMap::KeyOf(const Slot& slot) const {
  const char* p = text_.data() + slot.at;
  std::uint32_t length = 0;
  std::memcpy(&length, p, sizeof length);
  if (length != kLongKey) return std::string_view(p + sizeof length, length);
  std::uint64_t long_length = 0;
  std::memcpy(&long_length, p + sizeof length, sizeof long_length);
  return std::string_view(p + sizeof length + sizeof long_length, long_length);
}

std::size_t TextMap::SlotOf(std::string_view key, std::uint32_t hash) const {
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = static_cast<std::size_t>(hash) & mask;; i = (i + 1) & mask) {
    const Slot& slot = slots_[i];
    if (slot.value == 0) return i;
    if (slot.hash == hash && KeyOf(slot) == key) return i;
  }
}

int TextMap::Find(std::string_view key) const {
  if (used_ == 0) return 0;
  const std::uint32_t hash = HashOf(key);
  const std::size_t at = SlotOf(key, hash);
  hint_key_.assign(key);
  hint_slot_ = at;
  hint_hash_ = hash;
  hint_valid_ = true;
  return slots_[at].value;
}

void TextMap::Prefetch(std::string_view key) const {
  if (slots_.empty()) return;
  const std::size_t mask = slots_.size() - 1;
  __builtin_prefetch(&slots_[static_cast<std::size_t>(HashOf(key)) & mask]);
}

int TextMap::Peek(std::string_view key) const {
  if (used_ == 0) return 0;
  return slots_[SlotOf(key, HashOf(key))].value;
}

int TextMap::FindOrAdd(std::string_view key, int value) {
  // At most three slots in four are in use, so a probe ends soon.
  if (4 * (used_ + 1) > 3 * slots_.size()) Grow(slots_.empty() ? 64 : 2 * slots_.size());
  const std::uint32_t hash = HashOf(key);
  const bool hinted = hint_valid_ && hint_hash_ == hash && hint_key_ == key;
  hint_valid_ = false;
  Slot& slot = slots_[hinted ? hint_slot_ : SlotOf(key, hash)];
  if (slot.value != 0) return slot.value;
  slot.hash = hash;
  slot.value = value;
  slot.at = text_.size();
  // The length in four bytes; a key of 4 GB or more has the mark there and
  // its length in the next eight.
  char length[sizeof(std::uint32_t) + sizeof(std::uint64_t)];
  std::size_t length_size = sizeof(std::uint32_t);
  if (key.size() < kLongKey) {
    const auto short_length = static_cast<std::uint32_t>(key.size());
    std::memcpy(length, &short_length, sizeof short_length);
  } else {
    const std::uint32_t mark = kLongKey;
    const std::uint64_t long_length = key.size();
    std::memcpy(length, &mark, sizeof mark);
    std::memcpy(length + sizeof mark, &long_length, sizeof long_length);
    length_size = sizeof length;
  }
  text_.append(length, length_size);
  text_.append(key);
  ++used_;
  return value;
}

void TextMap::Grow(std::size_t slots) {
  hint_valid_ = false;
  SlotArray old(std::move(slots_));
  slots_ = SlotArray(slots);
  const std::size_t mask = slots - 1;
  for (const Slot& s : old) {
    if (s.value == 0) continue;
    std::size_t i = static_cast<std::size_t>(s.hash) & mask;
    while (slots_[i].value != 0) i = (i + 1) & mask;
    slots_[i] = s;
  }
}

void TextMap::Reserve(std::size_t keys) {
  std::size_t slots = 64;
  while (3 * slots < 4 * keys) slots *= 2;
  if (slots > slots_.size()) Grow(slots);
}

void TextMap::Release() {
  hint_valid_ = false;
  SlotArray().swap(slots_);
  std::string().swap(text_);
  used_ = 0;
}

void LinkIndex::Clear() {
  pending_ = 0;
  last_node_.clear();
  last_group_ = 0;
  last_valid_ = false;
  // The memory of an earlier document goes back too: a registration that
  // finds no topic keeps these until the next one.
  group_of_.Release();
  LargeVector<Group>(1).swap(groups_);
  LargeVector<RowState>(1).swap(rows_);
  LargeVector<Bucket>(1).swap(buckets_);
  std::vector<std::vector<int>>(1).swap(heaps_);
  bucket_of_.Release();
  row_by_trimmed_label_.Release();
  row_by_node_name_.Release();
  row_by_trimmed_title_.Release();
  topic_by_upper_name_.Release();
  first_blank_label_ = 0;
  first_blank_title_ = 0;
  directory_ = nullptr;
  row_lookups_built_ = false;
}

void LinkIndex::PrefetchNode(std::string_view node) const { group_of_.Prefetch(TrimBlanks(node)); }

int LinkIndex::PrefetchBuckets(std::string_view node, std::string_view label,
                               std::string_view title) const {
  const int group = group_of_.Peek(TrimBlanks(node));
  if (group == 0 || Index(group) >= groups_.size()) return 0;
  const Group& g = groups_[Index(group)];
  __builtin_prefetch(&g);
  // The same key TextBucket builds.
  const char kind = label.empty() ? 'T' : 'L';
  const std::string_view text = TrimBlanks(label.empty() ? title : label);
  if (text.empty()) return group;
  prefetch_key_.resize(sizeof group + 1);
  std::memcpy(prefetch_key_.data(), &group, sizeof group);
  prefetch_key_[sizeof group] = kind;
  prefetch_key_.append(text);
  bucket_of_.Prefetch(prefetch_key_);
  if (g.last != 0 && Index(g.last) < rows_.size()) __builtin_prefetch(&rows_[Index(g.last)]);
  return group;
}

int LinkIndex::NewBucket() {
  buckets_.emplace_back();
  return static_cast<int>(buckets_.size()) - 1;
}

int LinkIndex::FindGroup(std::string_view trimmed_node) {
  // A link line and the update after it ask for the same name in turn.
  if (last_valid_ && last_node_ == trimmed_node) return last_group_;
  last_node_.assign(trimmed_node);
  last_group_ = group_of_.Find(trimmed_node);
  last_valid_ = true;
  return last_group_;
}

int LinkIndex::GroupOf(std::string_view trimmed_node) {
  if (const int found = FindGroup(trimmed_node); found != 0) return found;
  groups_.emplace_back();
  const int number = static_cast<int>(groups_.size()) - 1;
  group_of_.FindOrAdd(trimmed_node, number);
  last_group_ = number;  // FindGroup has just cached this name
  return number;
}

int LinkIndex::TextBucket(int group, char kind, std::string_view trimmed, bool create) {
  // The key: the group number's bytes, the kind, then the text.
  key_.resize(sizeof group + 1);
  std::memcpy(key_.data(), &group, sizeof group);
  key_[sizeof group] = kind;
  key_.append(trimmed);
  if (!create) return bucket_of_.Find(key_);
  const int next = static_cast<int>(buckets_.size());
  const int bucket = bucket_of_.FindOrAdd(key_, next);
  if (bucket == next) NewBucket();
  return bucket;
}

// Rows with an empty column are in no bucket: the group's cursors find them.
int LinkIndex::LabelBucketFor(int group, std::string_view label) {
  if (label.empty()) return 0;
  return TextBucket(group, 'L', TrimBlanks(label), true);
}

int LinkIndex::TitleBucketFor(int group, std::string_view title) {
  if (title.empty()) return 0;
  return TextBucket(group, 'T', TrimBlanks(title), true);
}

int LinkIndex::FirstEmpty(const Table<LinkEntry>& directory, int group, bool label) {
  int& cursor = label ? groups_[Index(group)].label_cursor : groups_[Index(group)].title_cursor;
  while (cursor != 0) {
    const LinkEntry& e = directory[cursor];
    if ((label ? e.Label : e.Title).empty()) break;
    cursor = rows_[Index(cursor)].next;
  }
  return cursor;
}

void LinkIndex::NoteEmpty(int group, int row, bool label) {
  int& cursor = label ? groups_[Index(group)].label_cursor : groups_[Index(group)].title_cursor;
  if (cursor == 0 || row < cursor) cursor = row;
}

int LinkIndex::Lowest(int bucket, bool label) {
  Bucket& b = buckets_[Index(bucket)];
  auto current = [&](int row) {
    const RowState& state = rows_[Index(row)];
    return (label ? state.label_bucket : state.title_bucket) == bucket;
  };
  if (b.heap == 0 || heaps_[Index(b.heap)].empty()) {
    if (b.single != 0 && !current(b.single)) b.single = 0;
    return b.single;
  }
  std::vector<int>& heap = heaps_[Index(b.heap)];
  while (!heap.empty()) {
    const int row = heap.front();
    if (current(row)) return row;
    std::pop_heap(heap.begin(), heap.end(), std::greater<>());
    heap.pop_back();
  }
  return 0;
}

void LinkIndex::Place(int row, int bucket, bool label) {
  RowState& state = rows_[Index(row)];
  int& current = label ? state.label_bucket : state.title_bucket;
  if (current == bucket) return;
  current = bucket;
  if (bucket == 0) return;
  Bucket& b = buckets_[Index(bucket)];
  if (b.heap == 0 || heaps_[Index(b.heap)].empty()) {
    if (b.single == 0 || b.single == row) {
      b.single = row;
      return;
    }
    if (b.heap == 0) {
      heaps_.emplace_back();
      b.heap = static_cast<int>(heaps_.size()) - 1;
    }
    heaps_[Index(b.heap)].push_back(b.single);
    b.single = 0;
  }
  std::vector<int>& heap = heaps_[Index(b.heap)];
  heap.push_back(row);
  std::push_heap(heap.begin(), heap.end(), std::greater<>());
}

void LinkIndex::Enter(const Table<LinkEntry>& directory, int row, int group) {
  RowState& state = rows_[Index(row)];
  state.group = group;
  Group& g = groups_[Index(group)];
  if (g.first == 0) {
    g.first = g.last = row;
    state.next = 0;
  } else if (row > g.last) {
    // Registration only ever enters its newest row.
    rows_[Index(g.last)].next = row;
    g.last = row;
    state.next = 0;
  } else if (row < g.first) {
    state.next = g.first;
    g.first = row;
  } else {
    int before = g.first;
    while (rows_[Index(before)].next < row) before = rows_[Index(before)].next;
    state.next = rows_[Index(before)].next;
    rows_[Index(before)].next = row;
  }
  const LinkEntry& e = directory[row];
  Place(row, LabelBucketFor(group, e.Label), true);
  Place(row, TitleBucketFor(group, e.Title), false);
  if (e.Label.empty()) NoteEmpty(group, row, true);
  if (e.Title.empty()) NoteEmpty(group, row, false);
}

void LinkIndex::Leave(int row) {
  RowState& state = rows_[Index(row)];
  Group& g = groups_[Index(state.group)];
  if (g.label_cursor == row) g.label_cursor = state.next;
  if (g.title_cursor == row) g.title_cursor = state.next;
  if (g.first == row) {
    g.first = state.next;
    if (g.last == row) g.last = 0;
  } else {
    int before = g.first;
    while (rows_[Index(before)].next != row) before = rows_[Index(before)].next;
    rows_[Index(before)].next = state.next;
    if (g.last == row) g.last = before;
  }
  state.next = 0;
  state.group = 0;
}

void LinkIndex::EnterPending(const Table<LinkEntry>& directory) {
  if (pending_ == 0) return;
  const int row = pending_;
  pending_ = 0;
  Enter(directory, row, GroupOf(TrimBlanks(directory[row].NodeName)));
}

int LinkIndex::FindOrAddRow(Table<LinkEntry>& directory, std::string_view node,
                            std::string_view label, std::string_view title, int known_group) {
  EnterPending(directory);
  const std::string_view trimmed_node = TrimBlanks(node);
  if (known_group != 0) {
    // As FindGroup would have found it, and remembered.
    last_node_.assign(trimmed_node);
    last_group_ = known_group;
    last_valid_ = true;
  }
  if (const int g = known_group != 0 ? known_group : FindGroup(trimmed_node); g != 0) {
    const Group& group = groups_[Index(g)];
    int row = 0;
    if (!label.empty() && !title.empty()) {
      // Registration never asks with both; the rule is still kept exactly.
      const std::string_view tl = TrimBlanks(label);
      const std::string_view tt = TrimBlanks(title);
      for (int candidate = group.first; candidate != 0; candidate = rows_[Index(candidate)].next) {
        if (RowMatches(directory[candidate], tl, true, tt, true)) {
          row = candidate;
          break;
        }
      }
    } else if (!label.empty()) {
      // Rows without a Label match any label; rows with one must agree.
      const int same = TextBucket(g, 'L', TrimBlanks(label), false);
      row = FirstOf(FirstEmpty(directory, g, true), same == 0 ? 0 : Lowest(same, true));
    } else if (!title.empty()) {
      const int same = TextBucket(g, 'T', TrimBlanks(title), false);
      row = FirstOf(FirstEmpty(directory, g, false), same == 0 ? 0 : Lowest(same, false));
    } else {
      row = group.first;
    }
    if (row != 0) return row;
  }

  // A new row with three empty columns. It joins its group when its
  // NodeName is set, which registration does next, or before the next
  // search otherwise; until then it is in no bucket.
  directory.items.emplace_back();
  const int row = directory.Count();
  rows_.push_back(RowState{});
  pending_ = row;
  return row;
}

void LinkIndex::SetNodeName(Table<LinkEntry>& directory, int row, std::string_view node) {
  LinkEntry& e = directory[row];
  const std::string_view trimmed = TrimBlanks(node);
  if (row == pending_) {
    e.NodeName.assign(node);
    pending_ = 0;
    Enter(directory, row, GroupOf(trimmed));
    return;
  }
  const bool same_group = TrimBlanks(e.NodeName) == trimmed;
  e.NodeName.assign(node);
  if (same_group) return;

  // The row moves to the group of its new name; its Label and Title are
  // placed again within that group.
  Leave(row);
  Enter(directory, row, GroupOf(trimmed));
}

void LinkIndex::SetLabel(Table<LinkEntry>& directory, int row, std::string_view label) {
  LinkEntry& e = directory[row];
  const bool same_bucket =
      e.Label.empty() == label.empty() && TrimBlanks(e.Label) == TrimBlanks(label);
  e.Label.assign(label);
  if (same_bucket || row == pending_) return;
  const int group = rows_[Index(row)].group;
  Place(row, LabelBucketFor(group, label), true);
  if (label.empty()) NoteEmpty(group, row, true);
}

void LinkIndex::SetTitle(Table<LinkEntry>& directory, int row, std::string_view title) {
  LinkEntry& e = directory[row];
  const bool same_bucket =
      e.Title.empty() == title.empty() && TrimBlanks(e.Title) == TrimBlanks(title);
  e.Title.assign(title);
  if (same_bucket || row == pending_) return;
  const int group = rows_[Index(row)].group;
  Place(row, TitleBucketFor(group, title), false);
  if (title.empty()) NoteEmpty(group, row, false);
}

void LinkIndex::BuildLookups(const Table<LinkEntry>& directory,
                             const Table<std::string>& topic_names, int topic_count) {
  // The matching structures have served their purpose.
  const std::size_t groups = groups_.size();
  Clear();
  directory_ = &directory;
  group_count_hint_ = groups;
  const int topics = std::min(topic_count, topic_names.Count());
  topic_by_upper_name_.Reserve(Index(topics < 0 ? 0 : topics));
  std::string upper;
  for (int i = 1; i <= topics; ++i) {
    upper = toolkit::UpperText(topic_names[i]);
    topic_by_upper_name_.FindOrAdd(upper, i);
  }
}

void LinkIndex::BuildRowLookups() const {
  if (row_lookups_built_ || directory_ == nullptr) return;
  row_lookups_built_ = true;
  const Table<LinkEntry>& directory = *directory_;
  const int rows = directory.Count();
  // Distinct node names are about as many as the groups were.
  row_by_node_name_.Reserve(group_count_hint_);
  for (int i = 1; i <= rows; ++i) {
    const LinkEntry& e = directory[i];
    // The first row holding a key keeps it.
    const std::string_view label = TrimBlanks(e.Label);
    if (!label.empty()) {
      row_by_trimmed_label_.FindOrAdd(label, i);
    } else if (first_blank_label_ == 0) {
      first_blank_label_ = i;
    }
    row_by_node_name_.FindOrAdd(e.NodeName, i);
    const std::string_view title = TrimBlanks(e.Title);
    if (!title.empty()) {
      row_by_trimmed_title_.FindOrAdd(title, i);
    } else if (first_blank_title_ == 0) {
      first_blank_title_ = i;
    }
  }
}

int LinkIndex::RowWithTrimmedLabel(std::string_view trimmed_label) const {
  BuildRowLookups();
  if (trimmed_label.empty()) return first_blank_label_;
  return row_by_trimmed_label_.Find(trimmed_label);
}

int LinkIndex::RowWithNodeName(std::string_view node) const {
  BuildRowLookups();
  return row_by_node_name_.Find(node);
}

int LinkIndex::RowWithTrimmedTitle(std::string_view trimmed_title) const {
  BuildRowLookups();
  if (trimmed_title.empty()) return first_blank_title_;
  return row_by_trimmed_title_.Find(trimmed_title);
}

int LinkIndex::TopicWithUpperName(std::string_view upper_name) const {
  return topic_by_upper_name_.Find(upper_name);
}

}  // namespace hytra
