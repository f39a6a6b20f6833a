#include "guide/document_model.h"

#include <unistd.h>

#include <cerrno>
#include <utility>

namespace hytra {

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
    if (errno != ERANGE) return ".";
    buf.resize(buf.size() * 2);
  }
}

std::string FullPath(std::string_view name) {
  if (!name.empty() && name.front() == '/') return std::string(name);
  std::string dir = CurrentDirectory();
  if (dir.empty() || dir.back() != '/') dir += '/';
  dir += name;
  return dir;
}

}  // namespace hytra
