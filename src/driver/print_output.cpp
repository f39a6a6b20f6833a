// `hytra --print TOPIC FILE`: one topic as the viewer shows it, with no
// screen.
#include <ostream>
#include <string>

#include "driver/driver.h"
#include "driver/script_output.h"
#include "presentation/draw_page.h"
#include "toolkit/charset.h"
#include "toolkit/toolkit.h"
#include "viewer/hytra.h"

namespace hytra {

int RunPrint(const std::string& topic, const std::string& file, std::ostream& out,
             std::ostream& err) {
  ScriptSession session(err);
  HytraRecord& r = session.r;
  const toolkit::Toolkit& tk = session.tk;
  if (!PrepareDocument(r, file)) return 1;

  // The topic is resolved as a followed link is; every failure of the
  // topic display shows a message.
  const std::size_t messages_before = tk.MessagesShown().size();
  std::string name = topic;
  HytraShowTopic(r, name);
  if (tk.MessagesShown().size() != messages_before) return 1;

  // Every line whole, as the renderer shows it: lines already drawn are
  // converted already, the others are converted on a copy.
  std::string line;
  for (int k = 1; k <= r.PageLines.Count(); ++k) {
    line = r.PageLines[k];
    if (k > r.PageLinks.Count() || !r.PageLinks[k].converted) {
      // Only a line as read can be a directive line.
      if (IsBlankedLine(line)) {
        line.clear();
      } else {
        ConvertLinkMarkup(line);
      }
    }
    const std::size_t end = line.find_last_not_of(' ');
    line.resize(end == std::string::npos ? 0 : end + 1);
    out << toolkit::BytesToUtf8(line) << '\n';
  }
  return 0;
}

}  // namespace hytra
