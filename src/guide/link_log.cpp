#include "guide/link_log.h"

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cstring>
#include <limits>
#include <new>
#include <random>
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

std::uint64_t Load64(const char* p) {
  std::uint64_t v = 0;
  std::memcpy(&v, p, sizeof v);
  return v;
}

std::uint32_t Load32(const char* p) {
  std::uint32_t v = 0;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// Whether two texts of the same size are the same, inline: the build
// compares a few short names and labels for every request.
inline bool SameBytes(const char* a, const char* b, std::size_t size) {
  if (size > 16) return std::memcmp(a, b, size) == 0;
  if (size >= 8) {
    return ((Load64(a) ^ Load64(b)) | (Load64(a + size - 8) ^ Load64(b + size - 8))) == 0;
  }
  if (size >= 4) {
    return ((Load32(a) ^ Load32(b)) | (Load32(a + size - 4) ^ Load32(b + size - 4))) == 0;
  }
  for (std::size_t i = 0; i < size; ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

inline bool Same(std::string_view a, std::string_view b) {
  return a.size() == b.size() && SameBytes(a.data(), b.data(), a.size());
}

// The log's own hash of texts, taken inline for most requests three times:
// a seed drawn once per run, so that a document cannot be written to make
// its names collide, and words of eight bytes mixed in, the last one to
// eight bytes with loads of fixed size.
class SeededHash {
 public:
  SeededHash() : seed_(Seed()) {}
  std::uint32_t operator()(std::string_view key) const {
    const char* p = key.data();
    const std::size_t n = key.size();
    std::uint64_t h = seed_ + n;
    std::size_t i = 0;
    for (; i + 8 < n; i += 8) h = Mix(h ^ Load64(p + i));
    std::uint64_t last = 0;
    if (n - i == 8) {
      last = Load64(p + i);
    } else if (n - i >= 4) {
      last = std::uint64_t{Load32(p + i)} << 32 | Load32(p + n - 4);
    } else if (n > i) {
      const auto byte = [p](std::size_t at) {
        return std::uint64_t{static_cast<unsigned char>(p[at])};
      };
      last = byte(i) << 16 | byte(i + (n - i) / 2) << 8 | byte(n - 1);
    }
    h = Mix(h ^ last) * 0x94D049BB133111EBull;
    return static_cast<std::uint32_t>(h ^ (h >> 32));
  }

 private:
  static std::uint64_t Mix(std::uint64_t h) {
    h *= 0xBF58476D1CE4E5B9ull;
    return h ^ (h >> 29);
  }
  static std::uint64_t Seed() {
    static const std::uint64_t seed = [] {
      std::random_device device;
      return (std::uint64_t{device()} << 32) ^ device();
    }();
    return seed;
  }
  std::uint64_t seed_;
};

// A hash given to the log, for tests that make texts collide.
struct GivenHash {
  LinkLog::HashFunction function;
  std::uint32_t operator()(std::string_view key) const { return function(key); }
};

// A request of the log for the build, read once: its kind and texts, its
// place and its place in the order of all requests, and the next request
// of its name, or kNoRow.
struct Loaded {
  std::string_view node;
  std::string_view text;
  LinkLog::Place at;
  std::uint32_t ordinal;
  unsigned kind;
  std::uint32_t next;
};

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
template <typename Hash>
class NameWork {
 public:
  explicit NameWork(Hash hash) : hash_(hash) {}

  // The requests of one name, from requests[first] along their `next`.
  // Each row made is written at the ordinal of the request that made it, in
  // `rows`, and that ordinal is marked in `made`.
  void Run(const Loaded* requests, std::uint32_t first, LinkLog::Row* rows, std::uint64_t* made) {
    Start();
    out_ = rows;
    for (std::uint32_t i = first; i != kNoRow; i = requests[i].next) {
      const Loaded& q = requests[i];
      std::uint32_t row = kNoRow;
      if (q.kind == kUntitledNode) {
        row = FirstRow(q.ordinal);
      } else {
        const std::size_t side = q.kind == kLink ? kLabel : kTitle;
        if (q.text.empty()) {
          row = FirstRow(q.ordinal);
          MakeEmpty(side);
        } else {
          row = Match(side, TrimBlanks(q.text), q.ordinal);
        }
        Take(rows_[row].side[side], q.at, q.text);
      }
      Take(rows_[row].node, q.at, q.node);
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
    const char* data = nullptr;
    std::uint32_t size = 0;
    LinkLog::Place at = kNotSet;
  };
  struct Row {
    Column node;
    std::array<Column, 2> side;
    std::uint32_t ordinal = 0;  // of the request that made it
    std::array<bool, 2> empty{true, true};
  };
  // Gives a column the text of the request at `at`. A text the column holds
  // already, byte for byte, keeps the place it came from: most rows then
  // take their texts from the request that made them, so that the rows,
  // made in the order of those requests, read the log from front to back.
  static void Take(Column& column, LinkLog::Place at, std::string_view text) {
    if (column.at != kNotSet && column.size == text.size() &&
        SameBytes(column.data, text.data(), text.size())) {
      return;
    }
    column.data = text.data();
    column.size = static_cast<std::uint32_t>(text.size());
    column.at = at;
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
    rows_.emplace_back().ordinal = ordinal;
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
      if (slot.hash == h && slot.side == side && Same(slot.key, key)) {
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

  Hash hash_;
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

// The requests of one bucket, put together by their trimmed node names:
// each name's requests are chained by `next` in their order, and the names
// are kept in the order of their first requests. A table of the names,
// emptied for the next bucket by a stamp, finds each request's name; at
// most three slots in four are used, and it doubles as it fills.
template <typename Hash>
class BucketNames {
 public:
  explicit BucketNames(Hash hash) : hash_(hash) {}

  // Empties the bucket for about `requests` requests, of fewer names.
  void Start(std::size_t requests) {
    requests_.clear();
    firsts_.clear();
    std::size_t size = 16;
    while (size < requests / 2 && size < kMostFirstSlots) size *= 2;
    NewTable(size);
  }
  // Adds the request at `at` of `base`, the next one of the bucket.
  void Add(const char* base, LinkLog::Place at, std::uint32_t ordinal) {
    const Request q = RequestAt(base, at);
    const std::string_view name = TrimBlanks(q.node);
    const std::uint32_t h = hash_(name);
    const auto index = static_cast<std::uint32_t>(requests_.size());
    requests_.push_back(Loaded{q.node, q.text, at, ordinal, q.kind, kNoRow});
    for (std::size_t i = h & mask_;; i = (i + 1) & mask_) {
      Slot& slot = slots_[i];
      if (slot.stamp != stamp_) break;
      if (slot.hash == h && Same(slot.name, name)) {
        requests_[slot.last].next = index;
        slot.last = index;
        return;
      }
    }
    if (4 * (firsts_.size() + 1) > 3 * (mask_ + 1)) Grow();
    Place(Slot{name, stamp_, h, index});
    firsts_.push_back(index);
  }
  const Loaded* Requests() const { return requests_.data(); }
  // The first request of each name, in order.
  const std::vector<std::uint32_t>& Firsts() const { return firsts_; }

 private:
  struct Slot {
    std::string_view name;
    std::uint32_t stamp;  // the bucket it belongs to; others are free
    std::uint32_t hash;
    std::uint32_t last;  // the name's last request so far
  };
  static constexpr std::size_t kMostFirstSlots = 1024;

  void NewTable(std::size_t size) {
    ++stamp_;
    if (slots_.size() < size) slots_.resize(size, Slot{{}, 0, 0, 0});
    mask_ = size - 1;
  }
  void Place(const Slot& entry) {
    std::size_t i = entry.hash & mask_;
    while (slots_[i].stamp == stamp_) i = (i + 1) & mask_;
    slots_[i] = entry;
    slots_[i].stamp = stamp_;
  }
  void Grow() {
    grown_.clear();
    for (std::size_t i = 0; i <= mask_; ++i) {
      if (slots_[i].stamp == stamp_) grown_.push_back(slots_[i]);
    }
    NewTable(2 * (mask_ + 1));
    for (const Slot& entry : grown_) Place(entry);
  }

  Hash hash_;
  std::vector<Loaded> requests_;
  std::vector<std::uint32_t> firsts_;
  std::vector<Slot> slots_;
  std::vector<Slot> grown_;
  std::size_t mask_ = 0;
  std::uint32_t stamp_ = 0;
};

// One request for the build: its place in the order of the requests, and
// where it is in the log.
struct Entry {
  std::uint32_t ordinal;
  LinkLog::Place at;
};

// Works out the names of the buckets [first, last) of `sorted` (whose
// bucket b ends at bucket_end[b]), writing each row at the ordinal of the
// request that made it in `rows`, and marking that ordinal in `made`.
template <typename Hash>
void WorkOutNames(Hash hash, const char* base, const Entry* sorted,
                  const std::vector<std::uint32_t>& bucket_end, std::size_t first,
                  std::size_t last, LinkLog::Row* rows, std::uint64_t* made) {
  NameWork<Hash> work(hash);
  BucketNames<Hash> names(hash);
  std::size_t begin = first == 0 ? 0 : bucket_end[first - 1];
  const std::size_t end_of_all = last == 0 ? 0 : bucket_end[last - 1];
  constexpr std::size_t kAhead = 16;  // requests whose texts are loaded ahead
  for (std::size_t i = begin; i < end_of_all && i < begin + kAhead; ++i) {
    PrefetchRequest(base, sorted[i].at);
  }
  for (std::size_t b = first; b < last; ++b) {
    const std::size_t end = bucket_end[b];
    names.Start(end - begin);
    for (std::size_t i = begin; i < end; ++i) {
      if (i + kAhead < end_of_all) PrefetchRequest(base, sorted[i + kAhead].at);
      names.Add(base, sorted[i].at, sorted[i].ordinal);
    }
    begin = end;
    for (const std::uint32_t name : names.Firsts()) work.Run(names.Requests(), name, rows, made);
  }
}

// Calls `f` with the log's hash: the one given, or the log's own.
template <typename F>
decltype(auto) WithHash(LinkLog::HashFunction given, F&& f) {
  if (given != nullptr) return f(GivenHash{given});
  return f(SeededHash());
}

// The requests are put into buckets by the top bits of their node's hash
// before their names are worked out.
constexpr unsigned kBucketShift = 21;
constexpr std::size_t kBuckets = std::size_t{1} << (32 - kBucketShift);
// Below this many requests, one thread works the names out.
constexpr std::size_t kTwoThreadsFrom = 1 << 16;

template <typename Hash>
std::size_t BucketOf(Hash hash, std::string_view node) {
  return hash(TrimBlanks(node)) >> kBucketShift;
}

// Works out the rows of the `n` requests of the log at `base`, with
// bucket_sizes[b] of them in bucket b: each row is written at the ordinal
// + 1 of the request that made it in `rows` (of n + 1 rows), and that
// ordinal is marked in `made`. The names of the buckets of the first half
// of the requests and of the second half are worked out apart, on two
// threads when `two`.
template <typename Hash>
void WorkOutRows(Hash hash, const char* base, std::size_t n,
                 const std::vector<std::uint32_t>& bucket_sizes, bool two, LinkLog::Row* rows,
                 std::vector<std::uint64_t>& made) {
  // The requests put into buckets, in their own order within each bucket:
  // the log is read once from front to back, and each request goes to its
  // bucket, whose size Add counted.
  LargeArray<Entry> sorted(n, LargeArray<Entry>::kAsGiven);
  std::vector<std::uint32_t> bucket_end(kBuckets);
  std::uint32_t start = 0;
  for (std::size_t b = 0; b < kBuckets; ++b) {
    bucket_end[b] = start;
    start += bucket_sizes[b];
  }
  LinkLog::Place at = 0;
  for (std::uint32_t i = 0; i < n; ++i) {
    const Request q = RequestAt(base, at);
    sorted[bucket_end[BucketOf(hash, q.node)]++] = Entry{i, at};
    at = q.end;
  }

  std::size_t half = 0;  // the first bucket of the second half
  while (half < kBuckets && bucket_end[half] < n / 2) ++half;
  if (!two) {
    WorkOutNames(hash, base, sorted.data(), bucket_end, 0, kBuckets, rows, made.data());
    return;
  }
  std::vector<std::uint64_t> made_later(made.size(), 0);
  std::exception_ptr failure;
  const auto second_half = [&] {
    try {
      WorkOutNames(hash, base, sorted.data(), bucket_end, half, kBuckets, rows,
                   made_later.data());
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
    WorkOutNames(hash, base, sorted.data(), bucket_end, 0, half, rows, made.data());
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

}  // namespace

LinkLog::LinkLog() : LinkLog(nullptr) {}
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
  ++bucket_sizes_[WithHash(hash_, [node](auto hash) { return BucketOf(hash, node); })];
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
    if (TrimBlanks(q.node) == name) {
      // Numbered among the name's own requests: the rows keep their order.
      const auto ordinal = static_cast<std::uint32_t>(requests.size());
      if (ordinal > 0) requests.back().next = ordinal;
      requests.push_back(Loaded{q.node, q.text, at, ordinal, q.kind, kNoRow});
    }
    at = q.end;
  }
  if (requests.empty()) return {};
  std::vector<Row> rows(requests.size());
  std::vector<std::uint64_t> made(requests.size() / 64 + 1, 0);
  WithHash(hash_, [&](auto hash) {
    NameWork<decltype(hash)>(hash).Run(requests.data(), 0, rows.data(), made.data());
  });
  for (std::size_t o = 0; o < requests.size(); ++o) {
    if ((made[o / 64] >> (o % 64) & 1) == 0) continue;
    const Row& row = rows[o];
    if (row.title == kNotSet || NodeAt(base, row.node) != node) continue;
    const std::string_view title = TextAt(base, row.title);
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

  // The row a request made is written at its ordinal + 1, and the ordinal
  // marked in `made`; row 0 is the directory's empty one.
  LargeVector<Row> rows(n + 1);
  std::vector<std::uint64_t> made(n / 64 + 1, 0);
  const bool two =
      threads == 2 || (threads == 0 && n >= kTwoThreadsFrom && MoreThanOneProcessor());
  WithHash(hash_, [&](auto hash) {
    WorkOutRows(hash, base, n, bucket_sizes_, two, rows.data() + 1, made);
  });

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
