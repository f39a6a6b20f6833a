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

#include "guide/large_memory.h"

namespace hytra {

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
  // Makes room for `keys` more keys of `key_bytes` bytes in all.
  void Reserve(std::size_t keys, std::size_t key_bytes = 0);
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

  // All bytes 0 is an empty slot.
  LargeArray<Slot> slots_;
  std::string text_;
  std::size_t used_ = 0;
};

class LinkTable;
template <typename T>
struct Table;

// The hash TextMap uses, seeded once per run.
std::uint32_t TextHash(std::string_view text);

class LinkIndex {
 public:
  // Forgets everything and gives the memory back.
  void Clear();

  // The tables the lookups are built from now live at `directory` and
  // `topic_names`: the document they belong to has changed places.
  void MovedTo(const LinkTable& directory, const Table<std::string>& topic_names) {
    if (directory_ != nullptr) directory_ = &directory;
    if (topic_names_ != nullptr) topic_names_ = &topic_names;
  }

  // Builds the lookups below from the finished tables, each on its first
  // use. The tables must stay as they are until the next Clear.
  void BuildLookups(const LinkTable& directory, const Table<std::string>& topic_names,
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
  // First LinkDirectory row whose NodeName equals `node` exactly and whose
  // Title is not empty: the row that gives a topic its caption.
  int RowWithTitleForNode(std::string_view node) const;
  // The Title of RowWithTitleForNode's row, or empty where there is none.
  // While the directory's rows are still to be worked out, it is read from
  // the requests of that one name, so that a topic's caption does not wait
  // for the rows of all the others.
  std::string TitleForNode(std::string_view node) const;
  // First TopicNames entry whose name in upper case equals `upper_name`.
  int TopicWithUpperName(std::string_view upper_name) const;

 private:
  // Lookups, built at the end of a successful registration.
  // Rows whose Label or Title trims to nothing are many; the first of each
  // is kept here rather than in the maps.
  // The row lookups are built on their first use: most of them serve only
  // the reader's later commands, and --index never needs them.
  void BuildRowLookups() const;
  const LinkTable* directory_ = nullptr;  // its rows may still be to work out
  mutable bool row_lookups_built_ = false;
  mutable TextMap row_by_trimmed_label_;
  mutable int first_blank_label_ = 0;
  mutable TextMap row_by_node_name_;
  mutable TextMap row_by_trimmed_title_;
  mutable TextMap titled_row_by_node_name_;
  mutable int first_blank_title_ = 0;
  // The topic lookup is built on its first use as well: the scripting
  // options that name a topic exactly never need it.
  void BuildTopicLookup() const;
  const Table<std::string>* topic_names_ = nullptr;
  int topic_count_ = 0;
  mutable bool topic_lookup_built_ = false;
  mutable TextMap topic_by_upper_name_;
};

}  // namespace hytra
