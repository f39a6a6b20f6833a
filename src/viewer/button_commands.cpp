// The button bar's commands: Contents and Back.
#include "viewer/button_commands.h"

#include <string>

#include "presentation/show_topic.h"

namespace hytra {

namespace {

// Contents: the document's contents topic, or its first topic when it names
// none.
void ShowContents(HytraRecord& r) {
  if (!r.ContentsNode.empty()) {
    ShowTopicByNodeName(r, r.ContentsNode);
  } else if (r.TopicNames.Count() >= 1) {
    ShowTopicByNodeName(r, r.TopicNames[1]);
  }
}

// Back: the entry before the current one; showing it appends it again.
void ShowPrevious(HytraRecord& r) {
  r.HistoryCount -= 2;
  if (r.HistoryCount < 0) {
    r.HistoryCount = 0;
    return;
  }
  // A copy: showing the topic writes the history.
  const std::string node = r.TopicHistory[r.HistoryCount + 1];
  ShowTopicByNodeName(r, node);
}

}  // namespace

void ButtonBarClicked(HytraRecord& r, int element) {
  switch (element) {
    case 0:
      ShowContents(r);
      break;
    case 2:
      ShowPrevious(r);
      break;
    default:
      break;
  }
}

}  // namespace hytra
