// Indexes over the link directory and the topic names, so that every lookup
// answers with exactly the row (or entry) that a search from row 1 would
// find, without scanning every row. A 100 MB document has hundreds of
// thousands of rows.
#pragma once

#include <string>
#include <string_view>

namespace hytra {

class LinkIndex {
 public:
  // Forgets everything; registration starts with this.
  void Clear();

  // Lookups for the topic display, valid after a successful registration.
  // Each returns the first matching row or entry, or 0 when none matches.

  // First LinkDirectory row whose Label, blanks removed at both ends, equals
  // `trimmed_label` (already trimmed by the caller).
  int RowWithTrimmedLabel(std::string_view trimmed_label) const;
  // First LinkDirectory row whose NodeName equals `node` exactly.
  int RowWithNodeName(std::string_view node) const;
  // First LinkDirectory row whose Title, trimmed, equals `trimmed_title`.
  int RowWithTrimmedTitle(std::string_view trimmed_title) const;
  // First TopicNames entry whose name in upper case equals `upper_name`.
  int TopicWithUpperName(std::string_view upper_name) const;

  // (The registration's own structures for FindOrAddLink live here too.)
};

}  // namespace hytra
