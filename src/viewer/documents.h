// Following links into other documents, inside the component: a target
// that names another file is read by the Amiga's path rules from the folder
// of the document on show, the document is registered (or brought back from
// the document set) in the same viewer window, and its node shown. The
// history keeps the document of each entry, so Back and History cross
// documents; Contents, Index and Help follow their directives wherever they
// lead.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "guide/amiga_path.h"
#include "guide/document_tree.h"
#include "presentation/hytra_record.h"
#include "viewer/show_topic.h"

namespace hytra {

// After a document has been registered in the record's own place by the
// host (HytraRegister): it becomes the document set's pinned document, its
// links read from the folder it lies in (the current directory when it is
// no file, as a pipe is), and every document held before is dropped.
void RestartDocuments(HytraRecord& r);

// As RestartDocuments, for a document whose links are read from `folder`
// (a library's own folder).
void RestartDocumentsIn(HytraRecord& r, const std::string& folder);

// As RestartDocuments, for a document read from `tree` at `path` (the
// tree's root for a library of it): its links are read from its folder in
// the tree, and every document reached from there is read from the tree
// as long as the document set keeps it.
void RestartDocumentsInTree(HytraRecord& r, const std::string& path,
                            std::shared_ptr<DocumentTree> tree);

// The file that `file`, a link target's file part, names from the folder
// of the document on show: in its tree when it came from one, else on disk.
ResolvedFile ResolveFromShown(HytraRecord& r, std::string_view file);

// Shows what the link target `target` leads to:
//   - a node of the document on show, by its whole name (any letter case);
//   - otherwise, for a target holding "/" or ":", the node after its last
//     "/" ("main" when none) in the file before it, from the document's
//     folder by the Amiga's rules;
//   - otherwise a file of that name beside the document, at its node
//     "main", when there is one; else the not-found message of the topic.
// A file that cannot be found shows "Hytra file '<path tried>' not found.",
// one that is no document says why, and the viewer stays on its page. The
// topic is shown at `place`. True when a topic was shown.
bool ShowTarget(HytraRecord& r, std::string_view target, const TopicPlace& place = TopicPlace{});

// Shows node `node` of the document read from the file at `path` (absolute):
// the one on show, one the set holds, or the file registered afresh. When
// the file cannot be opened, or the node is not in it, the message says so
// and the document and page on show stay. The topic is shown at `place`.
// True when a topic was shown.
bool ShowInDocument(HytraRecord& r, const std::string& path, std::string_view node,
                    const TopicPlace& place = TopicPlace{});

// ShowHistoryEntry in the entry's own document, brought back first when it
// is not the one on show; when the entry cannot be shown there, the
// document and page on show stay.
bool ShowHistoryEntryAnywhere(HytraRecord& r, const HistoryEntry& entry, bool keep_place_left);

// The key of history entries for the document on show.
const std::string& ShownDocumentPath(const HytraRecord& r);

// The name a document is listed by where it is not the one on show: its
// file's name.
std::string DocumentListName(std::string_view path);

// The title of `node` in the document read from `path`, as History lists
// it: the Title of the first link directory row of that node with a title,
// looked up in that document while it is on show or held; empty when there
// is none.
std::string NodeTitleIn(const HytraRecord& r, const std::string& path, std::string_view node);

// Contents: the topic's own @TOC target, else the document's, else its
// first topic. Index: the topic's own @INDEX, else the document's, else the
// Search list. Help: the document's @HELP, else hytra's own manual, as the
// program shows it (HytraRecord::ShowManual; nothing where none is set).
void ShowContents(HytraRecord& r);
void ShowIndex(HytraRecord& r);
void ShowHelp(HytraRecord& r);


}  // namespace hytra
