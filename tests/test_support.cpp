/*
 * Builds the surroundings that tests run in, and turns results into plain values they can compare.
 * A scratch directory becomes the process's current directory until it is destroyed, so scratch
 * directories that overlap must end in the reverse order of their creation. A viewer ties a record
 * to a toolkit on a headless screen, and page helpers lay out source lines, put them on show and
 * read the selected label back. Other helpers write a document's index as text, list the corpus
 * and run shell commands.
 */
#include "test_support.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "presentation/draw_page.h"

namespace hytra::testing {

ViewerWindowFixture::ViewerWindowFixture(int columns, int rows) : v_(columns, rows) {
  RegisterViewerWindows(v_.r);
}

std::string IndexText(const Document& r) {
  std::ostringstream out;
  out << "database " << r.DatabaseTitle << "\ncontents " << r.ContentsNode << "\ntopics "
      << r.TopicCount << "\n";
  for (int i = 1; i <= r.TopicCount; ++i) {
    out << "topic " << r.TopicNames[i] << " " << r.TopicSpans[i].StartPos << " "
        << r.TopicSpans[i].LineCount << "\n";
  }
  for (int i = 1; i <= r.LinkDirectory.Count(); ++i) {
    const LinkEntry e = r.LinkDirectory[i];
    out << "row " << e.Label << "|" << e.NodeName << "|" << e.Title << "\n";
  }
  return out.str();
}

// A failed registration gives a fixed text, so a comparison with a real index fails instead of
// passing on what the record held before.
std::string IndexReadAfresh(HytraRecord& r) {
  int registered = 0;
  HytraRegister(r, registered);
  return registered != 0 ? IndexText(r) : "not registered";
}

hytra::Page PageOf(const std::vector<std::string>& lines) {
  PageBuilder builder{LayoutOptions{}};
  for (const std::string& line : lines) builder.AddSourceLine(line);
  return builder.Finish();
}

void ShowLines(HytraRecord& r, const std::vector<std::string>& lines) {
  r.ui->Get(toolkit::Ref(kViewerWindow), toolkit::Prop::kWidth);  // loads the window
  r.view.page = PageOf(lines);
  // A selection left from an earlier page would index the links of the new one.
  r.view.SelectedLink = 0;
  ViewerResized(r);
  DrawPage(r, 1, 1);
}

std::string SelectedLabel(const HytraRecord& r) {
  const LinkSpan* span = SelectedSpan(r);
  if (span == nullptr) return {};
  // Columns count from 1 and substr from 0: a label at column 5 with length 4 is taken from offset
  // 4.
  return std::string(r.view.page.Line(span->line)
                         .substr(static_cast<std::size_t>(span->column - 1),
                                 static_cast<std::size_t>(span->length)));
}

bool RowMatches(const LinkEntry& e, std::string_view node, std::string_view label,
                std::string_view title) {
  if (TrimBlanks(e.NodeName) != TrimBlanks(node)) return false;
  // When both labels are present they decide alone. A row labelled "Next" with title "A" matches
  // label "Next" and title "B", since the titles are never reached.
  if (!label.empty() && !e.Label.empty()) return TrimBlanks(e.Label) == TrimBlanks(label);
  if (!title.empty() && !e.Title.empty()) return TrimBlanks(e.Title) == TrimBlanks(title);
  return true;
}

ScratchDir::ScratchDir() {
  const char* base = std::getenv("TMPDIR");
  std::string templ = std::string(base != nullptr ? base : "/tmp") + "/hytra-test-XXXXXX";
  // mkdtemp replaces the X's in place, so path_ is copied from templ only afterwards.
  if (::mkdtemp(templ.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = templ;
  previous_ = CurrentDirectory();
  if (::chdir(path_.c_str()) != 0) throw std::runtime_error("chdir failed");
}

ScratchDir::~ScratchDir() {
  // Leaves the directory before removing it; if the way back fails, the directory stays on disk.
  if (::chdir(previous_.c_str()) != 0) return;
  const std::string cmd = "rm -rf '" + path_ + "'";
  if (std::system(cmd.c_str()) != 0) return;
}

void ScratchDir::Write(const std::string& name, std::string_view bytes) const {
  std::ofstream f(path_ + "/" + name, std::ios::binary);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A missing file reads as empty, just as an empty one does; Exists tells them apart.
std::string ScratchDir::Read(const std::string& name) const {
  std::ifstream f(path_ + "/" + name, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

bool ScratchDir::Exists(const std::string& name) const {
  struct stat st {};
  // lstat does not follow links, so a symbolic link counts as existing even when its target is
  // gone.
  return ::lstat((path_ + "/" + name).c_str(), &st) == 0;
}

// The record points at this object's own toolkit, so it is usable only while the Viewer stays
// alive and in place.
Viewer::Viewer(int columns, int rows) : screen(columns, rows), tk(screen) { r.ui = &tk; }

std::string CorpusDir() {
  struct stat st {};
  // A variable that is unset, empty or names no directory falls through to the corpus beside the
  // source tree.
  if (const char* env = std::getenv("HYTRA_CORPUS"); env != nullptr && *env != '\0') {
    if (::stat(env, &st) == 0 && S_ISDIR(st.st_mode)) return env;
  }
  const std::string beside = std::string(HYTRA_SOURCE_DIR) + "/../shared/corpus";
  if (::stat(beside.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return beside;
  return {};
}

std::vector<std::string> CorpusDocuments() {
  const std::string dir = CorpusDir();
  std::vector<std::string> files;
  if (dir.empty()) return files;
  if (DIR* d = ::opendir(dir.c_str())) {
    while (const dirent* e = ::readdir(d)) {
      const std::string name = e->d_name;
      if (name == "." || name == ".." || name == "MANIFEST.tsv") continue;
      files.push_back(dir + "/" + name);
    }
    ::closedir(d);
  }
  // readdir promises no order; sorting keeps runs repeatable.
  std::sort(files.begin(), files.end());
  return files;
}

CommandResult RunCommand(const std::string& command) {
  CommandResult result;
  char err_path[] = "/tmp/hytra-stderr-XXXXXX";
  const int err_fd = ::mkstemp(err_path);
  if (err_fd < 0) return result;
  ::close(err_fd);
  // popen's pipe carries only standard output, so errors go through a temporary file.
  const std::string full = command + " 2>" + err_path;
  FILE* p = ::popen(full.c_str(), "r");
  if (p == nullptr) return result;
  char buf[65536];
  std::size_t n = 0;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) result.out.append(buf, n);
  const int status = ::pclose(p);
  // A normal exit with code 3 gives 3; an end by signal gives -1, as does a command that could not
  // be started here.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ifstream e(err_path, std::ios::binary);
  std::ostringstream s;
  s << e.rdbuf();
  result.err = s.str();
  ::unlink(err_path);
  return result;
}

}  // namespace hytra::testing
