#include "guide/link_log.h"

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cstring>
#include <limits>
#include <new>
#include <string>
#include <system_error>
#include <thread>
#include <type_traits>

#include "guide/byte_scan.h"
#include "guide/document_model.h"
#include "guide/link_index.h"
#include "guide/processors.h"

namespace hytra {

namespace {

// The kinds of request.
constexpr unsigned kLink = 0;
constexpr unsigned kTitledNode = 1;
constexpr unsigned kUntitledNode = 2;

// A request as written: one number holding the node's length and the kind,
// one the length of the label or title, then the bytes of the two. A number
// takes seven bits a byte, lowest first, every byte but the last at 128 or
// more: texts are short, so most requests begin with two bytes of numbers.
constexpr std::size_t kMostHeader = 10 + 5;

struct Request {
  unsigned kind;
  std::string_view node;
  std::string_view text;  // the label of a link, the title of an @NODE line
  LinkLog::Place end;     // where the next request begins
};

std::size_t NumberSize(std::uint64_t value) {
  std::size_t size = 1;
  for (; value >= 0x80; value >>= 7) ++size;
  return size;
}

char* PutNumber(char* p, std::uint64_t value) {
  while (value >= 0x80) {
    *p++ = static_cast<char>(value | 0x80);
    value >>= 7;
  }
  *p++ = static_cast<char>(value);
  return p;
}

const char* GetNumber(const char* p, std::uint64_t& value) {
  value = 0;
  for (unsigned shift = 0;; shift += 7) {
    const auto byte = static_cast<unsigned char>(*p++);
    value |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
    if (byte < 0x80) return p;
  }
}

// Starts loading a request: its numbers and texts often reach into the next
// cache line.
constexpr std::size_t kPrefetchReach = 48;
void PrefetchRequest(const char* base, LinkLog::Place at) {
  __builtin_prefetch(base + at);
  __builtin_prefetch(base + at + kPrefetchReach);
}

inline __attribute__((always_inline)) Request RequestAt(const char* base, LinkLog::Place at) {
  const char* p = base + at;
  std::uint64_t first = static_cast<unsigned char>(p[0]);
  std::uint64_t text_length = static_cast<unsigned char>(p[1]);
  const char* node = p + 2;
  // Most requests have two numbers of a byte each.
  if ((first | text_length) >= 0x80) node = GetNumber(GetNumber(p, first), text_length);
  const std::size_t node_length = first >> 2;
  const char* text = node + node_length;
  return Request{static_cast<unsigned>(first & 3), std::string_view(node, node_length),
                 std::string_view(text, text_length),
                 static_cast<LinkLog::Place>(text + text_length - base)};
}

constexpr std::uint32_t kNoRow = std::numeric_limits<std::uint32_t>::max();
// A column never given a text.
constexpr LinkLog::Place kNotSet = LinkLog::kNoText;

// A request of the log for the build, with its trimmed node name and that
// name's hash.
struct Loaded {
  std::string_view name;
  std::uint32_t hash;
  std::uint32_t ordinal;
  LinkLog::Place at;
};

// Puts the requests of one bucket (in their order) into `grouped` by hash
// and name, each name's requests kept in their order: a counting pass on
// the eight bits of the hash below the bucket's, then insertion, which
// keeps the order of equal names, within each of those small groups.
void GroupByName(const std::vector<Loaded>& bucket, unsigned shift, std::vector<Loaded>& grouped) {
  const auto before = [](const Loaded& a, const Loaded& b) {
    return a.hash != b.hash ? a.hash < b.hash : a.name < b.name;
  };
  const auto sort_small = [&before](Loaded* first, Loaded* last) {
    if (last - first < 2) return;
    if (last - first > 16) {
      std::stable_sort(first, last, before);
      return;
    }
    for (Loaded* i = first + 1; i < last; ++i) {
      const Loaded item = *i;
      Loaded* j = i;
      for (; j > first && before(item, *(j - 1)); --j) *j = *(j - 1);
      *j = item;
    }
  };
  grouped.resize(bucket.size());
  if (bucket.size() <= 16) {
    std::copy(bucket.begin(), bucket.end(), grouped.begin());
    sort_small(grouped.data(), grouped.data() + grouped.size());
    return;
  }
  std::array<std::uint32_t, 257> start{};
  const auto digit = [shift](const Loaded& q) { return (q.hash >> shift) & 255; };
  for (const Loaded& q : bucket) ++start[digit(q) + 1];
  for (std::size_t d = 1; d < start.size(); ++d) start[d] += start[d - 1];
  std::array<std::uint32_t, 256> next;
  std::copy(start.begin(), start.end() - 1, next.begin());
  for (const Loaded& q : bucket) grouped[next[digit(q)]++] = q;
  for (std::size_t d = 0; d < 256; ++d) {
    sort_small(grouped.data() + start[d], grouped.data() + start[d + 1]);
  }
}

// The requests of one node name, worked out in their order.
//
// A request with an empty label or title, or an @NODE line without a
// title, takes the name's first row, so only that row can have its Label or
// Title made empty again. A request with a label takes the lowest row whose
// Label is empty or trims to the same text. Rows with an empty Label other
// than the first only ever get one, so the lowest of them is found by a
// cursor that only moves on. Among the rows whose Label trims to one text,
// a row joins only when it is lower than all of them (it was the lowest
// empty row, and lower than the lowest of them, or it would not have been
// taken), and only the first row leaves, so each text's rows are a stack
// with the lowest on top. Titles go the same way.
class NameWork {
 public:
  explicit NameWork(LinkLog::HashFunction hash) : hash_(hash) {}

  // The requests of one name, in their order. Each row made is written at
  // the ordinal of the request that made it, in `rows`, and that ordinal is
  // marked in `made`.
  void Run(const char* base, const Loaded* requests, std::size_t count, LinkLog::Row* rows,
           std::uint64_t* made) {
    Start();
    out_ = rows;
    for (std::size_t i = 0; i < count; ++i) {
      const Request q = RequestAt(base, requests[i].at);
      const std::uint32_t ordinal = requests[i].ordinal;
      const LinkLog::Place at = requests[i].at;
      std::uint32_t row = kNoRow;
      if (q.kind == kUntitledNode) {
        row = FirstRow(ordinal);
      } else {
        const std::size_t side = q.kind == kLink ? kLabel : kTitle;
        if (q.text.empty()) {
          row = FirstRow(ordinal);
          MakeEmpty(side);
        } else {
          row = Match(side, TrimBlanks(q.text), ordinal);
        }
        Take(rows_[row].side[side], at, q.text);
      }
      Take(rows_[row].node, at, q.node);
    }
    for (const Row& row : rows_) {
      rows[row.ordinal] = LinkLog::Row{row.side[kLabel].at, row.node.at, row.side[kTitle].at};
      made[row.ordinal / 64] |= std::uint64_t{1} << (row.ordinal % 64);
    }
  }

 private:
  static constexpr std::size_t kLabel = 0;
  static constexpr std::size_t kTitle = 1;
  // A column's text: the request it was last given by, and the text.
  struct Column {
    LinkLog::Place at = kNotSet;
    std::string_view text;
  };
  struct Row {
    std::uint32_t ordinal = 0;  // of the request that made it
    std::array<bool, 2> empty{true, true};
    Column node;
    std::array<Column, 2> side;
  };
  // Gives a column the text of the request at `at`. A text the column holds
  // already, byte for byte, keeps the place it came from: most rows then
  // take their texts from the request that made them, so that the rows,
  // made in the order of those requests, read the log from front to back.
  static void Take(Column& column, LinkLog::Place at, std::string_view text) {
    if (column.at != kNotSet && column.text == text) return;
    column.at = at;
    column.text = text;
  }
  // One trimmed label or title of this name, and its stack of rows. The
  // slots are a table of their own rather than a TextMap: their keys are
  // views into the log, never copied, and a stamp empties the table for
  // the next name without a pass over it; there are as many names as
  // topics and link targets.
  struct Slot {
    std::string_view key;
    std::uint32_t stamp;  // the name it belongs to; others are free
    std::uint32_t top;    // index into stack_, or kNoRow
    std::uint32_t hash;
    std::uint32_t side;
  };
  struct StackEntry {
    std::uint32_t row;
    std::uint32_t below;
  };
  static constexpr std::size_t kFirstSlots = 16;

  void Start() {
    rows_.clear();
    stack_.clear();
    cursor_ = {1, 1};
    NewTable(kFirstSlots);
  }

  // An empty table of `size` slots, at the start of slots_.
  void NewTable(std::size_t size) {
    ++stamp_;
    if (slots_.size() < size) slots_.resize(size, Slot{{}, 0, kNoRow, 0, 0});
    mask_ = size - 1;
    used_ = 0;
  }

  std::uint32_t NewRow(std::uint32_t ordinal) {
    if (rows_.size() >= INT_MAX) throw std::bad_alloc();
    // The row is written out when the name is done.
    __builtin_prefetch(out_ + ordinal, 1);
    Row row;
    row.ordinal = ordinal;
    rows_.push_back(row);
    return static_cast<std::uint32_t>(rows_.size() - 1);
  }

  std::uint32_t FirstRow(std::uint32_t ordinal) {
    if (rows_.empty()) NewRow(ordinal);
    return 0;
  }

  // The first row's column on `side` is made empty.
  void MakeEmpty(std::size_t side) {
    Row& first = rows_[0];
    if (first.empty[side]) return;
    Slot& slot = slots_[SlotFor(side, first_key_[side])];
    slot.top = stack_[slot.top].below;  // the first row is the lowest, so on top
    first.empty[side] = true;
  }

  std::uint32_t LowestEmpty(std::size_t side) {
    if (rows_.empty()) return kNoRow;
    if (rows_[0].empty[side]) return 0;
    std::uint32_t& c = cursor_[side];
    while (c < rows_.size() && !rows_[c].empty[side]) ++c;
    return c < rows_.size() ? c : kNoRow;
  }

  // The slot of a text, made when it has none. At most three slots in four
  // are used, so that a probe ends soon; the table doubles as it fills.
  std::uint32_t SlotFor(std::size_t side, std::string_view key) {
    const std::uint32_t h = hash_(key) ^ (side == kTitle ? 0x5bd1e995u : 0u);
    for (std::size_t i = h & mask_;; i = (i + 1) & mask_) {
      const Slot& slot = slots_[i];
      if (slot.stamp != stamp_) break;
      if (slot.hash == h && slot.side == side && slot.key == key) {
        return static_cast<std::uint32_t>(i);
      }
    }
    if (4 * (used_ + 1) > 3 * (mask_ + 1)) Grow();
    ++used_;
    return Place(Slot{key, stamp_, kNoRow, h, static_cast<std::uint32_t>(side)});
  }

  std::uint32_t Place(const Slot& entry) {
    for (std::size_t i = entry.hash & mask_;; i = (i + 1) & mask_) {
      if (slots_[i].stamp != stamp_) {
        slots_[i] = entry;
        slots_[i].stamp = stamp_;
        return static_cast<std::uint32_t>(i);
      }
    }
  }

  void Grow() {
    grown_.clear();
    for (std::size_t i = 0; i <= mask_; ++i) {
      if (slots_[i].stamp == stamp_) grown_.push_back(slots_[i]);
    }
    const std::size_t used = used_;
    NewTable(2 * (mask_ + 1));
    for (const Slot& entry : grown_) Place(entry);
    used_ = used;
  }

  std::uint32_t Match(std::size_t side, std::string_view key, std::uint32_t ordinal) {
    const std::uint32_t slot_index = SlotFor(side, key);
    const std::uint32_t top = slots_[slot_index].top;
    const std::uint32_t same = top == kNoRow ? kNoRow : stack_[top].row;
    std::uint32_t row = std::min(LowestEmpty(side), same);
    if (row == kNoRow) row = NewRow(ordinal);
    Row& r = rows_[row];
    if (r.empty[side]) {
      Slot& slot = slots_[slot_index];
      stack_.push_back(StackEntry{row, slot.top});
      slot.top = static_cast<std::uint32_t>(stack_.size() - 1);
      r.empty[side] = false;
      if (row == 0) first_key_[side] = key;
    }
    return row;
  }

  LinkLog::HashFunction hash_;
  LinkLog::Row* out_ = nullptr;
  std::vector<Row> rows_;
  std::vector<StackEntry> stack_;
  std::vector<Slot> slots_;
  std::vector<Slot> grown_;
  std::size_t mask_ = 0;
  std::size_t used_ = 0;
  std::uint32_t stamp_ = 0;
  // The text the first row's Label and Title trim to, while not empty.
  std::array<std::string_view, 2> first_key_;
  std::array<std::uint32_t, 2> cursor_{1, 1};
};

// Works out the names of the buckets [first, last) of `sorted` (whose
// bucket b ends at bucket_end[b]), writing each row at the ordinal of the
// request that made it in `rows`, and marking that ordinal in `made`.
// `shift` puts a hash's bucket in its low bits.
template <typename Entry>
void WorkOutNames(LinkLog::HashFunction hash, unsigned shift, const char* base,
                  const Entry* sorted, const std::vector<std::uint32_t>& bucket_end,
                  std::size_t first, std::size_t last, LinkLog::Row* rows, std::uint64_t* made) {
  // A bucket's requests are grouped by their names, which share their hash
  // (names with the same hash are told apart by their text), each name's
  // requests kept in their order; each group is one name's.
  NameWork work(hash);
  std::vector<Loaded> bucket;
  std::vector<Loaded> grouped;
  std::size_t begin = first == 0 ? 0 : bucket_end[first - 1];
  const std::size_t end_of_all = last == 0 ? 0 : bucket_end[last - 1];
  constexpr std::size_t kAhead = 16;  // requests whose texts are loaded ahead
  for (std::size_t i = begin; i < end_of_all && i < begin + kAhead; ++i) {
    PrefetchRequest(base, sorted[i].at);
  }
  for (std::size_t b = first; b < last; ++b) {
    const std::size_t end = bucket_end[b];
    bucket.clear();
    for (std::size_t i = begin; i < end; ++i) {
      if (i + kAhead < end_of_all) PrefetchRequest(base, sorted[i + kAhead].at);
      const std::string_view name = TrimBlanks(RequestAt(base, sorted[i].at).node);
      bucket.push_back(Loaded{name, hash(name), sorted[i].ordinal, sorted[i].at});
    }
    begin = end;
    GroupByName(bucket, shift - 8, grouped);
    for (std::size_t from = 0; from < grouped.size();) {
      std::size_t to = from + 1;
      while (to < grouped.size() && grouped[to].hash == grouped[from].hash &&
             grouped[to].name == grouped[from].name) {
        ++to;
      }
      work.Run(base, grouped.data() + from, to - from, rows, made);
      from = to;
    }
  }
}

}  // namespace

LinkLog::LinkLog() : LinkLog(TextHash) {}
LinkLog::LinkLog(HashFunction hash) : hash_(hash), bucket_sizes_(kBuckets, 0) {}

void LinkLog::Clear() {
  LargeVector<char>().swap(text_);
  std::fill(bucket_sizes_.begin(), bucket_sizes_.end(), 0);
  count_ = 0;
}

void LinkLog::Reserve(std::size_t bytes) { text_.reserve(bytes); }

void LinkLog::AddNodeLine(std::string_view node, std::string_view title, bool has_title) {
  Add(has_title ? kTitledNode : kUntitledNode, node, has_title ? title : std::string_view());
}

void LinkLog::AddLink(std::string_view node, std::string_view label) { Add(kLink, node, label); }

void LinkLog::Add(unsigned kind, std::string_view node, std::string_view text) {
  // Rows are numbered with an int, and every request may make one.
  if (count_ >= INT_MAX) throw std::bad_alloc();
  Write(text_, kind, node, text);
  ++bucket_sizes_[hash_(TrimBlanks(node)) >> kBucketShift];
  ++count_;
}

LinkLog::Place LinkLog::Write(LargeVector<char>& bytes, unsigned kind, std::string_view node,
                              std::string_view text) {
  // Places are 32 bits. A link's request is no longer than its markup, and
  // a topic's at most one and a half times its @NODE line (a bare "@NODE"
  // and its line end give nine bytes), so the requests of a working copy of
  // at most 2 GiB stay under 3 GiB; a log that would pass 4 GiB fails as
  // memory would.
  const std::size_t at = bytes.size();
  if (at + kMostHeader + node.size() + text.size() + kPrefetchReach >= kNoText) {
    throw std::bad_alloc();
  }
  const std::uint64_t first = std::uint64_t{node.size()} << 2 | kind;
  bytes.resize(at + NumberSize(first) + NumberSize(text.size()) + node.size() + text.size());
  char* p = PutNumber(PutNumber(bytes.data() + at, first), text.size());
  if (!node.empty()) std::memcpy(p, node.data(), node.size());
  if (!text.empty()) std::memcpy(p + node.size(), text.data(), text.size());
  return static_cast<Place>(at);
}

LinkLog::Place LinkLog::WriteLink(LargeVector<char>& bytes, std::string_view node,
                                  std::string_view label) {
  return Write(bytes, kLink, node, label);
}

LinkLog::Texts LinkLog::LongTextsAt(const char* bytes, Place at) {
  const Request q = RequestAt(bytes, at);
  return Texts{q.node, q.text};
}

std::string LinkLog::FirstTitleOf(std::string_view node) const {
  // The rows of one trimmed name come from that name's requests alone, in
  // their order; the row asked for is among them.
  const std::string_view name = TrimBlanks(node);
  const char* const base = text_.data();
  std::vector<Loaded> requests;
  Place at = 0;
  for (std::uint32_t i = 0; i < count_; ++i) {
    const Request q = RequestAt(base, at);
    if (const std::string_view trimmed = TrimBlanks(q.node); trimmed == name) {
      // Numbered among the name's own requests: the rows keep their order.
      requests.push_back(Loaded{trimmed, 0, static_cast<std::uint32_t>(requests.size()), at});
    }
    at = q.end;
  }
  std::vector<Row> rows(requests.size());
  std::vector<std::uint64_t> made(requests.size() / 64 + 1, 0);
  NameWork work(hash_);
  work.Run(base, requests.data(), requests.size(), rows.data(), made.data());
  for (std::size_t o = 0; o < requests.size(); ++o) {
    if ((made[o / 64] >> (o % 64) & 1) == 0) continue;
    const Row& row = rows[o];
    if (row.title == kNotSet || RequestAt(base, row.node).node != node) continue;
    const std::string_view title = RequestAt(base, row.title).text;
    if (!title.empty()) return std::string(title);
  }
  return {};
}

void LinkLog::Build(LinkTable& directory, int threads) {
  const std::size_t n = count_;
  // Room after the last request, so that loading the line after any
  // request's header stays inside the text.
  text_.resize(text_.size() + kPrefetchReach);
  const char* base = text_.data();

  // The requests put into buckets by the top bits of their node's hash, in
  // their own order within each bucket: the log is read once from front to
  // back, and each request goes to its bucket, whose size Add counted.
  LargeArray<Entry> sorted(n, LargeArray<Entry>::kAsGiven);
  std::vector<std::uint32_t> bucket_end(kBuckets);
  {
    std::uint32_t start = 0;
    for (std::size_t b = 0; b < kBuckets; ++b) {
      bucket_end[b] = start;
      start += bucket_sizes_[b];
    }
    Place at = 0;
    for (std::uint32_t i = 0; i < n; ++i) {
      const Request q = RequestAt(base, at);
      sorted[bucket_end[hash_(TrimBlanks(q.node)) >> kBucketShift]++] = Entry{i, at};
      at = q.end;
    }
  }

  // Each name's requests worked out, those of the buckets of the first half
  // of the requests and of the second half apart: on two threads where the
  // process may run on more than one processor. The row a request made is
  // written at its ordinal + 1, and the ordinal marked in `made`; row 0 is
  // the directory's empty one.
  LargeVector<Row> rows(n + 1);
  std::vector<std::uint64_t> made(n / 64 + 1, 0);
  std::size_t half = 0;  // the first bucket of the second half
  while (half < kBuckets && bucket_end[half] < n / 2) ++half;
  const bool two =
      threads == 2 || (threads == 0 && n >= kTwoThreadsFrom && MoreThanOneProcessor());
  if (!two) {
    WorkOutNames(hash_, kBucketShift, base, sorted.data(), bucket_end, 0, kBuckets,
                 rows.data() + 1, made.data());
  } else {
    std::vector<std::uint64_t> made_later(made.size(), 0);
    std::exception_ptr failure;
    const auto second_half = [&] {
      try {
        WorkOutNames(hash_, kBucketShift, base, sorted.data(), bucket_end, half, kBuckets,
                     rows.data() + 1, made_later.data());
      } catch (...) {
        failure = std::current_exception();
      }
    };
    // Where no thread can be started, this one works out both halves.
    std::thread later;
    try {
      later = std::thread(second_half);
    } catch (const std::system_error&) {
    }
    try {
      WorkOutNames(hash_, kBucketShift, base, sorted.data(), bucket_end, 0, half,
                   rows.data() + 1, made.data());
    } catch (...) {
      if (later.joinable()) later.join();
      throw;
    }
    if (later.joinable()) {
      later.join();
    } else {
      second_half();
    }
    if (failure) std::rethrow_exception(failure);
    for (std::size_t w = 0; w < made.size(); ++w) made[w] |= made_later[w];
  }
  LargeArray<Entry>().swap(sorted);

  // The rows in the order they were made, moved down over the requests
  // that made none: a row only ever moves down.
  std::size_t count = 1;
  for (std::size_t w = 0; w < made.size(); ++w) {
    for (std::uint64_t bits = made[w]; bits != 0; bits &= bits - 1) {
      rows[count++] = rows[w * 64 + static_cast<std::size_t>(std::countr_zero(bits)) + 1];
    }
  }
  // The room left behind the rows is given back.
  rows.resize(count);
  FrontRelease(rows.data() + count).Upto((n + 1 - count) * sizeof(Row));
  directory.TakeRows(std::move(text_), std::move(rows));
  Clear();
}

}  // namespace hytra
