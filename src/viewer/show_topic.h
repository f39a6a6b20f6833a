// Showing a topic inside the component: by node name, for everything the
// viewer itself does (links, Contents, Back, History, Search), and the
// captions topics are shown with.
#pragma once

#include <string>
#include <string_view>

#include "presentation/hytra_record.h"

namespace hytra {

// Makes sure a working copy is registered, registering it again when the
// viewer has released it. False, after `message` in a message box, when
// none can be.
bool EnsureRegistered(HytraRecord& r, std::string_view message);

// Where a topic shown is shown from. By default its first line, column 1,
// no link selected. `source_line` N > 0 puts the laid-out line that starts
// the topic's N-th source line (the one N lines after the @NODE line) at
// the top instead. A selected link is kept in view, and so is `match`, a
// match of the text search made the current one. `keep_place_left` keeps
// the place the reader leaves in the history entry on show; Back, which
// has kept it already before it went back, clears it.
struct TopicPlace {
  int top_line = 1;
  int left_column = 1;
  int selected_link = 0;
  int source_line = 0;
  TextMatch match;
  bool keep_place_left = true;
};

// Shows the topic whose node name is `node`, in any letter case, with no
// resolution through link labels. A released working copy is registered
// again first. An unknown name shows "Hytra topic '<node>' not found." and
// changes nothing. Otherwise it loads, records and draws the topic exactly
// as HytraShowTopic does, with TopicCaption as the window caption. Gives
// the topic's number, or 0 when the name is unknown or nothing is
// registered.
int ShowTopicByNodeName(HytraRecord& r, std::string_view node);

// ShowTopicByNodeName, at `place`.
int ShowTopicByNodeNameAt(HytraRecord& r, std::string_view node, const TopicPlace& place);

// Shows topic `i` of the topic index (from 1), as ShowTopicByNodeName shows
// the topic of its name, but reaching every topic: one with an empty name,
// or with the name of an earlier topic, too. A number outside the index
// shows the not-found message with the number and changes nothing.
void ShowTopicByNumber(HytraRecord& r, int i);

// ShowTopicByNumber, at `place`; false when the topic was not shown.
bool ShowTopicByNumberAt(HytraRecord& r, int i, const TopicPlace& place);

// Shows topic `i` from `page`, its page laid out already, at `place`, as
// ShowTopicByNumberAt shows it.
void ShowLaidOutTopic(HytraRecord& r, int i, Page page, const TopicPlace& place);

// Shows the topic of history entry `entry` at the place the reader left
// it, its link selected again: by its number while that is still the
// entry's topic, and otherwise by its node name. False when it was not
// shown.
bool ShowHistoryEntry(HytraRecord& r, const HistoryEntry& entry, bool keep_place_left);

// The caption of topic `i`: FirstTopicCaption for the first topic, and
// otherwise the Title of the first LinkDirectory row whose NodeName is the
// topic's name as TopicNames spells it and whose Title is not empty; empty
// when there is none.
std::string TopicCaption(const HytraRecord& r, int i);

// The viewer's caption for topic `i`: TopicCaption, or, where that is
// empty, the topic's node name.
std::string ViewerCaption(const HytraRecord& r, int i);

// The first topic's caption: DatabaseTitle; when that is empty, the first
// topic's own title (as TopicCaption finds titles); when that is empty too,
// the document's name as given.
std::string FirstTopicCaption(const HytraRecord& r);

}  // namespace hytra
