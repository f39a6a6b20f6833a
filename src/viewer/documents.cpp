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

void RestartDocumentsInTree(HytraRecord& r, const std::string& path,
                            std::shared_ptr<DocumentTree> tree) {
  const std::string folder = path == tree->Root() ? path : ParentFolder(path);
  r.documents.Restart(DocumentOrigin::Of(path, folder, true), std::move(tree));
}

ResolvedFile ResolveFromShown(HytraRecord& r, std::string_view file) {
  const std::string& folder = r.documents.Shown().folder;
  DocumentTree* tree = r.documents.Tree();
  // A document of a tree reaches only what the tree holds.
  if (tree != nullptr && tree->Holds(folder)) return ResolveAmigaPath(file, folder, *tree);
  DiskFolders disk;
  return ResolveAmigaPath(file, folder, disk);
}

const std::string& ShownDocumentPath(const HytraRecord& r) { return r.documents.Shown().path; }

std::string DocumentListName(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string NodeTitleIn(const HytraRecord& r, const std::string& path, std::string_view node) {
  const Document* d = path == ShownDocumentPath(r) ? &r : r.documents.HeldFrom(path);
  if (d == nullptr) return {};
  return d->links.TitleForNode(node);
}

namespace {

// Where the reader was before another document was brought onto the show:
// its document and the caption.
struct Left {
  DocumentOrigin origin;
  std::string caption;
};

// Brings the document read from the file of `origin` onto the show, from
// the document set or registered afresh, keeping in `left` what to come
// back to. False, after the message, when it cannot be opened; the caption
// is the one before.
bool Enter(HytraRecord& r, const DocumentOrigin& origin, Left& left) {
  toolkit::Toolkit& tk = *r.ui;
  const Ref window(kViewerWindow);
  left.caption = tk.GetText(window, TextProp::kCaption);
  left.origin = r.documents.Shown();
  if (r.documents.Bring(r, origin)) return true;
  Document fresh;
  LinkObserver observer(r);
  LinkWatch watch(r);
  LinkedFailure failure;
  bool plain_text = false;
  DocumentTree* tree = r.documents.Tree();
  const bool opened =
      tree != nullptr && tree->Holds(origin.path)
          ? tree->OpenDocument(fresh, origin.path, observer, failure, plain_text)
          : OpenLinkedDocument(fresh, origin.path, observer, watch, failure, plain_text);
  if (!opened) {
    tk.SetText(window, TextProp::kCaption, left.caption);
    Tell(r, LinkedFailureMessage(failure, origin.path));
    return false;
  }
  r.documents.Show(r, fresh, origin);
  return true;
}

// Back to where `left` says the reader was; the document brought on stays
// registered, for the next link into it.
void Leave(HytraRecord& r, const Left& left) {
  r.documents.Bring(r, left.origin);
  r.ui->SetText(Ref(kViewerWindow), TextProp::kCaption, left.caption);
}

}  // namespace

bool ShowInDocument(HytraRecord& r, const std::string& path, std::string_view node,
                    const TopicPlace& place) {
  const DocumentOrigin origin = DocumentOrigin::Of(path, ParentFolder(path), false);
  if (origin.SameFile(r.documents.Shown())) return ShowTopicByNodeNameAt(r, node, place) != 0;
  Left left;
  if (!Enter(r, origin, left)) return false;
  int i = r.links.TopicWithUpperName(text::UpperText(node));
  // "main" is the name a link gives a file's start (a file named alone
  // means it too): a document without a topic of that name opens at its
  // first topic, as when it is opened by name.
  if (i == 0 && text::UpperText(node) == "MAIN" && r.TopicCount > 0) i = 1;
  if (i == 0) {
    Leave(r, left);
    Tell(r, "Hytra topic '" + std::string(node) + "' not found.");
    return false;
  }
  if (ShowTopicByNumberAt(r, i, place)) return true;
  Leave(r, left);
  return false;
}

bool ShowHistoryEntryAnywhere(HytraRecord& r, const HistoryEntry& entry, bool keep_place_left) {
  if (entry.document.empty() || entry.document == ShownDocumentPath(r)) {
    return ShowHistoryEntry(r, entry, keep_place_left);
  }
  const DocumentOrigin origin =
      DocumentOrigin::Of(entry.document, ParentFolder(entry.document), false);
  Left left;
  if (!Enter(r, origin, left)) return false;
  if (ShowHistoryEntry(r, entry, keep_place_left)) return true;
  Leave(r, left);
  return false;
}

bool ShowTarget(HytraRecord& r, std::string_view target, const TopicPlace& place) {
  if (!EnsureRegistered(r, kNotRegistered)) return false;
  if (r.links.TopicWithUpperName(text::UpperText(target)) != 0) {
    return ShowTopicByNodeNameAt(r, target, place) != 0;
  }
  const FileTarget t = SplitFileTarget(target);
  if (!NamesAnotherFile(target)) {
    // A name that is no node here may be a file beside the document.
    const ResolvedFile beside = ResolveFromShown(r, t.file);
    if (beside.path.empty()) return ShowTopicByNodeNameAt(r, target, place) != 0;
    return ShowInDocument(r, beside.path, t.node, place);
  }
  // "/node": a file part that names no file is this document.
  if (t.file.empty()) return ShowTopicByNodeNameAt(r, t.node, place) != 0;
  const ResolvedFile found = ResolveFromShown(r, t.file);
  if (found.path.empty()) {
    Tell(r, "Hytra file '" + found.tried + "' not found.");
    return false;
  }
  return ShowInDocument(r, found.path, t.node, place);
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
  // hytra's own manual, where the program has said how to show it.
  if (r.ShowManual) r.ShowManual(r);
}


}  // namespace hytra
