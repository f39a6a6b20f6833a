/*
 * Finds the first row or topic that holds a given text, by hash maps instead of a scan.
 * BuildLookups only notes where the tables are; the first lookup of a kind fills its maps from
 * entry 1 upwards, and since FindOrAdd keeps the number already held, the lowest one wins. Entries
 * count from 1, which leaves 0 to mean both a free slot and no match. The const lookups fill
 * mutable members without a lock, so a first use must not overlap another call.
 */
#include "guide/link_index.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>
#include <random>
#include <type_traits>
#include <utility>

#include "guide/document_model.h"
#include "guide/large_memory.h"
#include "text/letter_case.h"

namespace hytra {

namespace {

std::size_t Index(int i) { return static_cast<std::size_t>(i); }

// A seed drawn once per run, so that a document cannot be written to make
// its names collide.
std::uint64_t HashSeed() {
  // Kept for the whole run, because hashes stored in slots are compared with hashes taken later. A
  // hash means nothing to another run.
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

// Returned in 64 bits, so that the caller can shift it left by 32 without losing it.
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
  // Stops with one to eight bytes left: a key of 16 bytes takes one round and leaves 8 for the
  // loads below.
  while (n > 8) {
    h = (h ^ Load64(p)) * 0xBF58476D1CE4E5B9ull;
    h ^= h >> 29;
    p += 8;
    n -= 8;
  }
  std::uint64_t k = 0;
  // The two loads overlap when fewer than 8 bytes are left and never reach outside the key: with 5
  // left they cover bytes 0 to 3 and 1 to 4.
  if (n >= 4) {
    k = (Load32(p) << 32) | Load32(p + n - 4);
  } else if (n > 0) {
    const auto byte = [p](std::size_t i) {
      return static_cast<std::uint64_t>(static_cast<unsigned char>(p[i]));
    };
    // Covers one to three bytes without a loop: for a size of 2 it takes bytes 0, 1 and 1. Keys
    // such as "a" and "aa" give the same `k`, and the length mixed into `h` tells them apart.
    k = (byte(0) << 16) | (byte(n >> 1) << 8) | byte(n - 1);
  }
  h = (h ^ k ^ n) * 0x94D049BB133111EBull;
  h ^= h >> 32;
  return static_cast<std::uint32_t>(h);
}

}  // namespace

std::uint32_t TextHash(std::string_view text) { return HashOf(text); }

// The view points into text_, so it holds only until the store next changes. Keys are packed
// without alignment, hence the memcpy.
std::string_view TextMap::KeyOf(const Slot& slot) const {
  const char* p = text_.data() + slot.at;
  std::uint32_t length = 0;
  std::memcpy(&length, p, sizeof length);
  if (length != kLongKey) return std::string_view(p + sizeof length, length);
  std::uint64_t long_length = 0;
  std::memcpy(&long_length, p + sizeof length, sizeof long_length);
  return std::string_view(p + sizeof length + sizeof long_length, long_length);
}

// Needs a slot count that is a power of two, for the mask, and at least one free slot, or a search
// for an absent key would not end. Keys are never removed singly, so a free slot proves that the
// key is not further on.
std::size_t TextMap::SlotOf(std::string_view key, std::uint32_t hash) const {
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = static_cast<std::size_t>(hash) & mask;; i = (i + 1) & mask) {
    const Slot& slot = slots_[i];
    if (slot.value == 0) return i;
    if (slot.hash == hash && KeyOf(slot) == key) return i;
  }
}

int TextMap::Find(std::string_view key) const {
  // Also covers a map that has no slots yet, which SlotOf could not search.
  if (used_ == 0) return 0;
  const std::uint32_t hash = HashOf(key);
  return slots_[SlotOf(key, hash)].value;
}

// With 64 slots the 48th key still fits; at the 49th, 4 * 49 = 196 passes 3 * 64 = 192 and the
// table doubles first.
int TextMap::FindOrAdd(std::string_view key, int value) {
  // At most three slots in four are in use, so a probe ends soon.
  if (4 * (used_ + 1) > 3 * slots_.size()) Grow(slots_.empty() ? 64 : 2 * slots_.size());
  const std::uint32_t hash = HashOf(key);
  // Taken only after Grow, which replaces the array this refers to.
  Slot& slot = slots_[SlotOf(key, hash)];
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

// Moves the entries by their stored hashes. The keys are known to differ, so none is read or
// compared, and text_ stays as it is, so each `at` remains right.
void TextMap::Grow(std::size_t slots) {
  LargeArray<Slot> old(std::move(slots_));
  slots_ = LargeArray<Slot>(slots, LargeArray<Slot>::kZeroed);
  const std::size_t mask = slots - 1;
  for (const Slot& s : old) {
    if (s.value == 0) continue;
    std::size_t i = static_cast<std::size_t>(s.hash) & mask;
    while (slots_[i].value != 0) i = (i + 1) & mask;
    slots_[i] = s;
  }
}

void TextMap::Reserve(std::size_t keys, std::size_t key_bytes) {
  // For 100 keys, 64 and 128 slots are too few (3 * 128 = 384 is below 400), so 256 are taken.
  std::size_t slots = 64;
  while (3 * slots < 4 * keys) slots *= 2;
  if (slots > slots_.size()) Grow(slots);
  // Each key is kept after its length in four bytes.
  text_.reserve(text_.size() + key_bytes + keys * sizeof(std::uint32_t));
}

void TextMap::Release() {
  // Swapping with an empty one frees the memory, where clear() could keep the string's capacity.
  LargeArray<Slot>().swap(slots_);
  std::string().swap(text_);
  used_ = 0;
}

void LinkIndex::Clear() {
  row_by_trimmed_label_.Release();
  row_by_node_name_.Release();
  row_by_trimmed_title_.Release();
  titled_row_by_node_name_.Release();
  topic_by_upper_name_.Release();
  first_blank_label_ = 0;
  first_blank_title_ = 0;
  directory_ = nullptr;
  row_lookups_built_ = false;
  topic_names_ = nullptr;
  topic_count_ = 0;
  topic_lookup_built_ = false;
}

void LinkIndex::BuildLookups(const LinkTable& directory, const Table<std::string>& topic_names,
                             int topic_count) {
  Clear();
  directory_ = &directory;
  topic_names_ = &topic_names;
  topic_count_ = std::max(0, std::min(topic_count, topic_names.Count()));
}

void LinkIndex::BuildTopicLookup() const {
  if (topic_lookup_built_ || topic_names_ == nullptr) return;
  topic_lookup_built_ = true;
  const Table<std::string>& names = *topic_names_;
  std::size_t bytes = 0;
  for (int i = 1; i <= topic_count_; ++i) bytes += names[i].size();
  topic_by_upper_name_.Reserve(Index(topic_count_), bytes);
  std::string upper;
  for (int i = 1; i <= topic_count_; ++i) {
    upper = text::UpperText(names[i]);
    topic_by_upper_name_.FindOrAdd(upper, i);
  }
}

void LinkIndex::BuildRowLookups() const {
  if (row_lookups_built_ || directory_ == nullptr) return;
  row_lookups_built_ = true;
  const LinkTable& directory = *directory_;
  const int rows = directory.Count();
  for (int i = 1; i <= rows; ++i) {
    const LinkEntry e = directory[i];
    // The first row holding a key keeps it.
    const std::string_view label = TrimBlanks(e.Label);
    if (!label.empty()) {
      row_by_trimmed_label_.FindOrAdd(label, i);
    } else if (first_blank_label_ == 0) {
      first_blank_label_ = i;
    }
    // Node names go in untrimmed, unlike labels and titles, so blanks count in a lookup by node.
    row_by_node_name_.FindOrAdd(e.NodeName, i);
    // A map of its own, as a node's first row may have no title: with "main" untitled in row 3 and
    // titled in row 7, row_by_node_name_ gives 3 and this one 7. A title of blanks alone counts as
    // a title here.
    if (!e.Title.empty()) titled_row_by_node_name_.FindOrAdd(e.NodeName, i);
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

int LinkIndex::RowWithTitleForNode(std::string_view node) const {
  BuildRowLookups();
  return titled_row_by_node_name_.Find(node);
}

std::string LinkIndex::TitleForNode(std::string_view node) const {
  if (directory_ == nullptr) return {};
  // Asked before RowWithTitleForNode, whose first call goes through all the rows.
  if (directory_->Pending()) return directory_->PendingTitleOf(node);
  const int row = RowWithTitleForNode(node);
  return row != 0 ? std::string((*directory_)[row].Title) : std::string();
}

int LinkIndex::TopicWithUpperName(std::string_view upper_name) const {
  // Find compares bytes, so the caller must have put the name in upper case already.
  BuildTopicLookup();
  return topic_by_upper_name_.Find(upper_name);
}

}  // namespace hytra
