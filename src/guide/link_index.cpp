#include "guide/link_index.h"

#include <algorithm>
#include <cstring>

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

// Enters `key` with `row` unless an earlier row holds it already.
template <typename Map>
void KeepFirst(Map& map, std::string_view key, int row) {
  if (map.find(key) == map.end()) map.emplace(std::string(key), row);
}

}  // namespace

void LinkIndex::Clear() {
  group_of_.clear();
  groups_.assign(1, Group{});
  rows_.assign(1, RowState{});
  buckets_.assign(1, Bucket{});
  bucket_of_.clear();
  row_by_trimmed_label_.clear();
  row_by_node_name_.clear();
  row_by_trimmed_title_.clear();
  topic_by_upper_name_.clear();
}

int LinkIndex::NewBucket() {
  buckets_.emplace_back();
  return static_cast<int>(buckets_.size()) - 1;
}

int LinkIndex::GroupOf(std::string_view trimmed_node) {
  const auto it = group_of_.find(trimmed_node);
  if (it != group_of_.end()) return it->second;
  Group g;
  g.empty_label = NewBucket();
  g.empty_title = NewBucket();
  groups_.push_back(std::move(g));
  const int number = static_cast<int>(groups_.size()) - 1;
  group_of_.emplace(std::string(trimmed_node), number);
  return number;
}

int LinkIndex::TextBucket(int group, char kind, std::string_view trimmed, bool create) {
  // The key: the group number's bytes, the kind, then the text.
  key_.resize(sizeof group + 1);
  std::memcpy(key_.data(), &group, sizeof group);
  key_[sizeof group] = kind;
  key_.append(trimmed);
  const auto it = bucket_of_.find(std::string_view(key_));
  if (it != bucket_of_.end()) return it->second;
  if (!create) return 0;
  const int bucket = NewBucket();
  bucket_of_.emplace(key_, bucket);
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

int LinkIndex::FindOrAddRow(Table<LinkEntry>& directory, std::string_view node,
                            std::string_view label, std::string_view title) {
  const auto found = group_of_.find(TrimBlanks(node));
  if (found != group_of_.end()) {
    const int g = found->second;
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

  // A new row with three empty columns.
  directory.items.emplace_back();
  const int row = directory.Count();
  const int g = GroupOf(std::string_view());
  rows_.push_back(RowState{g, 0, 0});
  groups_[Index(g)].rows.push_back(row);
  Place(row, groups_[Index(g)].empty_label, true);
  Place(row, groups_[Index(g)].empty_title, false);
  return row;
}

void LinkIndex::SetNodeName(Table<LinkEntry>& directory, int row, std::string_view node) {
  LinkEntry& e = directory[row];
  const std::string_view trimmed = TrimBlanks(node);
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
  if (!same_bucket) Place(row, LabelBucketFor(rows_[Index(row)].group, label), true);
}

void LinkIndex::SetTitle(Table<LinkEntry>& directory, int row, std::string_view title) {
  LinkEntry& e = directory[row];
  const bool same_bucket =
      e.Title.empty() == title.empty() && TrimBlanks(e.Title) == TrimBlanks(title);
  e.Title.assign(title);
  if (!same_bucket) Place(row, TitleBucketFor(rows_[Index(row)].group, title), false);
}

void LinkIndex::BuildLookups(const Table<LinkEntry>& directory,
                             const Table<std::string>& topic_names, int topic_count) {
  // The matching structures have served their purpose.
  TextMap().swap(group_of_);
  std::vector<Group>(1).swap(groups_);
  std::vector<RowState>(1).swap(rows_);
  std::vector<Bucket>(1).swap(buckets_);
  TextMap().swap(bucket_of_);

  row_by_trimmed_label_.clear();
  row_by_node_name_.clear();
  row_by_trimmed_title_.clear();
  topic_by_upper_name_.clear();
  const int rows = directory.Count();
  row_by_trimmed_label_.reserve(Index(rows));
  row_by_node_name_.reserve(Index(rows));
  row_by_trimmed_title_.reserve(Index(rows));
  for (int i = 1; i <= rows; ++i) {
    const LinkEntry& e = directory[i];
    KeepFirst(row_by_trimmed_label_, TrimBlanks(e.Label), i);
    KeepFirst(row_by_node_name_, e.NodeName, i);
    KeepFirst(row_by_trimmed_title_, TrimBlanks(e.Title), i);
  }
  const int topics = std::min(topic_count, topic_names.Count());
  topic_by_upper_name_.reserve(Index(topics < 0 ? 0 : topics));
  std::string upper;
  for (int i = 1; i <= topics; ++i) {
    upper = toolkit::UpperText(topic_names[i]);
    KeepFirst(topic_by_upper_name_, upper, i);
  }
}

namespace {
template <typename Map>
int Lookup(const Map& map, std::string_view key) {
  const auto it = map.find(key);
  return it == map.end() ? 0 : it->second;
}
}  // namespace

int LinkIndex::RowWithTrimmedLabel(std::string_view trimmed_label) const {
  return Lookup(row_by_trimmed_label_, trimmed_label);
}

int LinkIndex::RowWithNodeName(std::string_view node) const {
  return Lookup(row_by_node_name_, node);
}

int LinkIndex::RowWithTrimmedTitle(std::string_view trimmed_title) const {
  return Lookup(row_by_trimmed_title_, trimmed_title);
}

int LinkIndex::TopicWithUpperName(std::string_view upper_name) const {
  return Lookup(topic_by_upper_name_, upper_name);
}

}  // namespace hytra
