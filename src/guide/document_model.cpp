/*
 * Link rows stay a request log until something reads them; SettleNow then builds them in a second
 * table and moves the result over, so later reads go straight to the rows. Swapping two documents
 * also has to re-aim their lookups. The path functions put the current directory before a relative
 * name and resolve no dots or links.
 */
#include "guide/document_model.h"

#include <unistd.h>

#include <cerrno>
#include <new>
#include <utility>

#include "guide/link_log.h"

namespace hytra {

LinkTable::LinkTable() { Clear(); }
LinkTable::~LinkTable() = default;
LinkTable::LinkTable(LinkTable&& other) noexcept = default;
LinkTable& LinkTable::operator=(LinkTable&& other) noexcept = default;

void LinkTable::Clear() {
  // Swapping in a new vector gives up the old block, which clear() would keep. One row stays, so
  // Count() is 1 - 1 = 0.
  LargeVector<LinkLog::Row>(1).swap(rows_);
  LargeVector<char>().swap(text_);
  pending_.reset();
  out_of_memory_ = false;
}

void LinkTable::BuildOnFirstUse(LinkLog&& log) {
  Clear();
  pending_ = std::make_unique<LinkLog>(std::move(log));
}

void LinkTable::TakeRows(LargeVector<char>&& texts, LargeVector<LinkLog::Row>&& rows) {
  assert(!rows.empty());
  rows_ = std::move(rows);
  text_ = std::move(texts);
  pending_.reset();
  out_of_memory_ = false;
}

std::string LinkTable::PendingTitleOf(std::string_view node) const {
  assert(pending_);
  return pending_->FirstTitleOf(node);
}

void LinkTable::SettleNow() const {
  // Emptied before Build runs, so a failed build is not tried again on the next read.
  const std::unique_ptr<LinkLog> log = std::move(pending_);
  try {
    LinkTable built;
    log->Build(built);
    rows_ = std::move(built.rows_);
    text_ = std::move(built.text_);
  } catch (const std::bad_alloc&) {
    // The log is let go with what was made of it; the directory is left
    // with row 0 alone.
    out_of_memory_ = true;
  }
}

void SwapDocuments(Document& a, Document& b) {
  std::swap(a, b);
  // The lookups point at their own document's directory.
  a.links.MovedTo(a.LinkDirectory, a.TopicNames);
  b.links.MovedTo(b.LinkDirectory, b.TopicNames);
}

std::string CurrentDirectory() {
  std::string buf(4096, '\0');
  for (;;) {
    if (::getcwd(buf.data(), buf.size()) != nullptr) {
      buf.resize(std::char_traits<char>::length(buf.c_str()));
      return buf;
    }
    // ERANGE means the buffer was too short, so it doubles, 4096 to 8192.
    if (errno != ERANGE) return ".";
    buf.resize(buf.size() * 2);
  }
}

std::string FullPath(std::string_view name) {
  if (!name.empty() && name.front() == '/') return std::string(name);
  std::string dir = CurrentDirectory();
  // In the root directory this gives "/a", not "//a".
  if (dir.empty() || dir.back() != '/') dir += '/';
  dir += name;
  return dir;
}

}  // namespace hytra
