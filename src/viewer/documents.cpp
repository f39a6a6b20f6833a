// Links into other documents, the document set behind them, and the
// commands that follow a document's directives: Contents, Index and Help.
#include "viewer/documents.h"

#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <utility>
#include <vector>

#include "guide/amiga_path.h"
#include "guide/linked_document.h"
#include "guide/topic_directives.h"
#include "hytra/hytra.h"
#include "text/letter_case.h"
#include "toolkit/toolkit.h"
#include "viewer/show_topic.h"
#include "viewer/viewer_window.h"

namespace hytra {

using toolkit::Ref;
using toolkit::TextProp;

namespace {

constexpr std::string_view kNotRegistered =
    "You must call the HytraRegister procedure before calling HytraShowTopic.";

// `path` with its symbolic links and "." and ".." resolved, when it can be;
// otherwise as it is.
std::string RealPath(const std::string& path) {
  char resolved[PATH_MAX];
  if (::realpath(path.c_str(), resolved) != nullptr) return resolved;
  return path;
}

// The registration of a document reached through a link shows its progress
// in the caption, as at start; its failures are told by the caller.
class LinkObserver : public RegisterObserver {
 public:
  explicit LinkObserver(HytraRecord& r) : r_(r) {}
  void Caption(std::string_view text) override {
    r_.ui->SetText(Ref(kViewerWindow), TextProp::kCaption, text);
  }
  void TopicsReady() override {}
  void Failed(std::string_view, bool) override {}

 private:
  HytraRecord& r_;
};

class LinkWatch : public CopyWatch {
 public:
  explicit LinkWatch(HytraRecord& r) : r_(r) {}
  void BlocksDone(std::int64_t blocks) override {
    r_.ui->SetText(Ref(kViewerWindow), TextProp::kCaption, ConversionCaption(blocks));
  }

 private:
  HytraRecord& r_;
};

void Tell(HytraRecord& r, const std::string& message) { r.ui->MessageBox(message, kMessageTitle); }

}  // namespace

void RestartDocumentsIn(HytraRecord& r, const std::string& folder) {
  r.documents.Restart(DocumentOrigin::Of(r.DocumentPath, folder, true));
}

void RestartDocuments(HytraRecord& r) {
  struct stat st {};
  const bool file = ::stat(r.DocumentPath.c_str(), &st) == 0 && S_ISREG(st.st_mode);
  const std::string folder = file ? ParentFolder(r.DocumentPath) : std::string();
  RestartDocumentsIn(r, RealPath(folder.empty() ? CurrentDirectory() : folder));
}

const std::string& ShownDocumentPath(const HytraRecord& r) { return r.documents.Shown().path; }

std::string DocumentListName(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string NodeTitleIn(const HytraRecord& r, const std::string& path, std::string_view node) {
  const Document* d = path == ShownDocumentPath(r) ? &r : r.documents.HeldFrom(path);
  if (d == nullptr) return {};
  const int row = d->links.RowWithTitleForNode(node);
  return row != 0 ? std::string(d->LinkDirectory[row].Title) : std::string();
}

bool ShowInDocument(HytraRecord& r, const std::string& path, std::string_view node) {
  toolkit::Toolkit& tk = *r.ui;
  const DocumentOrigin origin = DocumentOrigin::Of(path, ParentFolder(path), false);
  if (origin.SameFile(r.documents.Shown())) return ShowTopicByNodeName(r, node) != 0;

  const Ref window(kViewerWindow);
  const std::string caption = tk.GetText(window, TextProp::kCaption);
  const DocumentOrigin before = r.documents.Shown();
  if (!r.documents.Bring(r, origin)) {
    Document fresh;
    LinkObserver observer(r);
    LinkWatch watch(r);
    LinkedFailure failure;
    bool plain_text = false;
    if (!OpenLinkedDocument(fresh, path, observer, watch, failure, plain_text)) {
      tk.SetText(window, TextProp::kCaption, caption);
      Tell(r, LinkedFailureMessage(failure, path));
      return false;
    }
    r.documents.Show(r, fresh, origin);
  }
  const int i = r.links.TopicWithUpperName(text::UpperText(node));
  if (i == 0) {
    // The reader stays where they were; the document stays registered, for
    // the next link into it.
    r.documents.Bring(r, before);
    tk.SetText(window, TextProp::kCaption, caption);
    Tell(r, "Hytra topic '" + std::string(node) + "' not found.");
    return false;
  }
  ShowTopicByNumber(r, i);
  return true;
}

bool ShowTarget(HytraRecord& r, std::string_view target) {
  if (!EnsureRegistered(r, kNotRegistered)) return false;
  if (r.links.TopicWithUpperName(text::UpperText(target)) != 0) {
    return ShowTopicByNodeName(r, target) != 0;
  }
  DiskFolders disk;
  const std::string& folder = r.documents.Shown().folder;
  const FileTarget t = SplitFileTarget(target);
  if (!NamesAnotherFile(target)) {
    // A name that is no node here may be a file beside the document.
    const ResolvedFile beside = ResolveAmigaPath(t.file, folder, disk);
    if (beside.path.empty()) return ShowTopicByNodeName(r, target) != 0;
    return ShowInDocument(r, beside.path, t.node);
  }
  // "/node": a file part that names no file is this document.
  if (t.file.empty()) return ShowTopicByNodeName(r, t.node) != 0;
  const ResolvedFile found = ResolveAmigaPath(t.file, folder, disk);
  if (found.path.empty()) {
    Tell(r, "Hytra file '" + found.tried + "' not found.");
    return false;
  }
  return ShowInDocument(r, found.path, t.node);
}

void ShowContents(HytraRecord& r) {
  if (!EnsureRegistered(r, kNotRegistered)) return;
  std::string target = TopicDirectives(r, r.view.topic).toc;
  if (target.empty()) target = DocumentDirectives(r).toc;
  // Without a @TOC the first topic is the contents, shown as at start.
  if (target.empty()) {
    ShowTopicByNumber(r, 1);
    return;
  }
  ShowTarget(r, target);
}

void ShowIndex(HytraRecord& r) {
  if (!EnsureRegistered(r, kNotRegistered)) return;
  std::string target = TopicDirectives(r, r.view.topic).index;
  if (target.empty()) target = DocumentDirectives(r).index;
  if (target.empty()) {
    HytraSearch(r);
    return;
  }
  ShowTarget(r, target);
}

void ShowHelp(HytraRecord& r) {
  if (!EnsureRegistered(r, kNotRegistered)) return;
  const std::string target = DocumentDirectives(r).help;
  if (!target.empty()) {
    ShowTarget(r, target);
    return;
  }
  const std::string manual = ManualPath();
  if (manual.empty()) {
    Tell(r, "Hytra's own manual hytra.guide is not installed.");
    return;
  }
  ShowInDocument(r, manual, "main");
}

std::string ManualPath() {
  std::vector<std::string> places;
  char exe[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n > 0) {
    const std::string bin = ParentFolder(std::string(exe, static_cast<std::size_t>(n)));
    if (!bin.empty()) places.push_back(JoinPath(bin, HYTRA_MANUAL_FROM_BIN));
  }
  places.emplace_back(HYTRA_SOURCE_MANUAL);
  places.emplace_back(HYTRA_INSTALLED_MANUAL);
  for (const std::string& place : places) {
    struct stat st {};
    if (::stat(place.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return RealPath(place);
  }
  return {};
}

}  // namespace hytra
