#include "viewer/topic_layout.h"

#include <algorithm>
#include <new>
#include <utility>

#include "hytra/hytra.h"
#include "presentation/viewer_names.h"
#include "toolkit/toolkit.h"

namespace hytra {

int ViewLayoutWidth(HytraRecord& r) {
  if (r.PageWidth >= 0) return r.PageWidth;
  // The text area is as wide as the window's interior (ViewerResized lays
  // it out so); the window's is known as soon as it is loaded, before it is
  // first shown and its text area laid out. Reaching it loads it.
  return std::max(r.ui->Get(toolkit::Ref(kViewerWindow), toolkit::Prop::kInteriorWidth), 1);
}

bool ReadSettingsOnce(HytraRecord& r) {
  if (r.settings_read) return true;
  LineReader* reader = r.files.Get(r.GuideFile);
  if (reader == nullptr) return false;
  try {
    if (!ReadDocumentSettings(*reader, r.settings)) return false;
  } catch (const std::bad_alloc&) {
    return false;
  }
  r.settings_read = true;
  return true;
}

bool LayOutTopicForView(HytraRecord& r, int i, int width, Page& page, PageBuilder* builder) {
  if (!ReadSettingsOnce(r)) return false;
  const LayoutOptions options = OptionsFor(r.settings, width, r.LinkMarkers);
  if (builder != nullptr) return LayOutDocumentTopic(r, i, options, *builder, page);
  return LayOutDocumentTopic(r, i, options, page);
}

void FitPageToWidth(HytraRecord& r) {
  ViewState& v = r.view;
  if (v.topic < 1 || !v.page.DependsOnWidth()) return;
  const int width = ViewLayoutWidth(r);
  if (width == v.LaidOutWidth) return;
  Page page;
  if (!LayOutTopicForView(r, v.topic, width, page)) return;
  const std::uint64_t top = v.page.PlaceOfLine(v.TopLine);
  // Links keep their order at any width; only a label cut over rows makes
  // more of them, and then nothing stays selected.
  if (page.Links().size() != v.page.Links().size()) v.SelectedLink = 0;
  v.TopLine = page.LineAtPlace(top);
  v.page = std::move(page);
  v.LaidOutWidth = width;
}

}  // namespace hytra
