// The viewing component's public operations.
//
// HytraRegister makes the working copy "TMPGUIDE" viewable; HytraSetOptions
// sets colours, buttons and the close behaviour; HytraShowTopic shows one
// topic; HytraSearch lets the user pick a topic by its title. Failures are
// shown to the user in a message box titled "Hytra" and never returned.
#pragma once

#include <string>

#include "viewer/hytra_record.h"

namespace hytra {

// Registers the viewer window's description with the record's toolkit.
// Called once when the program starts.
void RegisterViewerWindows(HytraRecord& r);

// Scans the working copy and builds the document index (RegisterDocument),
// showing its progress in the viewer window's caption and its failures in
// message boxes; a failure that leaves nothing to show closes the viewer.
// `success` is cleared at the start and set (-1) at the very end of a
// successful run.
void HytraRegister(HytraRecord& r, int& success);

// Colours 0-15 (others are ignored), and flags: bit 0 Esc closes the viewer,
// bit 1 closing releases the document, bits 3-7 hide buttons 0-4.
void HytraSetOptions(HytraRecord& r, int text_back, int text_fore, int dialog_back, int dialog_fore,
                     int window_back, int highlight, int flags);

// Shows the topic named by `name`: a node name or a link label. A label
// resolved through the link directory is replaced by its node name.
void HytraShowTopic(HytraRecord& r, std::string& name);

// Lets the user pick a topic by its title in the dialog's Search mode, and
// shows the topic of the very link directory row whose title was chosen.
// A released document is registered again first; with none to register,
// "Hytra Search can only be used after registering a valid Hytra file." is
// shown. Cancel shows nothing.
void HytraSearch(HytraRecord& r);

// The program's close request: sets CloseRequested and unloads the viewer
// window, whose unload decision then releases the document.
void CloseViewer(HytraRecord& r);

// Window and control names.
inline constexpr const char* kViewerWindow = "frmHytra";
inline constexpr const char* kDialogWindow = "frmHytraUtils";
inline constexpr const char* kMessageTitle = "Hytra";

}  // namespace hytra
