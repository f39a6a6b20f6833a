// The viewing component's public operations, for the program's own start-up
// and for any host program that embeds the viewer.
//
// HytraRegister makes the working copy "TMPGUIDE" viewable; HytraSetOptions
// sets colours, buttons and the close behaviour; HytraShowTopic shows one
// topic; HytraSearch lets the user pick a topic by its title. Failures are
// shown to the user in a message box titled "Hytra" and never returned.
//
// A host starts a toolkit on a backend (hytra/toolkit/toolkit.h), makes a
// record for it (HytraNewRecord), registers the windows
// (RegisterViewerWindows), prepares a document (HytraOpenDocument in
// hytra/document.h), sets its options, shows a topic and runs the toolkit's
// event loop.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace toolkit {
class Toolkit;
}

namespace hytra {

// The shared record: the registered document, its index, the page on show,
// the history and the display settings. Only the component sees its
// members; a host holds one through a HytraRecordPtr and passes it to every
// operation.
struct HytraRecord;

struct HytraRecordDeleter {
  void operator()(HytraRecord* r) const;
};
using HytraRecordPtr = std::unique_ptr<HytraRecord, HytraRecordDeleter>;

// A fresh record whose viewer the toolkit `ui` shows. The toolkit is not
// owned and must outlive the record.
HytraRecordPtr HytraNewRecord(toolkit::Toolkit& ui);

// Registers the viewer window's and the dialog's descriptions with the
// record's toolkit. Called once, before the first document.
void RegisterViewerWindows(HytraRecord& r);

// Scans the working copy and builds the document index (RegisterDocument),
// showing its progress in the viewer window's caption and its failures in
// message boxes; a failure that leaves nothing to show closes the viewer.
// `success` is cleared at the start and set (-1) at the very end of a
// successful run.
void HytraRegister(HytraRecord& r, int& success);

// Colours 0-15 (others are ignored), and flags: bit 0 Esc closes the viewer,
// bit 1 closing releases the document, bit 2 draws links without their
// markers (from the next topic shown), bits 3-7 hide buttons 0-4
// (Contents, Search, Back, History, "<<").
void HytraSetOptions(HytraRecord& r, int text_back, int text_fore, int dialog_back, int dialog_fore,
                     int window_back, int highlight, int flags);

// Chooses how the document's bytes 128 to 255 show, on the screen and on
// the clipboard: "ISO-8859-1" (the default), "ISO-8859-2", "AmigaPL" (the
// Amiga's Polish variant) or "CP1252", in any letter case. False, with
// nothing changed, for any other name.
bool HytraSetEncoding(HytraRecord& r, std::string_view name);

// Shows the topic named by `name`: a node name or a link label of the
// document on show (the one registered, or one the reader has reached
// through a link into another file since). A label resolved through the
// link directory is replaced by its node name.
void HytraShowTopic(HytraRecord& r, std::string& name);

// Lets the user pick a topic in the dialog's Search mode, which lists every
// topic by its title (or its node name where it has none) and narrows the
// list to what the user types, and shows the very topic chosen.
// A released document is registered again first; with none to register,
// "Hytra Search can only be used after registering a valid Hytra file." is
// shown. Cancel shows nothing.
void HytraSearch(HytraRecord& r);

// The program's close request: sets CloseRequested and unloads the viewer
// window, whose unload decision then releases the document.
void CloseViewer(HytraRecord& r);

// The node name of the registered document's first topic, where the
// program opens it; empty while no document has been registered.
std::string HytraFirstTopic(const HytraRecord& r);

// Window and control names.
inline constexpr const char* kViewerWindow = "frmHytra";
inline constexpr const char* kDialogWindow = "frmHytraUtils";
inline constexpr const char* kMessageTitle = "Hytra";
// The viewer window's button bar, a group of seven buttons: 0 "&Contents",
// 1 "&Search...", 2 "&Back", 3 "His&tory...", 4 "<<", 5 ">>", 6 "Co&py...".
// HytraSetOptions governs elements 0 to 4; a host that wants no Copy button
// hides element kCopyButton through the toolkit.
inline constexpr const char* kButtonBar = "CMDBUTTONBAR";
inline constexpr int kCopyButton = 6;

}  // namespace hytra
