// The plain model of the page (PageModel in corpus_support.h): a topic's
// lines read a character at a time into cells, each with the style,
// placement and link it shows with, and broken into rows. Written apart
// from the layout, whose results it checks.
#include <algorithm>
#include <climits>
#include <cstddef>
#include <string>
#include <vector>

#include "corpus_support.h"

namespace hytra::testing {

namespace {

// A line feed does not count as blank, so a '\n' cell stays a forced row end and is not trimmed or
// skipped with the spaces around it.
bool Blank(char c) { return c == ' ' || c == '\t'; }

struct CellState {
  int attrs = 0, fg = -1, bg = -1;
  int align = 0;  // 0 left, 1 centre, 2 right
  int left = 0, first = 0;
  int tabs = -1;  // a set of stops; -1 the regular ones
};

// link indexes the open paragraph's para_links_, so it means nothing once Begin has cleared that
// list.
struct Cell {
  char c;
  CellState state;
  int link;  // -1 for none
};

// label_end is one past the last label cell; an empty label has both equal. Marker cells lie
// outside the range.
struct Link {
  std::string target;
  std::size_t label = 0, label_end = 0;  // cells of the label
};

// The words of an argument text: blanks and tabs between them, a word in
// double quotes without them; the first nine.
std::vector<std::string> MacroWords(const std::string& text) {
  std::vector<std::string> out;
  std::size_t i = 0;
  // Nine is enough because a macro body can only name $1 to $9.
  while (out.size() < 9) {
    while (i < text.size() && Blank(text[i])) ++i;
    if (i >= text.size()) break;
    std::string word;
    if (text[i] == '"') {
      ++i;
      while (i < text.size() && text[i] != '"') word += text[i++];
      // Steps over the closing quote. Without one the word took the rest of the text and i ends
      // one past the size, which the tests above allow for.
      ++i;
    } else {
      while (i < text.size() && !Blank(text[i])) word += text[i++];
    }
    out.push_back(word);
  }
  return out;
}

// Words of a sign and digits, held within 1000 either way; other words do
// not count. At most `most` of them.
std::vector<int> NumbersOf(const std::string& text, std::size_t most) {
  std::vector<int> out;
  std::size_t i = 0;
  while (out.size() < most && i < text.size()) {
    while (i < text.size() && Blank(text[i])) ++i;
    std::string word;
    while (i < text.size() && !Blank(text[i])) word += text[i++];
    int sign = 1;
    if (!word.empty() && (word[0] == '+' || word[0] == '-')) {
      sign = word[0] == '-' ? -1 : 1;
      word.erase(0, 1);
    }
    // Trailing blanks or a sign on its own leave an empty word, which is passed over.
    if (word.empty()) continue;
    bool digits = true;
    int value = 0;
    for (char c : word) {
      if (c < '0' || c > '9') {
        digits = false;
        break;
      }
      // Capping at every digit keeps the product small, so a digit string of any length cannot
      // overflow an int.
      value = std::min(value * 10 + (c - '0'), 1000);
    }
    if (digits) out.push_back(sign * value);
  }
  return out;
}

// Reads the number after the first word, and returns 0 when there is none to use, so callers keep
// the size they have. "@TAB 8x" gives 8, "@TAB 50" gives 32, "@TAB -4" gives 0.
int TabSize(const std::string& line) {
  std::size_t i = 0;
  while (i < line.size() && !Blank(line[i])) ++i;
  if (i == line.size()) return 0;
  while (i < line.size() && Blank(line[i])) ++i;
  int value = 0;
  bool any = false;
  while (i < line.size() && line[i] >= '0' && line[i] <= '9') {
    any = true;
    value = std::min(value * 10 + (line[i++] - '0'), 1000);
  }
  if (!any || value < 1) return 0;
  return std::min(value, 32);
}

// The name is stored in upper case, which is how Macro looks it up. A second definition replaces
// the first, and a missing body is stored as empty, so the macro exists but shows nothing.
void DefineMacro(const std::string& line, std::map<std::string, std::string>& macros) {
  bool quoted = false;
  const std::vector<std::string> w = PageModel::Words(line + " ", quoted);
  if (w.size() < 2 || w[1].empty()) return;
  macros[PageModel::Upper(w[1])] = w.size() >= 3 ? w[2] : "";
}

// Returns the index in kPens, or -1 for an unknown name. Command relies on the order: 0 is the
// default for FG and 5 the default for BG.
int PenOf(std::string name) {
  static const char* const kPens[] = {"TEXT",     "SHINE",      "SHADOW",   "FILL",
                                      "FILLTEXT", "BACKGROUND", "HIGHLIGHT"};
  name = PageModel::Upper(name);
  if (name == "BACK") return 5;
  for (int p = 0; p < 7; ++p) {
    if (name == kPens[p]) return p;
  }
  return -1;
}

// Line feeds one source line at a time through Read, which splits it into Text and Markup; both
// add to cells_. End turns the cells into rows through Rows and Emit. Only the wrapped mode 2
// leaves a paragraph open between lines. Style, tabs and macros carry over from one paragraph to
// the next, while cells and links do not.
class Model {
 public:
  Model(const PageModel::Settings& settings, int width, bool markers)
      : doc_(settings),
        width_(width),
        markers_(markers),
        mode_(settings.wrap),
        tab_(std::max(settings.tab, 1)) {}

  void Line(const std::string& line) {
    // The limit on macro text is renewed for each source line, and all expansions in that line
    // share it.
    budget_ = 65536;
    // The line has no row yet. It waits until text, an empty row or the end of the topic gives it
    // one; a directive line therefore gets the row of what follows.
    waiting_.push_back(static_cast<int>(source_rows_.size()));
    source_rows_.push_back(0);
    if (PageModel::Blanked(line)) {
      std::string word;
      for (char c : line) {
        if (Blank(c)) break;
        word += c;
      }
      word = PageModel::Upper(word);
      if (word == "@WORDWRAP" || word == "@SMARTWRAP") {
        const int mode = word == "@WORDWRAP" ? 1 : 2;
        // The open paragraph must be laid out before mode_ changes, because Rows reads mode_ to
        // decide whether to wrap.
        if (mode != mode_ && open_) End();
        mode_ = mode;
      } else if (word == "@TAB" && TabSize(line) > 0) {
        tab_ = TabSize(line);
      } else if (word == "@MACRO") {
        DefineMacro(line, topic_macros_);
      }
      return;
    }
    if (mode_ == 2) {
      // Also true for a line with no characters, so both kinds end the paragraph and add one empty
      // row.
      if (std::all_of(line.begin(), line.end(), Blank)) {
        if (open_) End();
        EmptyRow();
        return;
      }
      // Must come before Read: the first text of this line settles the join, and Text looks at it
      // to drop leading blanks.
      if (open_) Join();
      Read(line, 0);
      return;
    }
    Begin();
    Read(line, 0);
    // A PAR in the line may have closed the paragraph already; ending it again would add a second
    // row.
    if (open_) End();
  }

  PageModel::Laid Done() {
    if (open_) End();
    // Lines still waiting had nothing after them, so they take the last row, or 1 if the topic has
    // no rows.
    for (int s : waiting_)
      source_rows_[static_cast<std::size_t>(s)] = std::max<int>(1, static_cast<int>(rows_.size()));
    PageModel::Laid laid;
    laid.rows = rows_;
    laid.links = links_;
    laid.source_rows = source_rows_;
    return laid;
  }

 private:
  // A line, or a macro's text, a character at a time.
  void Read(const std::string& text, int depth) {
    std::size_t at = 0;
    while (at < text.size()) {
      std::size_t s = text.find("@{", at);
      while (s != std::string::npos) {
        // An odd run of backslashes escapes the "@{" and an even run is only escaped backslashes:
        // \@{b} is text, while \\@{b} is a backslash and then markup. The count stops at `at`, so
        // it does not reach back into markup already read.
        std::size_t slashes = 0;
        while (s - slashes > at && text[s - slashes - 1] == '\\') ++slashes;
        if (slashes % 2 == 0) break;
        s = text.find("@{", s + 1);
      }
      const std::size_t e = s == std::string::npos ? s : text.find('}', s + 2);
      // With no closing brace the rest is plain text, "@{" included.
      if (e == std::string::npos) {
        Text(text.substr(at));
        return;
      }
      if (s > at) Text(text.substr(at, s - at));
      Markup(text.substr(s, e - s + 1), depth);
      at = e + 1;
    }
  }

  void Markup(const std::string& markup, int depth) {
    std::size_t skip = 0;
    while (2 + skip < markup.size() && Blank(markup[2 + skip])) ++skip;
    // With blanks after "@{" both they and the "@{" are cut off; otherwise "@{" stays on the first
    // word and is removed from the name further down.
    const std::string t = skip == 0 ? markup : markup.substr(2 + skip);
    bool quoted = false;
    std::vector<std::string> w = PageModel::Words(t, quoted);
    if (w.empty()) w.emplace_back();
    if (w.size() >= 2 && PageModel::Upper(w[1]) == "LINK") {
      AddLink(PageModel::Unescape(PageModel::Label(w[0], quoted)), w.size() >= 3 ? w[2] : "");
      return;
    }
    // A quoted label with an action other than LINK shows as plain text, and the action is
    // ignored.
    if (w.size() >= 2 && quoted) {
      Visible(PageModel::Unescape(PageModel::Label(w[0], true)));
      return;
    }
    std::string name = w[0];
    std::string args;
    if (!quoted) {
      if (skip == 0) name = name.substr(std::min<std::size_t>(2, name.size()));
      // The arguments are taken raw from the markup, without the closing brace. In "@{fg shine}",
      // 11 characters, the first word is 4 long, i moves on to 5, and 11 - 1 - 5 = 5 characters
      // give "shine".
      std::size_t i = w[0].size();
      while (i + 1 < t.size() && Blank(t[i])) ++i;
      if (i + 1 < t.size()) args = t.substr(i, t.size() - 1 - i);
    }
    // Macros come before commands, so a document can redefine a command's name.
    if (Macro(name, args, depth)) return;
    if (!quoted) Command(PageModel::Upper(name), args);
  }

  // False means the name is not a macro here and Markup may try it as a command; true means it was
  // dealt with, even if nothing was shown. The topic's own macros hide the document's.
  bool Macro(const std::string& name, const std::string& args, int depth) {
    const std::string key = PageModel::Upper(name);
    const std::string* b_found = nullptr;
    if (const auto t = topic_macros_.find(key); t != topic_macros_.end()) {
      b_found = &t->second;
    } else if (const auto d = doc_.macros.find(key); d != doc_.macros.end()) {
      b_found = &d->second;
    }
    if (b_found == nullptr) return false;
    // A macro does not expand inside itself. The name then falls through to the command, so a
    // macro B whose body has @{B} still switches bold on.
    if (std::find(expanding_.begin(), expanding_.end(), key) != expanding_.end()) return false;
    if (depth >= 16 || budget_ == 0) return true;
    const std::vector<std::string> a = MacroWords(args);
    std::string body;
    const std::string& b = *b_found;
    // The body never grows past budget_, since arguments are cut to what is left, and so the
    // subtraction below cannot wrap round.
    for (std::size_t i = 0; i < b.size() && body.size() < budget_; ++i) {
      if (b[i] == '$' && i + 1 < b.size() && b[i + 1] >= '1' && b[i + 1] <= '9') {
        // "$1" is word 0. A number with no matching word adds nothing, and "$0" or a lone "$"
        // stays as text.
        const auto n = static_cast<std::size_t>(b[i + 1] - '1');
        if (n < a.size()) body += a[n].substr(0, budget_ - body.size());
        ++i;
      } else {
        body += b[i];
      }
    }
    // Charged before the body is read, so that macros nested in it draw on what remains.
    budget_ -= body.size();
    expanding_.push_back(key);
    Read(body, depth + 1);
    expanding_.pop_back();
    return true;
  }

  void Command(const std::string& name, const std::string& args) {
    CellState& s = state_;
    if (name == "B") s.attrs |= 1;
    if (name == "UB") s.attrs &= ~1;
    if (name == "I") s.attrs |= 2;
    if (name == "UI") s.attrs &= ~2;
    if (name == "U") s.attrs |= 4;
    if (name == "UU") s.attrs &= ~4;
    if (name == "FG" || name == "BG") {
      std::string pen;
      for (char c : args) {
        if (Blank(c)) break;
        pen += c;
      }
      const int p = pen.size() > 10 ? -1 : PenOf(pen);
      // The default pen is stored as -1, so naming it gives the same state as never setting a
      // colour. An unknown pen changes nothing.
      if (p >= 0 && name == "FG") s.fg = p == 0 ? -1 : p;
      if (p >= 0 && name == "BG") s.bg = p == 5 ? -1 : p;
    }
    if (name == "PLAIN" || name == "BODY") {
      s.attrs = 0;
      s.fg = -1;
      s.bg = -1;
    }
    if (name == "BODY") code_ = false;
    if (name == "CODE") {
      code_ = true;
      // Cells from here on are not wrapped. The minimum keeps the earliest CODE of the paragraph;
      // one given while no paragraph is open takes effect in Begin.
      if (open_) code_from_ = std::min(code_from_, cells_.size());
    }
    if (name == "JCENTER") s.align = 1;
    if (name == "JRIGHT") s.align = 2;
    if (name == "JLEFT") s.align = 0;
    const std::vector<int> n = NumbersOf(args, 1);
    if (name == "LINDENT") s.left = std::clamp(n.empty() ? 0 : n[0], 0, 1000);
    // May be negative, for a first row further left than the rest; Rows keeps the sum at 0 or
    // more.
    if (name == "PARI") s.first = n.empty() ? 0 : n[0];
    if (name == "PARD") s.left = s.first = 0;
    if (name == "PAR" && mode_ != 0) {
      if (open_ && cells_.empty()) {
        // Dropped: the lines placed in it start at the empty row.
        for (const auto& placed : placed_) waiting_.push_back(placed.first);
        placed_.clear();
        open_ = false;
        code_ = false;
      } else if (open_) {
        End();
      }
      EmptyRow();
    }
    if (name == "LINE" && mode_ != 0) {
      if (!open_) Begin();
      join_ = false;
      // The row end owed from the previous code line goes in first, otherwise the two breaks would
      // become one.
      if (row_end_) {
        row_end_ = false;
        Put('\n', -1);
      }
      Put('\n', -1);
    }
    if (name == "SETTABS") {
      std::vector<int> stops;
      for (int v : NumbersOf(args, 64)) {
        // Stops must rise, as Stop takes the first one past the column: "8 4 12" keeps 8 and 12.
        if (v > 0 && (stops.empty() || v > stops.back())) stops.push_back(v);
      }
      if (stops.empty()) {
        s.tabs = -1;
      } else {
        // Sets are only added, never replaced, because earlier cells still refer to theirs by
        // index.
        tab_sets_.push_back(stops);
        s.tabs = static_cast<int>(tab_sets_.size()) - 1;
      }
    }
    if (name == "TAB") Visible("\t");
  }

  void Text(std::string text) {
    // Leading blanks give way to the single space of the join. Text that is all blanks becomes
    // empty, and Visible then returns with the join still pending.
    if (join_) {
      std::size_t i = 0;
      while (i < text.size() && Blank(text[i])) ++i;
      text.erase(0, i);
    }
    Visible(PageModel::Unescape(text));
  }

  void Visible(const std::string& text) {
    if (text.empty()) return;
    Settle();
    for (char c : text) Put(c, -1);
  }

  void AddLink(const std::string& label, const std::string& target) {
    // Settles even for an empty label, so such a link opens a paragraph and has a place in it.
    Settle();
    const int id = static_cast<int>(para_links_.size());
    Link link;
    link.target = target;
    // The markers carry the link's id too, so blanks next to the label inside them are neither
    // trimmed nor used as a place to wrap.
    if (markers_) Put('\x11', id);
    link.label = cells_.size();
    for (char c : label) Put(c, id);
    link.label_end = cells_.size();
    if (markers_) Put('\x10', id);
    para_links_.push_back(link);
  }

  void Put(char c, int link) { cells_.push_back(Cell{c, state_, link}); }

  // Opens the paragraph and makes the join or the row end a line left.
  void Settle() {
    if (!open_) Begin();
    if (join_) {
      join_ = false;
      // Blanks at the end of the previous line go, but not those of a link.
      while (!cells_.empty() && Blank(cells_.back().c) && cells_.back().link < 0) {
        cells_.pop_back();
      }
      // The blanks just removed may have been past the start of the code part, which must not
      // point beyond the cells.
      if (code_from_ != SIZE_MAX) code_from_ = std::min(code_from_, cells_.size());
      // No space at the start of a paragraph or after a forced row end. The space has the style in
      // force when the previous line ended, not that of the new text.
      if (!cells_.empty() && cells_.back().c != '\n') {
        cells_.push_back(Cell{' ', join_state_, -1});
      }
    }
    if (row_end_) {
      row_end_ = false;
      Put('\n', -1);
    }
    // The lines that wait for text start here.
    for (int s : waiting_) placed_.emplace_back(s, cells_.size());
    // Done after the join is written, so a line is placed at its own first cell and not at the
    // space before it.
    waiting_.clear();
  }

  // An empty row of its own, where the lines that wait for text start.
  void EmptyRow() {
    for (int s : waiting_)
      source_rows_[static_cast<std::size_t>(s)] = static_cast<int>(rows_.size()) + 1;
    waiting_.clear();
    rows_.emplace_back();
  }

  void Join() {
    // Only noted here and carried out by Settle, so a line that shows nothing leaves no space or
    // break behind.
    if (code_) {
      row_end_ = true;
    } else {
      join_ = true;
      join_state_ = state_;
    }
  }

  void Begin() {
    open_ = true;
    join_ = row_end_ = false;
    cells_.clear();
    para_links_.clear();
    placed_.clear();
    row_begins_.clear();
    // 0 means the whole paragraph is code, SIZE_MAX that none of it is.
    code_from_ = code_ ? 0 : SIZE_MAX;
  }

  // The result is always past the column, so a tab fills at least one. Beyond the last stop of a
  // set the regular ones apply: with stops 4 and 10 and a tab size of 8, column 5 goes to 10 and
  // column 10 to 16.
  int Stop(int column, int tabs) const {
    if (tabs >= 0) {
      for (int stop : tab_sets_[static_cast<std::size_t>(tabs)]) {
        if (stop > column) return stop;
      }
    }
    return (column / tab_ + 1) * tab_;
  }

  bool InLink(std::size_t i) const { return cells_[i].link >= 0; }

  void End() {
    // A paragraph that shows nothing is one row, where the lines that wait
    // for text start.
    if (cells_.empty()) {
      for (int s : waiting_) placed_.emplace_back(s, 0);
      waiting_.clear();
    }
    // Taken before Rows adds to rows_; row numbers count from 1.
    const int first_row = static_cast<int>(rows_.size()) + 1;
    Rows();
    // Each line placed in the paragraph: the last row that begins at or
    // before its first cell.
    for (const auto& [s, cell] : placed_) {
      int row = 0;
      // With rows beginning at cells 0, 20 and 41, a line placed at cell 20 gets the second row
      // and one at 19 the first.
      while (row + 1 < static_cast<int>(row_begins_.size()) &&
             row_begins_[static_cast<std::size_t>(row + 1)] <= cell) {
        ++row;
      }
      source_rows_[static_cast<std::size_t>(s)] = first_row + row;
    }
    placed_.clear();
    open_ = false;
    code_ = false;
    join_ = row_end_ = false;
  }

  // The paragraph into rows.
  void Rows() {
    const std::size_t n = cells_.size();
    const bool wrap = mode_ != 0 && width_ > 0;
    std::size_t pos = 0;
    bool first = true;
    bool skip = false;
    for (;;) {
      if (skip) {
        while (pos < n && Blank(cells_[pos].c) && !InLink(pos)) ++pos;
      }
      // The first cell of a row decides its indent, tab stops and alignment; styles later in the
      // row do not.
      const CellState s = pos < n ? cells_[pos].state : state_;
      int indent = std::max(s.left + (first ? s.first : 0), 0);
      // At least half the width is left for text, however deep the indent.
      if (wrap) indent = std::min(indent, width_ / 2);
      const int limit = wrap ? std::max(width_, indent + 1) : INT_MAX;
      std::size_t end = n;
      std::size_t next = n;
      bool last = false;
      skip = false;
      if (!wrap) {
        end = pos;
        while (end < n && cells_[end].c != '\n') ++end;
        if (end == n) {
          last = true;
        } else {
          next = end + 1;
        }
      } else {
        int col = indent;
        // A break is only remembered once a word stands in the row, so leading blanks never become
        // a row of their own.
        bool word = false;
        std::size_t cut_at = SIZE_MAX;
        std::size_t resume = 0;
        std::size_t i = pos;
        for (;;) {
          if (i >= n) {
            end = n;
            last = true;
            break;
          }
          if (cells_[i].c == '\n') {
            end = i;
            next = i + 1;
            break;
          }
          if (Blank(cells_[i].c) && !InLink(i)) {
            std::size_t j = i;
            while (j < n && Blank(cells_[j].c) && !InLink(j)) {
              // Blanks may run past the limit without forcing a break; only a word that ends
              // beyond it does.
              col = cells_[j].c == '\t' ? Stop(col, s.tabs) : col + 1;
              ++j;
            }
            if (word) {
              cut_at = i;
              resume = j;
            }
            i = j;
            continue;
          }
          std::size_t k = i;
          int after = col;
          // Blanks inside a link belong to the word, so a label is kept on one row if it fits.
          while (k < n && cells_[k].c != '\n' && !(Blank(cells_[k].c) && !InLink(k))) {
            after = cells_[k].c == '\t' ? Stop(after, s.tabs) : after + 1;
            ++k;
          }
          // With width 9, "aaa bbb ccc" has words ending at columns 3, 7 and 11. The third is
          // over, so the row ends at cell 7 and the next begins at cell 8. Words from code_from_
          // on run past the limit.
          if (i < code_from_ && after > limit) {
            if (word && cut_at != SIZE_MAX) {
              end = cut_at;
              next = resume;
              skip = true;
            } else {
              // Cut: as much as fits, at least one character.
              std::size_t c = i;
              int at = col;
              while (c < k) {
                const int to = cells_[c].c == '\t' ? Stop(at, s.tabs) : at + 1;
                // The first character is taken even if it does not fit; otherwise the next row
                // would start at the same cell and the loop would not end.
                if (to > limit && c > i) break;
                at = to;
                ++c;
                if (at >= limit) break;
              }
              end = next = c;
            }
            break;
          }
          col = after;
          i = k;
          word = true;
        }
        while (end > pos && Blank(cells_[end - 1].c) && !InLink(end - 1)) --end;
      }
      Emit(pos, end, indent, s, last);
      first = false;
      if (last) break;
      pos = next;
    }
  }

  void Emit(std::size_t begin, std::size_t end, int indent, const CellState& s, bool last) {
    // Recorded for empty rows as well, since End matches these entries to rows by position.
    row_begins_.push_back(begin);
    std::string row;
    std::vector<int> column(end - begin + 1, 0);
    if (begin < end) {
      row.assign(static_cast<std::size_t>(indent), ' ');
      for (std::size_t i = begin; i < end; ++i) {
        column[i - begin] = static_cast<int>(row.size());
        if (cells_[i].c == '\t') {
          row.append(
              static_cast<std::size_t>(Stop(static_cast<int>(row.size()), s.tabs)) - row.size(),
              ' ');
        } else {
          row += cells_[i].c;
        }
      }
      // Depends on the width alone, so unwrapped lines are aligned too.
      if (width_ > 0 && s.align != 0) {
        std::string shown = row;
        // Trailing spaces do not count. With width 20 and 9 characters shown, 11 are spare: 5 go
        // in front when centred and 11 when set right. A row wider than the page is not moved.
        shown.erase(shown.find_last_not_of(' ') + 1);
        const int spare = width_ - static_cast<int>(shown.size());
        const int offset = std::max(s.align == 1 ? spare / 2 : spare, 0);
        row.insert(0, static_cast<std::size_t>(offset), ' ');
      }
    }
    // The links with some of their label, or their start, in the row.
    const int line = static_cast<int>(rows_.size()) + 1;
    for (std::size_t l = 0; l < para_links_.size(); ++l) {
      const Link& link = para_links_[l];
      const bool empty = link.label == link.label_end;
      std::size_t start = link.label;
      if (markers_) --start;
      // A label broken over two rows is listed for both. An empty one without markers has no cell,
      // so at the end of the paragraph it lies just past the last cell, and only the last row may
      // claim it.
      const bool in_row = empty ? start >= begin && (start < end || (last && start == end))
                                : link.label < end && link.label_end > begin;
      if (in_row) links_.emplace_back(line, link.target);
    }
    rows_.push_back(row);
  }

  // A reference, so the settings must outlive the model.
  const PageModel::Settings& doc_;
  const int width_;
  const bool markers_;
  int mode_;
  int tab_;
  std::map<std::string, std::string> topic_macros_;
  // The macros being expanded, outermost first.
  std::vector<std::string> expanding_;
  std::size_t budget_ = 0;
  std::vector<std::vector<int>> tab_sets_;
  CellState state_;
  bool code_ = false;
  bool open_ = false;
  bool join_ = false;
  bool row_end_ = false;
  // The state at the end of the line before the join.
  CellState join_state_;
  std::vector<Cell> cells_;
  std::vector<Link> para_links_;
  std::size_t code_from_ = SIZE_MAX;
  std::vector<std::string> rows_;
  std::vector<std::pair<int, std::string>> links_;
  // Source lines (from 0) that wait for text, those placed in the open
  // paragraph with the cell they start at, each one's row, and the first
  // cell of each row of the paragraph laid out.
  std::vector<int> waiting_;
  std::vector<std::pair<int, std::size_t>> placed_;
  std::vector<int> source_rows_;
  std::vector<std::size_t> row_begins_;
};

}  // namespace

std::string PageModel::Unescape(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == '\\' || text[i + 1] == '@')) {
      out += text[++i];
    } else {
      out += text[i];
    }
  }
  return out;
}

PageModel::Settings PageModel::DocumentSettings(const std::vector<std::string>& lines) {
  Settings s;
  for (const std::string& line : lines) {
    // Only lines before the first node set the document's defaults. The test looks at five
    // characters in any letter case.
    if (Upper(line.substr(0, 5)) == "@NODE") break;
    if (!Blanked(line)) continue;
    std::string word;
    for (char c : line) {
      if (Blank(c)) break;
      word += c;
    }
    word = Upper(word);
    // The last of the wrap directives wins.
    if (word == "@WORDWRAP") s.wrap = 1;
    if (word == "@SMARTWRAP") s.wrap = 2;
    if (word == "@TAB" && TabSize(line) > 0) s.tab = TabSize(line);
    if (word == "@MACRO") DefineMacro(line, s.macros);
  }
  return s;
}

PageModel::Laid PageModel::LayOut(const std::vector<std::string>& lines, const Settings& settings,
                                  int width, bool markers) {
  // A new model for each call, so styles, macros and modes set in one topic do not reach another.
  Model model(settings, width, markers);
  for (const std::string& line : lines) model.Line(line);
  return model.Done();
}

}  // namespace hytra::testing
