// The terminal backend. ncursesw takes and gives back the terminal and
// tells its control strings; each frame goes out as the frame writer's
// bytes for what changed, in one write. Input is read as raw bytes and
// decoded by key_decoder, so that Esc acts at once and every terminal's key
// and SGR mouse sequences are understood the same way.
//
// Signals reach the event loop through a pipe. The terminal's state before
// start is kept where a signal handler can reach it, so that a crash still
// leaves a usable terminal.
#include "toolkit/terminal/terminal_backend.h"

#define NCURSES_WIDECHAR 1
#define NCURSES_NOMACROS 1
#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <deque>
#include <string>
#include <unordered_map>
#include <utility>

#include "toolkit/charset.h"
#include "toolkit/terminal/clipboard_sequence.h"
#include "toolkit/terminal/colors.h"
#include "toolkit/terminal/frame_writer.h"
#include "toolkit/terminal/key_decoder.h"

// term.h names every capability as a macro; these two would hide fields of
// ours.
#undef columns
#undef lines

namespace toolkit {
namespace {

// How long an ESC, or an unfinished sequence, waits for the rest of its bytes.
constexpr int kEscWaitMs = 25;

// Button-event tracking with SGR coordinates; 1000 first for terminals that
// want basic reporting switched on before its extensions.
constexpr char kMouseOn[] = "\x1b[?1000h\x1b[?1002h\x1b[?1006h";
constexpr char kMouseOff[] = "\x1b[?1006l\x1b[?1002l\x1b[?1000l";

// ---------------------------------------------------------------------------
// What signal handlers may touch: plain data, set up before they are armed.

volatile std::sig_atomic_t g_active = 0;  // the terminal is ours
volatile std::sig_atomic_t g_terminations = 0;
int g_tty_fd = -1;
int g_signal_pipe[2] = {-1, -1};
termios g_saved_termios;
char g_restore[512];  // bytes that put the terminal back, written as is
std::size_t g_restore_length = 0;

// What a signal does to a program that leaves it at its default, as the
// system's signal table gives it.
enum class DefaultAction { kEnd, kEndWithCore, kIgnore, kStop, kContinue };

DefaultAction DefaultActionOf(int sig) {
  switch (sig) {
    case SIGQUIT:
    case SIGILL:
    case SIGTRAP:
    case SIGABRT:
    case SIGBUS:
    case SIGFPE:
    case SIGSEGV:
    case SIGXCPU:
    case SIGXFSZ:
    case SIGSYS:
      return DefaultAction::kEndWithCore;
    case SIGCHLD:
    case SIGURG:
    case SIGWINCH:
      return DefaultAction::kIgnore;
    case SIGSTOP:
    case SIGTSTP:
    case SIGTTIN:
    case SIGTTOU:
      return DefaultAction::kStop;
    case SIGCONT:
      return DefaultAction::kContinue;
    default:
      // SIGHUP, SIGINT, SIGTERM, SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2, SIGIO,
      // SIGPROF, SIGVTALRM, SIGPWR, SIGSTKFLT and every real-time signal.
      return DefaultAction::kEnd;
  }
}

bool EndsByDefault(int sig) {
  const DefaultAction action = DefaultActionOf(sig);
  return action == DefaultAction::kEnd || action == DefaultAction::kEndWithCore;
}

// A signal that ends the program by default and leaves no core: the event
// loop ends, and the program then ends by it once the terminal is back.
bool IsTerminating(int sig) { return DefaultActionOf(sig) == DefaultAction::kEnd; }

struct sigaction g_previous[NSIG];
bool g_installed[NSIG];

void WriteAll(int fd, const char* data, std::size_t length) {
  while (length > 0) {
    const ssize_t n = ::write(fd, data, length);
    if (n < 0) {
      if (errno == EINTR) continue;
      return;  // the terminal is gone; nothing more to do
    }
    data += n;
    length -= static_cast<std::size_t>(n);
  }
}

// Puts the terminal back the way it was, using only async-signal-safe calls.
void EmergencyRestore() {
  if (g_active == 0) return;
  g_active = 0;
  WriteAll(g_tty_fd, g_restore, g_restore_length);
  ::tcsetattr(g_tty_fd, TCSANOW, &g_saved_termios);
}

void DieOf(int sig) {
  EmergencyRestore();
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

void OnCrash(int sig) { DieOf(sig); }

void OnSignal(int sig) {
  const int saved_errno = errno;
  const bool terminating = IsTerminating(sig);
  if (terminating) g_terminations = g_terminations + 1;
  if (terminating && g_terminations > 1) {
    // The loop did not get round to ending after the first request.
    DieOf(sig);
    return;
  }
  const unsigned char byte = static_cast<unsigned char>(sig);
  if (g_signal_pipe[1] >= 0) {
    [[maybe_unused]] const ssize_t n = ::write(g_signal_pipe[1], &byte, 1);
  }
  errno = saved_errno;
}

void AtExit() { EmergencyRestore(); }

using Handler = void (*)(int);

// The backend's handler for `sig`, or null where the signal keeps its own
// action. Every signal whose default ends the program gets one, so that no
// way out leaves the terminal as the program had it: one that would leave a
// core (a crash, SIGQUIT) restores the terminal and dies of the signal at
// once, since the program may not be able to go on; any other asks the
// event loop to end. SIGTSTP, SIGCONT and SIGWINCH go to the event loop,
// which stops, redraws and follows the size. Signals that are ignored or
// stop the program by default keep doing so.
Handler HandlerFor(int sig) {
  switch (DefaultActionOf(sig)) {
    case DefaultAction::kEndWithCore:
      return OnCrash;
    case DefaultAction::kEnd:
      return OnSignal;
    default:
      return sig == SIGTSTP || sig == SIGCONT || sig == SIGWINCH ? OnSignal : nullptr;
  }
}

void InstallHandlers() {
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;
  for (int sig = 1; sig < NSIG; ++sig) {
    g_installed[sig] = false;
    action.sa_handler = HandlerFor(sig);
    if (action.sa_handler == nullptr) continue;
    // Numbers the C library keeps for itself give an error here.
    if (::sigaction(sig, nullptr, &g_previous[sig]) != 0) continue;
    // A signal that would end the program but is ignored already (as under
    // nohup, in a job started in the background, or SIGXFSZ, which the
    // program may ignore to see EFBIG) stays ignored.
    if (EndsByDefault(sig) && g_previous[sig].sa_handler == SIG_IGN) continue;
    // SIGKILL cannot be caught: an error, and nothing to put back later.
    g_installed[sig] = ::sigaction(sig, &action, nullptr) == 0;
  }
}

void UninstallHandlers() {
  for (int sig = 1; sig < NSIG; ++sig) {
    if (g_installed[sig]) ::sigaction(sig, &g_previous[sig], nullptr);
    g_installed[sig] = false;
  }
}

// A control string without its "$<...>" padding.
std::string WithoutPadding(const char* raw) {
  std::string out;
  for (const char* p = raw; *p != '\0'; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      const char* close = std::strchr(p, '>');
      if (close != nullptr) {
        p = close;
        continue;
      }
    }
    out += *p;
  }
  return out;
}

// A terminfo string capability without its padding, or empty.
std::string Capability(const char* name) {
  const char* raw = tigetstr(name);
  if (raw == nullptr || raw == reinterpret_cast<char*>(-1)) return {};
  return WithoutPadding(raw);
}

// A capability with its two parameters filled in.
std::string WithParameters(const std::string& capability, int a, int b) {
  const char* filled = tiparm(capability.c_str(), a, b);
  return filled == nullptr ? std::string() : WithoutPadding(filled);
}

// A capability with two parameters, each filling kept once made: the frame
// writer asks for the same few cursor moves and scrolling regions frame
// after frame, and filling one in costs more than the rest of a row's bytes.
// The kept fillings are dropped when there are many, as after many resizes.
class FilledCapability {
 public:
  explicit FilledCapability(std::string capability) : capability_(std::move(capability)) {}
  std::string operator()(int a, int b) {
    const std::uint64_t key =
        std::uint64_t{static_cast<std::uint32_t>(a)} << 32 | static_cast<std::uint32_t>(b);
    if (filled_.size() >= kMostKept) filled_.clear();
    auto [at, added] = filled_.try_emplace(key);
    if (added) at->second = WithParameters(capability_, a, b);
    return at->second;
  }

 private:
  static constexpr std::size_t kMostKept = 4096;
  std::string capability_;
  std::unordered_map<std::uint64_t, std::string> filled_;
};

// The attr bits of the attributes the terminal can show, in colour when it
// has colours.
std::uint8_t SupportedAttributes(bool in_colour) {
  std::uint8_t out = 0;
  if (!Capability("bold").empty()) out |= attr::kBold;
  if (!Capability("sitm").empty()) out |= attr::kItalic;
  if (!Capability("smul").empty()) out |= attr::kUnderline;
  if (!Capability("rev").empty()) out |= attr::kReverse;
  const int no_colour_video = tigetnum("ncv");
  return in_colour && no_colour_video > 0 ? WithoutColourConflicts(out, no_colour_video) : out;
}

// The terminal's control strings for the frame writer.
TerminalStrings Strings(int colors) {
  TerminalStrings t;
  t.clear = Capability("clear");
  t.reset = Capability("sgr0");
  t.attributes = {Capability("bold"), Capability("sitm"), Capability("smul"), Capability("rev")};
  // setaf and setab number colours in ANSI order; the older setf and setb
  // in PC order, which PcToAnsi also maps to.
  const std::string setaf = Capability("setaf");
  const std::string setab = Capability("setab");
  const std::string setf = Capability("setf");
  const std::string setb = Capability("setb");
  for (int n = 0; n < colors && n < 16; ++n) {
    const auto i = static_cast<std::size_t>(n);
    t.foreground[i] = !setaf.empty() ? WithParameters(setaf, n, 0)
                                     : (setf.empty() ? "" : WithParameters(setf, PcToAnsi(n), 0));
    t.background[i] = !setab.empty() ? WithParameters(setab, n, 0)
                                     : (setb.empty() ? "" : WithParameters(setb, PcToAnsi(n), 0));
  }
  t.move = FilledCapability(Capability("cup"));
  if (std::string csr = Capability("csr"); !csr.empty()) t.region = FilledCapability(std::move(csr));
  // Erased cells take the current background only with back_color_erase.
  const std::string ech = Capability("ech");
  if (tigetflag("bce") == 1 && !ech.empty()) {
    t.erase = [filled = FilledCapability(ech)](int n) mutable { return filled(n, 0); };
    t.erase_line = Capability("el");
  }
  t.scroll_up = Capability("ind");
  t.scroll_down = Capability("ri");
  t.last_cell_scrolls = tigetflag("am") == 1 && tigetflag("xenl") != 1;
  return t;
}

int ColumnWidth(char32_t c) { return ::wcwidth(static_cast<wchar_t>(c)); }

long long NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

struct TerminalBackend::State {
  SCREEN* screen = nullptr;
  FILE* input = nullptr;  // the stream handed to curses
  bool own_input = false;
  int in_fd = STDIN_FILENO;
  int out_fd = STDOUT_FILENO;
  bool utf8 = false;
  int colors = 0;
  Size size;
  std::unique_ptr<FrameWriter> writer;
  std::string frame;  // the bytes of one frame, written in one go
  CellBuffer fitted;  // a frame cut or padded to the terminal's size
  bool repaint_all = true;
  std::string pending;  // input bytes not decoded yet
  std::deque<Event> events;
  ClickTracker clicks;
  bool ended = false;
  int end_signal = 0;
  std::string blank_screen;  // plain colours and an erased screen
  // The SIGCONT that ended our own stop is in the pipe, and Resume has
  // already followed the size and asked for the redraw it would ask for.
  bool own_continue = false;

  void QueueInput(bool complete);
  void FollowTerminalSize();
  // Hands the terminal back to the shell and stops the program, as Ctrl+Z
  // does in any full-screen program; once continued, takes the terminal
  // again and queues a resize, so that the screen is drawn anew at the
  // terminal's size of then.
  void Suspend();
  // Takes the terminal again after the program was continued.
  void Resume();
  // Reads the signals waiting in the pipe; true when one of them ends the
  // program, which then is `end_signal`.
  bool TakeSignals();
};

void TerminalBackend::State::QueueInput(bool complete) {
  DecodedInput decoded = DecodeInput(pending, utf8, complete);
  pending.erase(0, decoded.used);
  bool suspend = false;
  for (Event& e : decoded.events) {
    if (e.type == EventType::kChar && e.code == 26 && e.shift == 0) {
      suspend = true;  // Ctrl+Z belongs to the shell's job control
      continue;
    }
    if (e.type == EventType::kMouse && e.mouse == MouseAction::kPress) {
      e.mouse = clicks.Press(e.x, e.y, e.button, NowMs());
    }
    events.push_back(e);
  }
  if (suspend) Suspend();
}

void TerminalBackend::State::FollowTerminalSize() {
  winsize ws;
  std::memset(&ws, 0, sizeof ws);
  if (::ioctl(out_fd, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
    resize_term(ws.ws_row, ws.ws_col);
  }
  size = Size{std::max(1, getmaxx(stdscr)), std::max(1, getmaxy(stdscr))};
  repaint_all = true;
}

void TerminalBackend::State::Suspend() {
  WriteAll(out_fd, kMouseOff, sizeof kMouseOff - 1);
  endwin();  // the normal screen and the shell's terminal settings
  g_active = 0;
  // Stopped as SIGTSTP stops a program by default, with the rest of its
  // job (a shell script that started it, say), so that the shell sees the
  // job stopped; SIGTSTP is let through for that moment only.
  struct sigaction stop;
  std::memset(&stop, 0, sizeof stop);
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  struct sigaction ours;
  ::sigaction(SIGTSTP, &stop, &ours);
  sigset_t tstp;
  sigemptyset(&tstp);
  sigaddset(&tstp, SIGTSTP);
  sigset_t before;
  ::sigprocmask(SIG_UNBLOCK, &tstp, &before);
  ::kill(0, SIGTSTP);
  // Continued.
  ::sigprocmask(SIG_SETMASK, &before, nullptr);
  ::sigaction(SIGTSTP, &ours, nullptr);
  own_continue = true;
  Resume();
}

void TerminalBackend::State::Resume() {
  g_active = 1;
  FollowTerminalSize();
  refresh();  // the alternate screen and the program's terminal settings again
  WriteAll(out_fd, kMouseOn, sizeof kMouseOn - 1);
  events.push_back(Event::Resize());
}

bool TerminalBackend::State::TakeSignals() {
  unsigned char signals[64];
  const ssize_t n = ::read(g_signal_pipe[0], signals, sizeof signals);
  bool resized = false;
  bool stop = false;
  // The handler wrote the SIGCONT before the stop returned, so it is in
  // this first read after it, if at all.
  bool skip_continue = own_continue;
  own_continue = false;
  for (ssize_t i = 0; i < n; ++i) {
    const int sig = signals[i];
    if (sig == SIGCONT && skip_continue) {
      skip_continue = false;  // one full repaint after fg, not two
    } else if (IsTerminating(sig)) {
      ended = true;  // SIGINT, SIGTERM, SIGHUP, SIGUSR1 ...: the program ends
      end_signal = sig;
    } else if (sig == SIGTSTP) {
      stop = true;
    } else {
      // SIGWINCH, or SIGCONT after a stop that was not ours: the size may
      // have changed, and the screen may need drawing anew.
      resized = true;
    }
  }
  if (ended) return true;
  if (stop) {
    Suspend();
  } else if (resized) {
    FollowTerminalSize();
    events.push_back(Event::Resize());
  }
  return false;
}

TerminalBackend::TerminalBackend() : state_(std::make_unique<State>()) {}

std::unique_ptr<TerminalBackend> TerminalBackend::Open(std::string& why) {
  if (g_active != 0) {
    why = "the terminal is already in use";
    return nullptr;
  }
  if (::isatty(STDOUT_FILENO) == 0) {
    why = "standard output is not a terminal";
    return nullptr;
  }
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0') {
    why = "the terminal type is not known (TERM is not set)";
    return nullptr;
  }

  // The terminal type is looked at before curses starts, so that a refusal
  // leaves nothing behind: neither changed settings nor curses' memory.
  int setup_error = 0;
  if (setupterm(term, STDOUT_FILENO, &setup_error) != OK) {
    why = std::string("the terminal type \"") + term + "\" is unknown";
    return nullptr;
  }
  const bool can_place_cursor = !Capability("cup").empty();
  del_curterm(set_curterm(nullptr));
  if (!can_place_cursor) {
    why = std::string("the terminal type \"") + term + "\" cannot place the cursor";
    return nullptr;
  }

  std::setlocale(LC_ALL, "");
  std::setlocale(LC_NUMERIC, "C");  // numbers in texts keep their points
  const char* codeset = nl_langinfo(CODESET);

  std::unique_ptr<TerminalBackend> backend(new TerminalBackend());
  State& s = *backend->state_;
  s.utf8 = codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
  if (::isatty(STDIN_FILENO) != 0) {
    s.input = stdin;
  } else {
    // Standard input was redirected; keys still come from the terminal.
    const int fd = ::open("/dev/tty", O_RDONLY | O_CLOEXEC);
    if (fd >= 0) s.input = ::fdopen(fd, "r");
    if (s.input == nullptr) {
      if (fd >= 0) ::close(fd);
      why = "standard input is not a terminal";
      return nullptr;
    }
    s.own_input = true;
    s.in_fd = fd;
  }
  g_tty_fd = s.out_fd;
  if (::tcgetattr(s.out_fd, &g_saved_termios) != 0) {
    why = std::string("cannot read the terminal's settings: ") + std::strerror(errno);
    return nullptr;
  }
  if (::pipe2(g_signal_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    why = std::string("cannot set up signal handling: ") + std::strerror(errno);
    return nullptr;
  }
  // Ours before curses starts, so that curses leaves these signals alone.
  g_terminations = 0;
  InstallHandlers();

  s.screen = newterm(term, stdout, s.input);
  if (s.screen == nullptr) {
    why = std::string("the terminal type \"") + term + "\" is unknown";
    backend.reset();
    return nullptr;
  }
  set_term(s.screen);

  // Raw: Ctrl+C, Ctrl+Q and Ctrl+S arrive as bytes. Enter arrives as 13.
  raw();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, FALSE);
  leaveok(stdscr, TRUE);
  curs_set(0);
  if (has_colors()) {
    start_color();
    s.colors = COLORS >= 16 ? 16 : (COLORS >= 8 ? 8 : 0);
  }
  s.writer = std::make_unique<FrameWriter>(Strings(s.colors), s.colors,
                                           SupportedAttributes(s.colors > 0), s.utf8, ColumnWidth);
  s.size = Size{std::max(1, getmaxx(stdscr)), std::max(1, getmaxy(stdscr))};

  const std::string restore = std::string(kMouseOff) + Capability("sgr0") + Capability("clear") +
                              Capability("cnorm") + Capability("rmcup");
  s.blank_screen = Capability("sgr0") + Capability("clear");
  g_restore_length = std::min(restore.size(), sizeof g_restore);
  std::memcpy(g_restore, restore.data(), g_restore_length);
  g_active = 1;
  static bool at_exit_registered = false;
  if (!at_exit_registered) {
    at_exit_registered = true;
    std::atexit(AtExit);
  }
  // Curses' own start (the alternate screen, the cursor hidden, the screen
  // erased) goes out now, before the first frame, which the writer sends.
  refresh();
  WriteAll(s.out_fd, kMouseOn, sizeof kMouseOn - 1);
  return backend;
}

TerminalBackend::~TerminalBackend() {
  State& s = *state_;
  if (s.screen != nullptr) {
    // Also when Open gave up after curses started: curses may have changed
    // the terminal's settings already.
    if (g_active != 0) {
      WriteAll(s.out_fd, kMouseOff, sizeof kMouseOff - 1);
      // An empty screen to leave: tmux can carry lines of the alternate
      // screen that reach its last column over to the normal screen when the
      // pane has grown meanwhile.
      if (!s.ended) WriteAll(s.out_fd, s.blank_screen.data(), s.blank_screen.size());
    }
    g_active = 0;
    endwin();
    delscreen(s.screen);
    s.screen = nullptr;
    ::tcsetattr(s.out_fd, TCSANOW, &g_saved_termios);
  }
  if (g_signal_pipe[0] >= 0) {
    UninstallHandlers();
    ::close(g_signal_pipe[0]);
    ::close(g_signal_pipe[1]);
    g_signal_pipe[0] = g_signal_pipe[1] = -1;
  }
  if (s.own_input && s.input != nullptr) std::fclose(s.input);
}

Size TerminalBackend::ScreenSize() { return state_->size; }

void TerminalBackend::Present(const CellBuffer& screen) {
  State& s = *state_;
  if (s.ended) return;
  // The frame as large as the terminal: it may have changed size since the
  // toolkit last asked.
  const CellBuffer* frame = &screen;
  if (screen.Width() != s.size.columns || screen.Height() != s.size.rows) {
    s.fitted = CellBuffer(s.size.columns, s.size.rows);
    s.fitted.Copy(screen, 0, 0, screen.Width(), screen.Height(), 0, 0);
    frame = &s.fitted;
  }
  if (s.repaint_all) {
    s.writer->Invalidate();
    s.repaint_all = false;
  }
  s.frame.clear();
  s.writer->Write(*frame, s.frame);
  if (!s.frame.empty()) WriteAll(s.out_fd, s.frame.data(), s.frame.size());
}

std::optional<Event> TerminalBackend::NextEvent() {
  State& s = *state_;
  char buffer[4096];
  while (!s.ended) {
    if (!s.events.empty()) {
      const Event e = s.events.front();
      s.events.pop_front();
      return e;
    }
    pollfd fds[2] = {{g_signal_pipe[0], POLLIN, 0}, {s.in_fd, POLLIN, 0}};
    const int ready = ::poll(fds, 2, s.pending.empty() ? -1 : kEscWaitMs);
    if (ready < 0) {
      if (errno == EINTR) continue;
      s.ended = true;
      break;
    }
    if (ready == 0) {
      s.QueueInput(true);  // nothing more came: an ESC is the Esc key
      continue;
    }
    if ((fds[0].revents & POLLIN) != 0) {
      if (s.TakeSignals()) break;
      continue;
    }
    if ((fds[1].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
      const ssize_t n = ::read(s.in_fd, buffer, sizeof buffer);
      if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) {
        s.ended = true;  // end of input, or the terminal hung up
        break;
      }
      if (n > 0) {
        s.pending.append(buffer, static_cast<std::size_t>(n));
        s.QueueInput(false);
      }
    }
  }
  return std::nullopt;
}

void TerminalBackend::SetClipboard(std::string_view bytes) {
  const State& s = *state_;
  if (s.ended) return;
  const std::string sequence = Osc52Sequence(bytes, s.writer->TextCharset());
  WriteAll(s.out_fd, sequence.data(), sequence.size());
}

int TerminalBackend::EndSignal() const {
  // A signal that came before the event loop read it (during the start-up,
  // say) ended the program all the same.
  State& s = *state_;
  if (s.end_signal != 0 || g_signal_pipe[0] < 0) return s.end_signal;
  unsigned char signals[64];
  const ssize_t n = ::read(g_signal_pipe[0], signals, sizeof signals);
  for (ssize_t i = 0; i < n; ++i) {
    if (IsTerminating(signals[i])) s.end_signal = signals[i];
  }
  return s.end_signal;
}

}  // namespace toolkit
