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

// Shows the topic whose node name is `node`, in any letter case, with no
// resolution through link labels. A released working copy is registered
// again first. An unknown name shows "Hytra topic '<node>' not found." and
// changes nothing. Otherwise it loads, records and draws the topic exactly
// as HytraShowTopic does, with TopicCaption as the window caption. Gives
// the topic's number, or 0 when the name is unknown or nothing is
// registered.
int ShowTopicByNodeName(HytraRecord& r, std::string_view node);

// Shows topic `i` of the topic index (from 1), as ShowTopicByNodeName shows
// the topic of its name, but reaching every topic: one with an empty name,
// or with the name of an earlier topic, too. A number outside the index
// shows the not-found message with the number and changes nothing.
void ShowTopicByNumber(HytraRecord& r, int i);

// The caption of topic `i`: FirstTopicCaption for the first topic, and
// otherwise the Title of the first LinkDirectory row whose NodeName is the
// topic's name as TopicNames spells it and whose Title is not empty; empty
// when there is none.
std::string TopicCaption(const HytraRecord& r, int i);

// The first topic's caption: DatabaseTitle; when that is empty, the first
// topic's own title (as TopicCaption finds titles); when that is empty too,
// the document's name as given.
std::string FirstTopicCaption(const HytraRecord& r);

}  // namespace hytra
