// Indexes over the link directory, so that its lookups answer with exactly
// the row a search from row 1 would find, without scanning every row.
#pragma once

namespace hytra {

class LinkIndex {
 public:
  void Clear() {}
};

}  // namespace hytra
