// A generated document with the density of real ones, the same bytes on
// every run: per topic an @NODE line with a quoted title, about 24 lines of
// text with some style markup, 5.5 lines with link markup (common labels
// such as " Next " to neighbouring topics, others to random topics), and
// @ENDNODE for nine topics in ten. 100 MB give about 80,000 topics and
// 407,000 link directory rows.
#pragma once

#include <cstdint>
#include <string>

namespace bench {

// A document of at least `bytes` bytes.
std::string MakeDocument(std::int64_t bytes);

}  // namespace bench
