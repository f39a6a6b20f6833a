// Message boxes: a modal window with a title, the text wrapped at blanks,
// and one OK button, centred on the screen. On a new screen size the box is
// laid out afresh: wrapped to the new width and centred again.
#include <algorithm>

#include "toolkit/runtime.h"
#include "toolkit/toolkit.h"

namespace toolkit {

namespace {

constexpr std::size_t kNoDesc = static_cast<std::size_t>(-1);
constexpr int kButtonWidth = 10;

struct MessageLayout {
  std::vector<std::string> lines;
  int width = 0;
  int height = 0;
  int left = 0;
  int top = 0;
};

// The text wrapped at blanks to fit a screen of `screen`, and the box's
// place, centred.
MessageLayout Layout(std::string_view text, std::string_view title, Size screen) {
  MessageLayout out;
  const int max_text = std::max(10, std::min(70, screen.columns - 8));
  std::string rest(text);
  while (!rest.empty()) {
    if (static_cast<int>(rest.size()) <= max_text) {
      out.lines.push_back(rest);
      break;
    }
    std::size_t cut = rest.rfind(' ', static_cast<std::size_t>(max_text));
    if (cut == std::string::npos || cut == 0) cut = static_cast<std::size_t>(max_text);
    out.lines.push_back(rest.substr(0, cut));
    rest.erase(0, rest[cut] == ' ' ? cut + 1 : cut);
  }
  if (out.lines.empty()) out.lines.emplace_back();
  int widest = static_cast<int>(title.size()) + 8;
  for (const auto& l : out.lines) widest = std::max(widest, static_cast<int>(l.size()));
  widest = std::max(widest, 14);
  out.width = std::min(widest + 4, screen.columns);
  out.height = static_cast<int>(out.lines.size()) + 7;
  out.left = CentredStart(screen.columns, out.width);
  out.top = CentredStart(screen.rows, out.height);
  return out;
}

ControlDesc LineLabel(const MessageLayout& layout, std::size_t i) {
  ControlDesc label;
  label.number = static_cast<int>(i) + 1;
  label.name = "lblText" + std::to_string(i);
  label.kind = Kind::kLabel;
  label.left = 1;
  label.top = static_cast<int>(i) + 1;
  label.width = layout.width - 4;
  label.height = 1;
  // A label shows its caption as is; "&" has no meaning in a message.
  for (char ch : layout.lines[i]) {
    label.caption += ch;
    if (ch == '&') label.caption += '&';
  }
  return label;
}

int ButtonLeft(const MessageLayout& layout) { return (layout.width - 2 - kButtonWidth) / 2; }
int ButtonTop(const MessageLayout& layout) { return static_cast<int>(layout.lines.size()) + 2; }

}  // namespace

void Toolkit::MessageBox(std::string_view text, std::string_view title) {
  messages_.push_back(std::string(title) + ": " + std::string(text));
  if (message_observer) message_observer(title, text);

  const MessageLayout layout = Layout(text, title, screen_);
  WindowDesc d;
  d.name = "$MessageBox" + std::to_string(++message_box_serial_);
  d.caption.assign(title);
  d.width = layout.width;
  d.height = layout.height;
  d.left = layout.left;
  d.top = layout.top;
  d.back_color = 7;
  d.fore_color = 0;
  for (std::size_t i = 0; i < layout.lines.size(); ++i) d.controls.push_back(LineLabel(layout, i));
  ControlDesc ok;
  ok.number = static_cast<int>(layout.lines.size()) + 1;
  ok.name = "cmdOK";
  ok.kind = Kind::kButton;
  ok.caption = "OK";
  ok.width = kButtonWidth;
  ok.height = 3;
  ok.left = ButtonLeft(layout);
  ok.top = ButtonTop(layout);
  ok.tab_stop = true;
  ok.is_default = true;
  ok.is_cancel = true;
  const std::string name = d.name;
  ok.on.clicked = [this, name](int) { Hide(name); };
  d.controls.push_back(ok);

  auto w = std::make_unique<Window>(d, kNoDesc);
  Window* raw = w.get();
  raw->message_box = true;
  raw->message_text.assign(text);
  windows_.push_back(std::move(w));
  raw->focus = raw->controls.back().get();
  raw->pending_resize = false;
  Show(name, true);
  if (!raw->destroyed) Destroy(raw);
}

void Toolkit::LayoutMessageBox(Window& w) {
  const MessageLayout layout = Layout(w.message_text, w.d.caption, screen_);
  w.d.left = layout.left;
  w.d.top = layout.top;
  w.d.width = layout.width;
  w.d.height = layout.height;
  // The OK button stays (it holds the focus); the lines are made afresh.
  std::unique_ptr<Control> ok = std::move(w.controls.back());
  if (capture_window_ == &w && capture_control_ != ok.get()) capture_control_ = nullptr;
  w.controls.clear();
  for (std::size_t i = 0; i < layout.lines.size(); ++i) {
    w.controls.push_back(MakeControl(LineLabel(layout, i), &w));
  }
  ok->d.number = static_cast<int>(layout.lines.size()) + 1;
  ok->d.left = ButtonLeft(layout);
  ok->d.top = ButtonTop(layout);
  w.controls.push_back(std::move(ok));
}

}  // namespace toolkit
