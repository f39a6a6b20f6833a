// HytraRegister: registration of the working copy, with its progress and
// failures shown in the viewer window.
#include "guide/register.h"
#include "hytra/hytra.h"
#include "toolkit/toolkit.h"
#include "presentation/hytra_record.h"
#include "viewer/documents.h"

namespace hytra {

namespace {

// How many topics Back and History remember.
constexpr int kHistoryCapacity = 20;

// Puts what registration reports on the screen: captions in the viewer
// window's title, failures in a message box.
class ViewerObserver : public RegisterObserver {
 public:
  explicit ViewerObserver(HytraRecord& r) : r_(r), ui_(*r.ui) {}

  void Caption(std::string_view text) override {
    ui_.SetText(toolkit::Ref(kViewerWindow), toolkit::TextProp::kCaption, text);
  }

  // Contents and Search work on the topics just registered, and the
  // history starts afresh.
  void TopicsReady() override {
    r_.view.HistoryCount = 0;
    r_.view.HistoryCapacity = kHistoryCapacity;
    r_.view.TopicHistory.Recreate(kHistoryCapacity);
    ui_.Set(toolkit::Ref(kViewerWindow, kButtonBar, 0), toolkit::Prop::kEnabled, -1);
    ui_.Set(toolkit::Ref(kViewerWindow, kButtonBar, 1), toolkit::Prop::kEnabled, -1);
  }

  void Failed(std::string_view message, bool close_viewer) override {
    ui_.MessageBox(message, kMessageTitle);
    if (close_viewer) CloseViewer(r_);
  }

 private:
  HytraRecord& r_;
  toolkit::Toolkit& ui_;
};

}  // namespace

void HytraRegister(HytraRecord& r, int& success) {
  success = 0;
  r.ButtonBarHeight = 3;
  r.HighlightColor = r.ui->Panel(toolkit::panel::kAccessKey);
  r.DialogBackColor = 7;
  r.DialogForeColor = 0;
  ViewerObserver observer(r);
  if (RegisterDocument(r, observer)) {
    success = -1;
    RestartDocuments(r);
  }
}

}  // namespace hytra
