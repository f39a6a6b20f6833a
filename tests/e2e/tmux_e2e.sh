#!/bin/sh
# End-to-end test of hytra in a real terminal: tmux runs the program on a
# small document; the screen is read back with capture-pane, keys and SGR
# mouse reports are sent with send-keys, and the terminal is resized and
# checked after the program ends, also when it is killed.
#
# Usage: tmux_e2e.sh PATH-TO-HYTRA. Exits 0 when every check passes, 1 when
# one fails, 77 (skipped) without tmux.
set -u

# The checks read UTF-8 glyphs, so the script's own tools, tmux and its
# panes all work in UTF-8, whatever locale the caller had (CI has none).
export LC_ALL=C.UTF-8

hytra=${1:?usage: tmux_e2e.sh PATH-TO-HYTRA}
work=$(mktemp -d)
sock="hytra-e2e-$$"
failures=0

T() { tmux -u -L "$sock" -f /dev/null "$@"; }
cleanup() {
  T kill-server >/dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT

pass() { echo "ok   - $1"; }
fail() {
  echo "FAIL - $1"
  failures=$((failures + 1))
}
# check DESCRIPTION COMMAND...: passes when the command succeeds.
check() {
  description=$1
  shift
  if "$@"; then pass "$description"; else fail "$description"; fi
}

screen_text() { T capture-pane -p -t main; }
screen_colours() { T capture-pane -p -e -t main; }
row() { screen_text | sed -n "$(($1 + 1))p"; }
flag() { T display-message -p -t main "#{$1}"; }
shows() { screen_text | grep -qF -- "$1"; }
shows_not() { ! screen_text | grep -qF -- "$1"; }

# Waits end as soon as the screen shows what they wait for; on a loaded
# machine they may take longer, so every limit is this many times larger.
patience=${HYTRA_E2E_PATIENCE:-5}

# wait_for TEXT [TENTHS]: waits until the screen shows TEXT.
wait_for() {
  tries=$((${2:-50} * patience))
  while [ "$tries" -gt 0 ]; do
    if shows "$1"; then return 0; fi
    sleep 0.1
    tries=$((tries - 1))
  done
  echo "     (waited for: $1)"
  screen_text | sed 's/^/     | /'
  return 1
}

# wait_until TENTHS COMMAND...: waits until the command succeeds.
wait_until() {
  tries=$(($1 * patience))
  shift
  while [ "$tries" -gt 0 ]; do
    if "$@"; then return 0; fi
    sleep 0.1
    tries=$((tries - 1))
  done
  return 1
}
# row_matches ROW PATTERN: row ROW (from 1) of the screen matches PATTERN.
row_matches() { screen_text | sed -n "$1p" | grep -q -- "$2"; }

# run COMMAND: types a command line into the pane's shell.
run() { T send-keys -t main "$1" Enter; }
# mouse_click COLUMN ROW: an SGR press and release at a 0-based cell.
mouse_click() {
  T send-keys -t main -l "$(printf '\033[<0;%d;%dM' $(($1 + 1)) $(($2 + 1)))"
  T send-keys -t main -l "$(printf '\033[<0;%d;%dm' $(($1 + 1)) $(($2 + 1)))"
}
now_ms() { echo $(($(date +%s%N) / 1000000)); }
# The pane's shell reports the terminal's settings on a line of its own.
report_settings() {
  run "echo STTY \$(stty -a | tr ' ;' '\n\n' | grep -x -e icanon -e echo -e isig -e ixon -e icrnl -e onlcr | sort)"
  wait_until 30 sh -c "tmux -L '$sock' capture-pane -p -t main | grep -q '^STTY'"
}
settings() {
  stty_line=$(screen_text | grep '^STTY' | tail -n 1)
  [ "$stty_line" = "STTY echo icanon icrnl isig ixon onlcr" ] && return 0
  echo "     (settings: $stty_line)"
  return 1
}

# A document with accents, control bytes and escape sequences in its text.
{
  printf '@DATABASE "E2E"\n'
  printf '@NODE main "First topic"\n'
  printf 'Accents: caf\351 na\357ve \253quoted\273\n'
  printf 'Escapes: \033[31mRED\033[0m \033]0;PWNED\007 \033[2J \033[?1049l\n'
  printf 'Controls: \001\002\003 bell\007 del\177 c1\233x\n'
  printf 'Go to @{" Second " link second} now.\n'
  printf '@ENDNODE\n'
  printf '@NODE second "Second topic"\n'
  printf 'This is the second topic.\n'
  printf '@ENDNODE\n'
} >"$work/doc.guide"

# --- Without a terminal -----------------------------------------------------
(cd "$work" && "$hytra" doc.guide >"$work/out.txt" 2>"$work/err.txt" </dev/null)
status=$?
check "redirected output exits 2" [ "$status" -eq 2 ]
check "redirected output says why on standard error" \
  grep -q "^hytra: standard output is not a terminal" "$work/err.txt"
check "redirected output writes nothing to standard output" [ ! -s "$work/out.txt" ]

if ! command -v tmux >/dev/null 2>&1; then
  echo "skip - tmux is not installed"
  [ "$failures" -eq 0 ] && exit 77
  exit 1
fi

# --- In tmux -----------------------------------------------------------------
term=screen-256color
infocmp tmux-256color >/dev/null 2>&1 && term=tmux-256color
T new-session -d -s main -x 100 -y 30 -c "$work" "env PS1='$ ' TERM=$term LC_ALL=C.UTF-8 sh"
T set-option -g default-terminal "$term" >/dev/null
wait_for '$' 30 || exit 1
title_before=$(flag pane_title)

run "'$hytra' doc.guide; echo EXIT=\$?"
if wait_for "now."; then
  check "a framed window with a control box, min/max boxes and the caption" \
    sh -c "screen_text() { tmux -L '$sock' capture-pane -p -t main; }; \
           screen_text | head -n 1 | grep -q '^┌\[■\] .*E2E.*\[↓\]\[↑\]┐$'"
  check "the button bar shows its buttons" shows "│ Contents │ │Search... │"
  check "the vertical scroll bar has arrows" sh -c \
    "tmux -L '$sock' capture-pane -p -t main | sed -n '2p' | grep -q '▲$' && \
     tmux -L '$sock' capture-pane -p -t main | sed -n '28p' | grep -q '▼$'"
  check "the horizontal scroll bar has arrows and a thumb" sh -c \
    "tmux -L '$sock' capture-pane -p -t main | sed -n '30p' | grep -q '^└◄█░*►─┘$'"
  check "a link shows as ◄label►" shows "Go to ◄Second► now."
  check "ISO-8859-1 accents show as such" shows "Accents: café naïve «quoted»"
  check "ESC bytes show as ← glyphs, not as escapes" shows "Escapes: ←[31mRED←[0m ←]0;PWNED• ←[2J ←[?1049l"
  check "control bytes show as PC glyphs, C1 bytes as a placeholder" \
    shows "Controls: ☺☻♥ bell• del⌂ c1�x"
  check "the document could not set the terminal's title" \
    [ "$(flag pane_title)" = "$title_before" ]
  check "the program runs on the alternate screen" [ "$(flag alternate_on)" = 1 ]
  check "mouse reporting is on, with SGR coordinates" \
    [ "$(flag mouse_button_flag)$(flag mouse_sgr_flag)" = 11 ]
  check "mouse reporting leaves out motion with no button down" [ "$(flag mouse_all_flag)" = 0 ]
  check "the active title bar is magenta (colour 5)" sh -c \
    "tmux -L '$sock' capture-pane -p -e -t main | head -n 1 | grep -q '\[45m'"
  check "access keys are red (colour 4)" sh -c \
    "tmux -L '$sock' capture-pane -p -e -t main | sed -n '3p' | grep -q '\[31mC.*ontents'"
  check "disabled buttons are dimmed" sh -c \
    "tmux -L '$sock' capture-pane -p -e -t main | sed -n '3p' | grep -q '\[90m│   Back'"

  # An SGR click on the maximize box: the box turns into the restore box.
  mouse_click 97 0
  check "a mouse click on the maximize box maximizes the window" wait_for "[↓][↕]┐" 20

  # Resize: the window follows the screen and everything is redrawn.
  T resize-window -t main -x 80 -y 24
  check "after a resize the bottom frame row is row 24" \
    wait_until 30 row_matches 24 '^└◄█░*►─┘$'
  check "after a resize the frame is 80 columns wide" row_matches 1 '^┌.\{78\}┐$'
  check "after a resize the button bar is still drawn" row_matches 3 '^││ Contents │'
  # Larger than at the start: the normal screen, kept at 100 by 30, grows
  # too when the program ends.
  T resize-window -t main -x 120 -y 35
  check "growing to 120 by 35 redraws at that size" \
    wait_until 30 row_matches 35 '^└◄█░\{100,\}►─┘$'
  check "growing to 120 by 35 widens the frame" row_matches 1 '^┌.\{118\}┐$'

  # Ctrl+Q closes the viewer, which ends the program.
  T send-keys -t main C-q
  check "Ctrl+Q closes the viewer and the program ends with 0" wait_for "EXIT=0" 30
else
  fail "the viewer shows the document"
fi
check "after the end the terminal is back on the normal screen" [ "$(flag alternate_on)" = 0 ]
check "after the end nothing of the program's screen is left on the normal screen" \
  sh -c "! tmux -L '$sock' capture-pane -p -t main | grep -q '[░│┌└]'"
check "after the end mouse reporting is off" [ "$(flag mouse_any_flag)" = 0 ]
check "after the end the cursor is visible" [ "$(flag cursor_flag)" = 1 ]
check "after the end the terminal's settings are reported" report_settings
check "  (echo, icanon, icrnl, isig, ixon, onlcr)" settings
run clear

# --- Esc acts at once: the message box for a missing document ---------------
run "'$hytra' missing.guide; echo EXIT=\$?"
if wait_for "Hytra file $work/missing.guide not found."; then
  check "the message box has its OK button" shows "║   OK   ║"
  check "the message box sits on the desktop colour (1, blue)" sh -c \
    "tmux -L '$sock' capture-pane -p -e -t main | head -n 1 | grep -q '\[44m'"
  start=$(now_ms)
  T send-keys -t main Escape
  tries=40
  while [ "$tries" -gt 0 ] && ! shows "EXIT=1"; do
    sleep 0.02
    tries=$((tries - 1))
  done
  elapsed=$(($(now_ms) - start))
  check "Esc closes the message box at once (took ${elapsed} ms)" [ "$elapsed" -lt 600 ]
  check "the failure is repeated on standard error after the screen is restored" \
    shows "hytra: Hytra file $work/missing.guide not found."
else
  fail "a missing document shows a message box"
fi
run clear

# --- Killed: SIGTERM, SIGHUP and a crash leave a usable terminal ------------
for signal in TERM HUP SEGV; do
  rm -f "$work/hytra.pid"
  run "sh -c 'echo \$\$ > hytra.pid; exec \"$hytra\" doc.guide'; echo EXIT=\$?"
  if wait_for "now." && [ -s "$work/hytra.pid" ]; then
    kill "-$signal" "$(cat "$work/hytra.pid")"
    check "after SIG$signal the program ends" wait_for "EXIT=" 30
    case $signal in TERM) number=15 ;; HUP) number=1 ;; SEGV) number=11 ;; esac
    check "after SIG$signal the exit status tells the signal" wait_for "EXIT=$((128 + number))" 5
    check "after SIG$signal the terminal is back on the normal screen" \
      [ "$(flag alternate_on)" = 0 ]
    check "after SIG$signal mouse reporting is off" [ "$(flag mouse_any_flag)" = 0 ]
    check "after SIG$signal the cursor is visible" [ "$(flag cursor_flag)" = 1 ]
    report_settings
    check "after SIG$signal the terminal's settings are restored" settings
  else
    fail "the viewer starts (for SIG$signal)"
  fi
  run clear
done

# --- Ctrl+Z and SIGTSTP: stopped with the terminal restored, redrawn on fg --
alternate_is() { [ "$(T display-message -p -t main '#{alternate_on}')" = "$1" ]; }
for stop in C-z TSTP; do
  T resize-window -t main -x 100 -y 30
  rm -f "$work/hytra.pid"
  run "sh -c 'echo \$\$ > hytra.pid; exec \"$hytra\" doc.guide'; echo EXIT=\$?"
  if wait_for "now." && [ -s "$work/hytra.pid" ]; then
    if [ "$stop" = C-z ]; then T send-keys -t main C-z; else kill -TSTP "$(cat "$work/hytra.pid")"; fi
    check "after $stop the terminal is back on the normal screen" wait_until 30 alternate_is 0
    check "after $stop the program is stopped" wait_until 30 sh -c \
      "ps -o stat= -p $(cat "$work/hytra.pid") | grep -q T"
    check "after $stop mouse reporting is off" [ "$(flag mouse_any_flag)" = 0 ]
    check "after $stop the cursor is visible" [ "$(flag cursor_flag)" = 1 ]
    report_settings
    check "after $stop the terminal's settings are the shell's" settings
    # Resized while stopped: fg redraws at the size of then.
    T resize-window -t main -x 90 -y 26
    run "fg"
    check "after $stop, fg takes the alternate screen back" wait_until 30 alternate_is 1
    check "after $stop and a resize, fg redraws at the new height" \
      wait_until 30 row_matches 26 '^└◄█░*►─┘$'
    check "after $stop and a resize, fg redraws at the new width" wait_until 30 row_matches 1 '^┌.\{88\}┐$'
    check "after $stop, fg shows the page again" shows "Go to ◄Second► now."
    check "after $stop, fg turns mouse reporting on again" \
      [ "$(flag mouse_button_flag)$(flag mouse_sgr_flag)" = 11 ]
    # The shell went on with the command line when the job stopped, so the
    # end shows only as the program gone and the normal screen back.
    T send-keys -t main C-q
    check "after $stop and fg, Ctrl+Q still ends the program" wait_until 30 sh -c \
      "! kill -0 $(cat "$work/hytra.pid") 2>/dev/null"
    check "after $stop and fg and the end, the normal screen is back" wait_until 30 alternate_is 0
  else
    fail "the viewer starts (for $stop)"
  fi
  run clear
done
T resize-window -t main -x 100 -y 30

# --- Terminal types that cannot run it ---------------------------------------
run "TERM=no-such-terminal '$hytra' doc.guide; echo EXIT=\$?"
check "an unknown terminal type is named on standard error" \
  wait_for 'hytra: the terminal type "no-such-terminal" is unknown' 30
check "an unknown terminal type exits 2" wait_for "EXIT=2" 10
run clear
run "TERM=dumb '$hytra' doc.guide; echo EXIT=\$?"
check "a terminal that cannot place the cursor is refused" \
  wait_for 'hytra: the terminal type "dumb" cannot place the cursor' 30
report_settings
check "a refused terminal keeps its settings" settings
run clear

# --- Standard input redirected: keys still come from the terminal ------------
run "'$hytra' doc.guide </dev/null; echo EXIT=\$?"
if wait_for "now."; then
  T send-keys -t main C-q
  check "with standard input redirected Ctrl+Q still reaches the viewer" wait_for "EXIT=0" 30
else
  fail "the viewer starts with standard input redirected"
fi
run clear

# --- An 8-colour terminal: bright text is bold, no bright colours ------------
run "TERM=screen '$hytra' doc.guide; echo EXIT=\$?"
if wait_for "now."; then
  check "on 8 colours no bright colour numbers are used" sh -c \
    "! tmux -L '$sock' capture-pane -p -e -t main | grep -q '\[\(9[0-7]\|10[0-7]\)m'"
  check "on 8 colours the bright title text is bold" sh -c \
    "tmux -L '$sock' capture-pane -p -e -t main | head -n 1 | grep -q '\[1m'"
  T send-keys -t main C-q
  wait_for "EXIT=0" 30 >/dev/null
else
  fail "the viewer starts on an 8-colour terminal"
fi
run clear

# --- Without a UTF-8 locale: ASCII stand-ins only ----------------------------
run "LC_ALL=C '$hytra' doc.guide; echo EXIT=\$?"
if wait_for "now."; then
  check "without UTF-8 the frame is drawn in ASCII" sh -c \
    "tmux -L '$sock' capture-pane -p -t main | head -n 1 | grep -q '^+\[\*\] .*E2E.*\[v\]\[^\]+$'"
  check "without UTF-8 a link shows as <label>" shows "Go to <Second> now."
  check "without UTF-8 accents fall back to letters" shows "Accents: cafe naive <quoted>"
  check "without UTF-8 nothing but ASCII reaches the screen" sh -c \
    "! tmux -L '$sock' capture-pane -p -t main | LC_ALL=C grep -q '[^ -~]'"
  T send-keys -t main C-q
  wait_for "EXIT=0" 30 >/dev/null
else
  fail "the viewer starts without a UTF-8 locale"
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "all checks passed"
exit 0
