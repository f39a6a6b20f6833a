// The link directory's changes, written down while registration reads the
// document and applied after it, one node name at a time.
//
// Every @NODE line and every link asks the directory for the first row with
// its node name (and a matching label or title), or a new row, and then
// changes that row. A row never changes its node name, blanks at the ends
// not counting, so rows with different names never meet: each name's rows
// can be worked out on their own, in the order of that name's requests, and
// the rows of all names then numbered in the order they were made. The
// directory that comes out is exactly the one the requests, made one by one
// with a search from row 1, would have left. Working name by name keeps the
// memory each step touches small, where a directory of hundreds of
// thousands of rows searched and changed in document order would send most
// of the time into waiting for memory.
//
// Every text of a row is the text of one request, so the directory keeps
// the log's bytes as its texts, and a row is where its three texts are in
// them: the rows are then made without copying a text or taking memory for
// them.
#pragma once

#include <climits>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "guide/large_memory.h"

namespace hytra {

class LinkTable;

class LinkLog {
 public:
  // A hash of texts, given for tests that make names collide.
  using HashFunction = std::uint32_t (*)(std::string_view);
  // With the log's own hash, seeded once per run; a null `hash` is that one
  // too.
  LinkLog();
  explicit LinkLog(HashFunction hash);

  // Forgets every request and gives the memory back.
  void Clear();
  // Makes room for about `bytes` of requests up front.
  void Reserve(std::size_t bytes);

  // An @NODE line: the first row for `node` whose Title is empty or, blanks
  // at the ends not counting, equal to `title`; with no title, or an empty
  // one, simply the first row for `node`. The row gets `node` as its
  // NodeName and, when the line has a title, `title` as its Title.
  void AddNodeLine(std::string_view node, std::string_view title, bool has_title);
  // A link: the same with the label and the Label; an empty label takes the
  // first row for `node`. The row gets `label` and `node`.
  void AddLink(std::string_view node, std::string_view label);

  // How many requests are written down.
  std::size_t Count() const { return count_; }

  // The Title of the first row, of those the requests leave, whose
  // NodeName is `node` and whose Title is not empty; empty when there is
  // none. It is worked out from the requests of that one name, without the
  // rows of the others.
  std::string FirstTitleOf(std::string_view node) const;

  // Replaces the rows of `directory` with the ones the requests leave,
  // handing the log's bytes to it as their texts, and forgets the requests.
  // The names are worked out on two threads, each over half of the
  // requests, where the process may run on more than one processor and the
  // requests are many; `threads` 1 or 2 chooses instead, for comparing the
  // two, whose directories are the same.
  void Build(LinkTable& directory, int threads = 0);

  // Where a request is written in the log.
  using Place = std::uint32_t;
  // The place of no request: an empty text.
  static constexpr Place kNoText = UINT32_MAX;
  // A row of the directory as places in a log's bytes: its Label and its
  // Title are the texts (labels or titles) of the requests at `label` and
  // `title`, its NodeName the node of the request at `node`.
  struct Row {
    Place label = kNoText;
    Place node = kNoText;
    Place title = kNoText;
  };
  // The node and the label or title of the request at `at` of a log's bytes.
  struct Texts {
    std::string_view node;
    std::string_view text;
  };
  static Texts TextsAt(const char* bytes, Place at) {
    // Most requests begin with two numbers of one byte each (see Write).
    const auto* p = reinterpret_cast<const unsigned char*>(bytes + at);
    if ((p[0] | p[1]) >= 0x80) return LongTextsAt(bytes, at);
    const char* node = bytes + at + 2;
    const std::size_t node_length = p[0] >> 2;
    return Texts{std::string_view(node, node_length), std::string_view(node + node_length, p[1])};
  }
  static std::string_view NodeAt(const char* bytes, Place at) {
    return at == kNoText ? std::string_view() : TextsAt(bytes, at).node;
  }
  static std::string_view TextAt(const char* bytes, Place at) {
    return at == kNoText ? std::string_view() : TextsAt(bytes, at).text;
  }
  // Writes a link's request at the end of `bytes`, as the log does, and
  // returns its place: the directory's own rows keep their texts this way.
  static Place WriteLink(LargeVector<char>& bytes, std::string_view node, std::string_view label);

 private:
  static Texts LongTextsAt(const char* bytes, Place at);
  static Place Write(LargeVector<char>& bytes, unsigned kind, std::string_view node,
                     std::string_view text);
  void Add(unsigned kind, std::string_view node, std::string_view text);

  HashFunction hash_;  // null for the log's own
  LargeVector<char> text_;
  std::vector<std::uint32_t> bucket_sizes_;  // requests in each bucket of the build
  std::size_t count_ = 0;
};

}  // namespace hytra
