#include "guide/link_index.h"

#include <algorithm>
#include <cstring>
#include <functional>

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

std::uint64_t HashOf(std::string_view key) { return std::hash<std::string_view>{}(key); }

}  // namespace

std::size_t TextMap::SlotOf(std::string_view key, std::uint64_t hash) const {
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = static_cast<std::size_t>(hash) & mask;; i = (i + 1) & mask) {
    const Slot& slot = slots_[i];
    if (slot.value == 0) return i;
    if (slot.hash == hash && slot.length == key.size() &&
        std::memcmp(text_.data() + slot.offset, key.data(), key.size()) == 0) {
      return i;
    }
  }
}

int TextMap::Find(std::string_view key) const {
  if (used_ == 0) return 0;
  return slots_[SlotOf(key, HashOf(key))].value;
}

int TextMap::FindOrAdd(std::string_view key, int value) {
  // At most half the slots are in use, so a probe ends soon.
  if (2 * (used_ + 1) > slots_.size()) Grow(slots_.empty() ? 64 : 2 * slots_.size());
  const std::uint64_t hash = HashOf(key);
  Slot& slot = slots_[SlotOf(key, hash)];
  if (slot.value != 0) return slot.value;
  slot.hash = hash;
  slot.offset = text_.size();
  slot.length = static_cast<std::uint32_t>(key.size());
  slot.value = value;
  text_.append(key);
  ++used_;
  return value;
}

void TextMap::Grow(std::size_t slots) {
  std::vector<Slot> old;
  old.swap(slots_);
  slots_.assign(slots, Slot{});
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
  while (slots < 2 * keys) slots *= 2;
  if (slots > slots_.size()) Grow(slots);
}

void TextMap::Clear() {
  slots_.assign(slots_.size(), Slot{});
  text_.clear();
  used_ = 0;
}

void TextMap::Release() {
  std::vector<Slot>().swap(slots_);
  std::string().swap(text_);
  used_ = 0;
}

void LinkIndex::Clear() {
  pending_ = 0;
  last_node_.clear();
  last_group_ = 0;
  last_valid_ = false;
  group_of_.Clear();
  groups_.assign(1, Group{});
  rows_.assign(1, RowState{});
  buckets_.assign(1, Bucket{});
  bucket_of_.Clear();
  row_by_trimmed_label_.Release();
  row_by_node_name_.Release();
  row_by_trimmed_title_.Release();
  topic_by_upper_name_.Release();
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
  Group g;
  g.empty_label = NewBucket();
  g.empty_title = NewBucket();
  groups_.push_back(std::move(g));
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

int LinkIndex::LabelBucketFor(int group, std::string_view label) {
  if (label.empty()) return groups_[Index(group)].empty_label;
  return TextBucket(group, 'L', TrimBlanks(label), true);
}

int LinkIndex::TitleBucketFor(int group, std::string_view title) {
  if (title.empty()) return groups_[Index(group)].empty_title;
  return TextBucket(group, 'T', TrimBlanks(title), true);
}

int LinkIndex::Lowest(int bucket, bool label) {
  Bucket& heap = buckets_[Index(bucket)];
  while (!heap.empty()) {
    const int row = heap.front();
    const RowState& state = rows_[Index(row)];
    if ((label ? state.label_bucket : state.title_bucket) == bucket) return row;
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
  Bucket& heap = buckets_[Index(bucket)];
  heap.push_back(row);
  std::push_heap(heap.begin(), heap.end(), std::greater<>());
}

void LinkIndex::Enter(const Table<LinkEntry>& directory, int row, int group) {
  rows_[Index(row)].group = group;
  std::vector<int>& rows = groups_[Index(group)].rows;
  rows.insert(std::lower_bound(rows.begin(), rows.end(), row), row);
  Place(row, LabelBucketFor(group, directory[row].Label), true);
  Place(row, TitleBucketFor(group, directory[row].Title), false);
}

void LinkIndex::EnterPending(const Table<LinkEntry>& directory) {
  if (pending_ == 0) return;
  const int row = pending_;
  pending_ = 0;
  Enter(directory, row, GroupOf(TrimBlanks(directory[row].NodeName)));
}

int LinkIndex::FindOrAddRow(Table<LinkEntry>& directory, std::string_view node,
                            std::string_view label, std::string_view title) {
  EnterPending(directory);
  if (const int g = FindGroup(TrimBlanks(node)); g != 0) {
    const Group& group = groups_[Index(g)];
    int row = 0;
    if (!label.empty() && !title.empty()) {
      // Registration never asks with both; the rule is still kept exactly.
      const std::string_view tl = TrimBlanks(label);
      const std::string_view tt = TrimBlanks(title);
      for (const int candidate : group.rows) {
        if (RowMatches(directory[candidate], tl, true, tt, true)) {
          row = candidate;
          break;
        }
      }
    } else if (!label.empty()) {
      // Rows without a Label match any label; rows with one must agree.
      const int same = TextBucket(g, 'L', TrimBlanks(label), false);
      row = FirstOf(Lowest(group.empty_label, true), same == 0 ? 0 : Lowest(same, true));
    } else if (!title.empty()) {
      const int same = TextBucket(g, 'T', TrimBlanks(title), false);
      row = FirstOf(Lowest(group.empty_title, false), same == 0 ? 0 : Lowest(same, false));
    } else if (!group.rows.empty()) {
      row = group.rows.front();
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
  const int from = rows_[Index(row)].group;
  const int to = GroupOf(trimmed);
  std::vector<int>& old_rows = groups_[Index(from)].rows;
  const auto at = std::lower_bound(old_rows.begin(), old_rows.end(), row);
  if (at != old_rows.end() && *at == row) old_rows.erase(at);
  std::vector<int>& new_rows = groups_[Index(to)].rows;
  new_rows.insert(std::lower_bound(new_rows.begin(), new_rows.end(), row), row);
  rows_[Index(row)].group = to;
  Place(row, LabelBucketFor(to, e.Label), true);
  Place(row, TitleBucketFor(to, e.Title), false);
}

void LinkIndex::SetLabel(Table<LinkEntry>& directory, int row, std::string_view label) {
  LinkEntry& e = directory[row];
  const bool same_bucket =
      e.Label.empty() == label.empty() && TrimBlanks(e.Label) == TrimBlanks(label);
  e.Label.assign(label);
  if (!same_bucket && row != pending_)
    Place(row, LabelBucketFor(rows_[Index(row)].group, label), true);
}

void LinkIndex::SetTitle(Table<LinkEntry>& directory, int row, std::string_view title) {
  LinkEntry& e = directory[row];
  const bool same_bucket =
      e.Title.empty() == title.empty() && TrimBlanks(e.Title) == TrimBlanks(title);
  e.Title.assign(title);
  if (!same_bucket && row != pending_)
    Place(row, TitleBucketFor(rows_[Index(row)].group, title), false);
}

void LinkIndex::BuildLookups(const Table<LinkEntry>& directory,
                             const Table<std::string>& topic_names, int topic_count) {
  // The matching structures have served their purpose.
  group_of_.Release();
  std::vector<Group>(1).swap(groups_);
  std::vector<RowState>(1).swap(rows_);
  std::vector<Bucket>(1).swap(buckets_);
  bucket_of_.Release();

  row_by_trimmed_label_.Release();
  row_by_node_name_.Release();
  row_by_trimmed_title_.Release();
  topic_by_upper_name_.Release();
  const int rows = directory.Count();
  row_by_trimmed_label_.Reserve(Index(rows));
  row_by_node_name_.Reserve(Index(rows));
  row_by_trimmed_title_.Reserve(Index(rows));
  for (int i = 1; i <= rows; ++i) {
    const LinkEntry& e = directory[i];
    // The first row holding a key keeps it.
    row_by_trimmed_label_.FindOrAdd(TrimBlanks(e.Label), i);
    row_by_node_name_.FindOrAdd(e.NodeName, i);
    row_by_trimmed_title_.FindOrAdd(TrimBlanks(e.Title), i);
  }
  const int topics = std::min(topic_count, topic_names.Count());
  topic_by_upper_name_.Reserve(Index(topics < 0 ? 0 : topics));
  std::string upper;
  for (int i = 1; i <= topics; ++i) {
    upper = toolkit::UpperText(topic_names[i]);
    topic_by_upper_name_.FindOrAdd(upper, i);
  }
}

int LinkIndex::RowWithTrimmedLabel(std::string_view trimmed_label) const {
  return row_by_trimmed_label_.Find(trimmed_label);
}

int LinkIndex::RowWithNodeName(std::string_view node) const { return row_by_node_name_.Find(node); }

int LinkIndex::RowWithTrimmedTitle(std::string_view trimmed_title) const {
  return row_by_trimmed_title_.Find(trimmed_title);
}

int LinkIndex::TopicWithUpperName(std::string_view upper_name) const {
  return topic_by_upper_name_.Find(upper_name);
}

}  // namespace hytra
