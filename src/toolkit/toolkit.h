// The text-mode forms toolkit: windows and controls made from descriptions,
// their properties, printing, lists, modal display, message boxes, the
// clipboard, the colour panel and the one event loop.
//
// Every use of a window that is not loaded loads it first; its load handler
// runs inside that use. Notifications run synchronously, nested inside the
// call that caused them.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "toolkit/backend.h"
#include "toolkit/cell.h"
#include "toolkit/description.h"

namespace text {
class SortedLines;
}

namespace toolkit {

enum class Prop {
  kLeft,
  kTop,
  kWidth,
  kHeight,
  kInteriorWidth,
  kInteriorHeight,
  kBackColor,
  kForeColor,
  kVisible,
  kEnabled,
  kWindowState,  // 0 normal, 1 minimized, 2 maximized
  kValue,        // scroll bar position
  kMin,
  kMax,
  kSmallChange,
  kLargeChange,
  kListIndex,  // selected list line from 0; -1 for none
  kListCount,
  kSelStart,
  kSelLength,
  kCurrentX,  // print column
  kCurrentY,  // print row
};

// kFrameNote: a window's note in its bottom frame, at the right end; an
// attached horizontal scroll bar gives up the room it takes.
enum class TextProp { kCaption, kTag, kText, kSelText, kFrameNote };

// How PrintAt draws its text: palette colours 0-15, or -1 for the text
// area's own colour, and attr bits.
struct TextStyle {
  int fg = -1;
  int bg = -1;
  std::uint8_t attrs = 0;
};

inline constexpr int kStateNormal = 0;
inline constexpr int kStateMinimized = 1;
inline constexpr int kStateMaximized = 2;

// Addresses a window, one of its controls (by name in any letter case, or by
// number), and optionally an element of a group.
struct Ref {
  std::string_view window;
  std::string_view control;  // empty: the window itself
  int number = -1;           // used when `control` is empty and number >= 0
  int element = -1;

  Ref(std::string_view w) : window(w) {}  // NOLINT: a window name is a Ref
  Ref(const char* w) : window(w) {}       // NOLINT
  Ref(std::string_view w, std::string_view c, int e = -1) : window(w), control(c), element(e) {}
  static Ref ByNumber(std::string_view w, int n, int e = -1) {
    Ref r(w);
    r.number = n;
    r.element = e;
    return r;
  }
};

// The colour panel's roles.
namespace panel {
inline constexpr int kAccessKey = 0;
inline constexpr int kTitleText = 1;
inline constexpr int kInactiveTitle = 2;
inline constexpr int kFrame = 3;
inline constexpr int kShadow = 4;
inline constexpr int kDesktop = 5;
inline constexpr int kDisabledText = 6;
inline constexpr int kFocusFrame = 7;
inline constexpr int kSelectionText = 8;
inline constexpr int kSelectionBack = 9;
inline constexpr int kScrollBar = 10;
inline constexpr int kStatusText = 11;
inline constexpr int kStatusBack = 12;
inline constexpr int kButtonText = 13;
inline constexpr int kActiveTitle = 16;
inline constexpr int kEntries = 18;
}  // namespace panel

class Window;
class Control;

class Toolkit {
 public:
  explicit Toolkit(Backend& backend);
  ~Toolkit();
  Toolkit(const Toolkit&) = delete;
  Toolkit& operator=(const Toolkit&) = delete;

  // Descriptions. A window is made from its description on its first use.
  void RegisterWindow(WindowDesc desc);
  bool IsLoaded(std::string_view window) const;
  bool IsVisible(std::string_view window) const;

  // Properties. Unknown names or properties that a control lacks read 0 and
  // ignore writes.
  int Get(const Ref& ref, Prop p);
  void Set(const Ref& ref, Prop p, int value);
  std::string GetText(const Ref& ref, TextProp p);
  void SetText(const Ref& ref, TextProp p, std::string_view text);

  // Text areas: prints at the print position in the control's colours; the
  // position then moves to column 0 of the next row. Output is clipped.
  void Print(const Ref& ref, std::string_view text);
  // Text areas: prints at column x of row y in `style`, clipped; the print
  // position stays where it is.
  void PrintAt(const Ref& ref, int x, int y, std::string_view text, TextStyle style);
  // Lists. Each line keeps a number beside it, its item data, which moves
  // with it. A sorted list files the line in case-blind order, before any
  // equal line already there. Returns its index.
  int AddLine(const Ref& ref, std::string_view text, int data = 0);
  // Adds (text, data) lines in the order that adding them one by one gives,
  // in O(n log n) for a sorted list.
  void AddLines(const Ref& ref, std::vector<std::pair<std::string, int>> lines);
  // Replaces the list's lines with `lines`, in their order, shared and not
  // copied; a sorted list takes lines added later among them as AddLine
  // does. Their order is the one AddLines gives an empty sorted list.
  void SetLines(const Ref& ref, std::shared_ptr<const text::SortedLines> lines);
  std::string ListLine(const Ref& ref, int index);
  // The item data of a line; 0 for a line that does not exist.
  int ListData(const Ref& ref, int index);
  void ClearList(const Ref& ref);

  // Display. A modal show runs the event loop until the window is hidden or
  // destroyed; other windows get no input meanwhile.
  void Show(std::string_view window, bool modal = false);
  void Hide(std::string_view window);
  // Puts the window in the middle of the screen at its size; one larger
  // than the screen keeps its title bar and its first controls in reach.
  void Centre(std::string_view window);
  // Asks the unload handler; true when the window was destroyed. The next
  // use makes it afresh from its description.
  bool Unload(std::string_view window);
  // Control placement; an attached scroll bar ignores it.
  void Move(const Ref& ref, int left, int top, int width, int height);
  void Repaint(const Ref& ref);
  void SetFocus(const Ref& ref);
  bool HasFocus(const Ref& ref);

  // A modal box with a title, the text and one OK button.
  void MessageBox(std::string_view text, std::string_view title);
  // Every message box shown so far, as "title: text", oldest first.
  const std::vector<std::string>& MessagesShown() const { return messages_; }
  // Called with (title, text) for every message box; the program uses it to
  // copy start-up failures to standard error.
  std::function<void(std::string_view, std::string_view)> message_observer;

  // Called with (window, caption) on every caption change of a window, so a
  // host can follow the start-up progress.
  std::function<void(std::string_view, std::string_view)> caption_observer;

  // Called with the active window's name and each typed character or
  // released key before that window gets it (a modal window's while it is
  // up); true when the host took the key, which then goes no further. A
  // host's own keys go here.
  std::function<bool(std::string_view, const Event&)> key_filter;

  // The clipboard; empty text empties it.
  void SetClipboard(std::string_view text);
  const std::string& Clipboard() const { return clipboard_; }

  int ScreenWidth() const { return screen_.columns; }
  int ScreenHeight() const { return screen_.rows; }

  void SetPanel(int entry, int colour);
  int Panel(int entry) const;

  // The character set bytes 128 to 255 of text show in, on the screen and
  // on the clipboard.
  void SetCharset(Charset charset) { buffer_.SetTextCharset(charset); }
  Charset TextCharset() const { return buffer_.TextCharset(); }

  // Runs the event loop until no window is loaded, or input ends.
  void Run();
  // Work to do once the screen is shown and no input waits, each piece
  // once, in the order given: what would otherwise be paid at the first
  // key that needs it. Input that arrives first goes before what is left.
  void WhenIdle(std::function<void()> work) { idle_work_.push_back(std::move(work)); }
  // For work that runs long inside a handler: looks at the input that has
  // arrived, without waiting. True when it holds an Esc, which is taken;
  // everything else is kept, in order, for the event loop.
  bool EscPending();
  // Takes the backend's screen size, as a resize event does, when it
  // differs from the toolkit's: after another toolkit has had the screen.
  void FollowScreenSize();
  // Draws every window into the screen buffer and shows it.
  void Present();
  const CellBuffer& ScreenBuffer() const { return buffer_; }

  // Internals shared by the toolkit's own files.
  Window* Find(std::string_view window);
  Window* Use(std::string_view window);
  Control* UseControl(const Ref& ref, Window** owner = nullptr);
  Backend& backend() { return backend_; }

 private:
  void Load(std::size_t desc_index);
  void Destroy(Window* w);
  void RunUntil(Window* modal);
  // The next event: one kept by EscPending, else the backend's.
  std::optional<Event> NextInput();
  // Runs the idle work while no input has arrived.
  void RunIdleWork();
  void Dispatch(const Event& e);
  void DispatchChar(Window& w, const Event& e);
  void DispatchKey(Window& w, const Event& e);
  void DispatchMouse(const Event& e);
  void DispatchResize();
  bool MoveFocusByTab(Window& w, int shift);
  void LayoutMessageBox(Window& w);
  void RaiseResized(Window& w);
  void SetWindowGeometry(Window& w, int left, int top, int width, int height);
  void CentreWindow(Window& w);
  void NoteCaptionChanged(Window& w);
  Window* ActiveWindow();
  // Restores the topmost visible window that is minimized and shows it;
  // null when there is none.
  Window* RestoreMinimized();
  void CollectGarbage();

  Backend& backend_;
  Size screen_;
  std::vector<WindowDesc> descs_;
  std::vector<std::unique_ptr<Window>> windows_;  // loaded, bottom to top
  std::vector<std::unique_ptr<Window>> graveyard_;
  std::vector<Window*> modal_stack_;
  std::vector<std::string> messages_;
  std::deque<Event> kept_input_;
  std::deque<std::function<void()>> idle_work_;
  std::string clipboard_;
  int panel_[panel::kEntries] = {};
  CellBuffer buffer_;
  int dispatch_depth_ = 0;
  int message_box_serial_ = 0;
  std::chrono::steady_clock::time_point last_status_present_{};
  // What a mouse press landed on, until its release.
  Window* capture_window_ = nullptr;
  Control* capture_control_ = nullptr;
  int capture_part_ = 0;
  bool swallow_release_ = false;

  friend void DrawScreen(Toolkit&, CellBuffer&);
  friend struct ToolkitAccess;
};

}  // namespace toolkit
