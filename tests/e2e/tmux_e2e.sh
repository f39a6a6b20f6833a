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
. "$(dirname "$0")/../checks.sh"

T() { tmux -u -L "$sock" -f /dev/null "$@"; }
cleanup() {
  T kill-server >/dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT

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
# eventually COMMAND...: the screen may still be drawing what an earlier
# wait saw the start of, so a check of what it shows waits for it too.
eventually() { wait_until 30 "$@"; }
# resize_to COLUMNS ROWS: resizes the pane and waits until tmux has.
pane_size_is() { [ "$(T display-message -p -t main '#{pane_width}x#{pane_height}')" = "$1" ]; }
resize_to() {
  T resize-window -t main -x "$1" -y "$2"
  wait_until 30 pane_size_is "$1x$2" || echo "     (the pane did not become $1x$2)"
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
    eventually sh -c "screen_text() { tmux -L '$sock' capture-pane -p -t main; }; \
           screen_text | head -n 1 | grep -q '^┌\[■\] .*E2E.*\[↓\]\[↑\]┐$'"
  check "the button bar shows its buttons" eventually shows "│ Contents │ │Search... │"
  check "the vertical scroll bar has arrows" eventually sh -c \
    "tmux -L '$sock' capture-pane -p -t main | sed -n '2p' | grep -q '▲$' && \
     tmux -L '$sock' capture-pane -p -t main | sed -n '28p' | grep -q '▼$'"
  check "the horizontal scroll bar has arrows and a thumb" eventually sh -c \
    "tmux -L '$sock' capture-pane -p -t main | sed -n '30p' | grep -q '^└◄█\+░*► line  *[0-9]*/[0-9]* ─┘$'"
  check "a link shows as ◄label►" eventually shows "Go to ◄Second► now."
  check "ISO-8859-1 accents show as such" eventually shows "Accents: café naïve «quoted»"
  check "ESC bytes show as ← glyphs, not as escapes" eventually shows "Escapes: ←[31mRED←[0m ←]0;PWNED• ←[2J ←[?1049l"
  check "control bytes show as PC glyphs, C1 bytes as a placeholder" \
    eventually shows "Controls: ☺☻♥ bell• del⌂ c1�x"
  check "the document could not set the terminal's title" \
    [ "$(flag pane_title)" = "$title_before" ]
  check "the program runs on the alternate screen" [ "$(flag alternate_on)" = 1 ]
  check "mouse reporting is on, with SGR coordinates" \
    [ "$(flag mouse_button_flag)$(flag mouse_sgr_flag)" = 11 ]
  check "mouse reporting leaves out motion with no button down" [ "$(flag mouse_all_flag)" = 0 ]
  check "the active title bar is magenta (colour 5)" eventually sh -c \
    "tmux -L '$sock' capture-pane -p -e -t main | head -n 1 | grep -q '\[45m'"
  check "access keys are red (colour 4)" eventually sh -c \
    "tmux -L '$sock' capture-pane -p -e -t main | sed -n '3p' | grep -q '\[31mC.*ontents'"
  check "disabled buttons are dimmed" eventually sh -c \
    "tmux -L '$sock' capture-pane -p -e -t main | sed -n '3p' | grep -q '\[90m│   Back'"

  # An SGR click on the maximize box: the box turns into the restore box.
  mouse_click 97 0
  check "a mouse click on the maximize box maximizes the window" wait_for "[↓][↕]┐" 20

  # Resize: the window follows the screen and everything is redrawn.
  resize_to 80 24
  check "after a resize the bottom frame row is row 24" \
    wait_until 30 row_matches 24 '^└◄█\+░*► line  *[0-9]*/[0-9]* ─┘$'
  check "after a resize the frame is 80 columns wide" eventually row_matches 1 '^┌.\{78\}┐$'
  check "after a resize the button bar is still drawn" eventually row_matches 3 '^││ Contents │'
  # Larger than at the start: the normal screen, kept at 100 by 30, grows
  # too when the program ends.
  resize_to 120 35
  check "growing to 120 by 35 redraws at that size" \
    wait_until 30 row_matches 35 '^└◄\(█\|░\)\{100,\}► line  *[0-9]*/[0-9]* ─┘$'
  check "growing to 120 by 35 widens the frame" eventually row_matches 1 '^┌.\{118\}┐$'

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

# --- A page wider than the window, and a caption without @DATABASE title ----
{
  printf '@DATABASE wide.guide\n'
  printf '@NODE main "Wide page title"\n'
  printf 'Short line.\n'
  printf 'Start of a long line'
  i=0
  while [ "$i" -lt 25 ]; do
    printf ' filler%02d.' "$i"
    i=$((i + 1))
  done
  printf ' and @{" far link " link other} END-OF-LONG-LINE\n'
  printf '@TITLE "not shown"\n'
  printf '@ENDNODE\n'
  printf '@NODE other\nOther.\n@ENDNODE\n'
} >"$work/wide.guide"
resize_to 100 30
run "'$hytra' wide.guide; echo EXIT=\$?"
if wait_for "Short line."; then
  check "the first topic's title is the caption when @DATABASE has no quoted title" \
    eventually sh -c "tmux -L '$sock' capture-pane -p -t main | head -n 1 | grep -q 'Wide page title'"
  check "a directive line inside the topic is not shown" shows_not "not shown"
  # Clicks in the trough of the horizontal scroll bar, just left of its
  # right arrow (the position stands right of the bar), page the text
  # sideways to the end of the long line.
  clicks=0
  while [ "$clicks" -lt 30 ] && ! shows "END-OF-LONG-LINE"; do
    mouse_click 86 29
    sleep 0.1
    clicks=$((clicks + 1))
  done
  check "scrolled with the horizontal scroll bar, the long line shows its end" \
    wait_for "◄far link► END-OF-LONG-LINE" 20
  T send-keys -t main C-q
  check "the wide page closes with Ctrl+Q" wait_for "EXIT=0" 30
else
  fail "the viewer shows a wide page"
fi
run clear

# --- Links and scrolling on a small document ---------------------------------
# navigation.guide has several topics, links in lists and a long topic. Rows and
# columns below are those of a 100 by 30 terminal: the text area starts on
# row 5.
sample=$(dirname "$0")/navigation.guide
cp "$sample" "$work/sample.guide"
resize_to 100 30
# highlighted LABEL: LABEL is drawn in the highlight colour (11, bright cyan).
# The selected link shows in reverse video, with its own colours after it.
not_highlighted() { ! highlighted "$1"; }
highlighted() { screen_colours | grep -q "\[7m\(.\[[0-9;]*m\)*$1"; }
caption_is() { row 0 | grep -q "^┌\[■\] *$1 *\[↓\]"; }
# locate TEXT: the 0-based column and row where TEXT first shows.
locate() {
  found=$(screen_text | grep -n -F -- "$1" | head -n 1)
  [ -n "$found" ] || return 1
  found_row=$((${found%%:*} - 1))
  prefix=${found#*:}
  prefix=${prefix%%"$1"*}
  found_column=$(printf '%s' "$prefix" | wc -m)
}
run "'$hytra' sample.guide; echo EXIT=\$?"
if wait_for "Press Tab to select"; then
  T send-keys -t main Tab
  check "Tab highlights the first link" wait_until 20 highlighted Contents
  T send-keys -t main Tab
  check "a second Tab moves the highlight to the next link" wait_until 20 highlighted Reading
  check "  and takes it off the first" not_highlighted Contents
  T send-keys -t main Enter
  check "Enter shows the link's topic under its caption" wait_until 30 caption_is "Reading a guide"
  check "  with its page" wait_for "moves to the next link" 30
  T send-keys -t main b
  check "B goes back to the first topic" wait_until 30 caption_is "Hytra Sample Guide"
  check "  with its page" wait_for "Press Tab to select" 30
  check "  and the link followed selected again" wait_until 20 highlighted Reading
  T send-keys -t main BTab
  check "Shift+Tab goes on back from it" wait_until 20 highlighted Contents
  T send-keys -t main BTab
  check "  and round to the page's last link" wait_until 20 highlighted "A long topic"
  if locate "◄A long topic"; then
    mouse_click $((found_column + 3)) "$found_row"
    check "a mouse click on a link shows its topic" wait_until 30 caption_is "A long topic"
  else
    fail "the link to the long topic shows"
  fi
  T send-keys -t main PageDown
  check "Page Down scrolls by the text area's height" \
    wait_until 20 row_matches 5 "^│   Line 24 of a long topic"
  T send-keys -t main C-End
  check "Ctrl+End shows the page's last line in the last row" \
    wait_until 20 row_matches 29 "^│   ◄Back to the start►"
  T send-keys -t main Up
  check "Up scrolls back by one line" wait_until 20 row_matches 5 "^│   Line 57 of a long topic"
  T send-keys -t main C-Home
  check "Ctrl+Home goes back to the first line" wait_until 20 row_matches 5 "^│   A long topic"
  # Narrower than the page, it scrolls sideways.
  resize_to 60 30
  wait_until 30 row_matches 1 '^┌.\{58\}┐$' >/dev/null
  T send-keys -t main End
  # The widest line, 67 columns, ends in the text area's last column.
  check "End shows the widest line's last columns and no further" \
    wait_until 20 row_matches 7 "^│1 of a long topic. Scroll with the cursor keys or the bar.[^ ]*$"
  T send-keys -t main Home
  check "Home goes back to the first column" \
    wait_until 20 row_matches 7 "^│   Line  1 of a long topic"
  T send-keys -t main Right
  check "Right scrolls by one column" wait_until 20 row_matches 7 "^│  Line  1 of a long topic"
  resize_to 100 30
  wait_until 30 row_matches 1 '^┌.\{98\}┐$' >/dev/null
  T send-keys -t main Escape
  sleep 0.5
  check "Esc does nothing with the program's options" eventually caption_is "A long topic"
  check "  and the program goes on" shows_not "EXIT="
  T send-keys -t main C-q
  check "Ctrl+Q then ends the program with 0" wait_for "EXIT=0" 30
else
  fail "the viewer shows the sample document"
fi
run clear
run "'$hytra' sample.guide; echo EXIT=\$?"
if wait_for "Press Tab to select"; then
  T send-keys -t main q
  check "q ends the program with 0" wait_for "EXIT=0" 30
else
  fail "the viewer shows the sample document again"
fi
run clear

# --- Esc acts at once: the message box for a missing document ---------------
run "'$hytra' missing.guide; echo EXIT=\$?"
if wait_for "Hytra file $work/missing.guide not found."; then
  check "the message box has its OK button" eventually shows "║   OK   ║"
  check "the message box sits on the desktop colour (1, blue)" eventually sh -c \
    "tmux -L '$sock' capture-pane -p -e -t main | head -n 1 | grep -q '\[44m'"
  # Esc must not wait for the rest of an escape sequence, which terminals
  # wait a second for: 600 ms at the default patience, scaled like every
  # other limit.
  bound=$((120 * patience))
  start=$(now_ms)
  T send-keys -t main Escape
  tries=$((bound / 15))
  while [ "$tries" -gt 0 ] && ! shows "EXIT=1"; do
    sleep 0.02
    tries=$((tries - 1))
  done
  elapsed=$(($(now_ms) - start))
  check "Esc closes the message box at once (took ${elapsed} ms, bound ${bound} ms)" \
    [ "$elapsed" -lt "$bound" ]
  check "the failure is repeated on standard error after the screen is restored" \
    shows "hytra: Hytra file $work/missing.guide not found."
else
  fail "a missing document shows a message box"
fi
run clear

# --- Control bytes of names reach standard error as hex, never raw ---------
# Both after the screen is restored (a failure) and without a terminal type
# that curses knows; either would retitle the pane if written raw.
run "clear; '$hytra' \"\$(printf 'x\\033]2;PWNED\\007.guide')\"; echo EXIT=\$?"
if wait_for "not found."; then
  check "the message box shows the name's control bytes as glyphs" \
    eventually shows "/x←]2;PWNED•.guide"
  T send-keys -t main Escape
  check "a failure's message shows the name's control bytes as hex" \
    wait_for "hytra: Hytra file $work/x\\x1b]2;PWNED\\x07.guide not found." 30
else
  fail "a missing document whose name holds an escape sequence shows a message box"
fi
run "clear; TERM=\"\$(printf 'no\\033]2;PWNED\\007')\" '$hytra' doc.guide; echo EXIT=\$?"
check "an unknown terminal type shows its control bytes as hex" \
  wait_for 'hytra: the terminal type "no\x1b]2;PWNED\x07" is unknown' 30
check "neither message retitled the pane" [ "$(flag pane_title)" = "$title_before" ]
run clear

# --- Killed: every signal that ends a program leaves a usable terminal -------
# Each signal number the shell knows is sent to the viewer. One whose default
# action ends a program must end it by that very signal (status 128 + its
# number) with the normal screen back, every mouse mode off, the cursor
# shown and the terminal's settings as the shell had them. The others keep
# their behaviour: those ignored by default leave the viewer running, and
# so does SIGXFSZ, which the program ignores; the stops are tested below.
# SIGKILL and SIGSTOP cannot be caught, and the numbers between SIGSYS and
# SIGRTMIN belong to the C library.
signal_number() {
  n=1
  while [ "$n" -le 64 ]; do
    [ "$(kill -l "$n" 2>/dev/null)" = "$1" ] && echo "$n" && return 0
    n=$((n + 1))
  done
  return 1
}
last_signal=$(signal_number RTMAX || signal_number SYS)
reserved_from=$(($(signal_number SYS) + 1))
reserved_to=$(($(signal_number RTMIN || echo "$reserved_from") - 1))
# alternate screen, the six mouse modes, the cursor shown
terminal_state() {
  T display-message -p -t main "#{alternate_on} #{mouse_any_flag}#{mouse_button_flag}\
#{mouse_all_flag}#{mouse_standard_flag}#{mouse_sgr_flag}#{mouse_utf8_flag} #{cursor_flag}"
}
restored_now() { [ "$(terminal_state)" = "0 000000 1" ]; }
restored() {
  eventually restored_now && return 0
  echo "     (alternate, mouse modes, cursor: $(terminal_state))"
  return 1
}
# The shell writes its terminal settings once the viewer has ended.
same_settings() {
  wait_until 30 test -s "$work/stty.after" && cmp -s "$work/stty.before" "$work/stty.after" &&
    return 0
  echo "     (settings before: $(cat "$work/stty.before"))"
  echo "     (settings after:  $(cat "$work/stty.after" 2>/dev/null))"
  return 1
}
# The viewer in the pane, its process number in hytra.pid. A subshell waits
# for it, as an interactive shell gives up the rest of a command line whose
# program SIGINT ended.
start_viewer() {
  rm -f "$work/hytra.pid" "$work/stty.after"
  run "clear; (sh -c 'echo \$\$ > hytra.pid; exec \"$hytra\" doc.guide'; echo EXIT=\$?; stty -g > stty.after)"
  wait_until 30 test -s "$work/hytra.pid" && wait_for "now." >/dev/null
}
# After a case that left the pane broken: the viewer gone, the pane's modes
# reset and the shell's settings put back (typed with a line feed, as the
# settings may have no carriage-return mapping), so that one fault does not
# fail every case after it too.
repair_pane() {
  kill -KILL "$(cat "$work/hytra.pid")" 2>/dev/null
  T send-keys -R -t main
  T send-keys -t main "stty $(cat "$work/stty.before"); clear" C-j
}
run "clear; ulimit -c 0; stty -g > stty.before"
wait_until 30 test -s "$work/stty.before"
number=0
while [ "$number" -lt "$last_signal" ]; do
  number=$((number + 1))
  if [ "$number" -ge "$reserved_from" ] && [ "$number" -le "$reserved_to" ]; then continue; fi
  name=SIG$(kill -l "$number")
  [ "$name" = "SIG$number" ] && name="signal $number"  # one the shell has no name for
  case $name in
    SIGKILL | SIGSTOP | SIGTSTP | SIGTTIN | SIGTTOU | SIGCONT) continue ;;
  esac
  if ! start_viewer; then
    fail "the viewer starts (for $name)"
    continue
  fi
  kill "-$number" "$(cat "$work/hytra.pid")"
  failures_before=$failures
  case $name in
    SIGCHLD | SIGURG | SIGWINCH | SIGXFSZ)
      # The signal is pending before the key arrives, so q reaches a viewer
      # that has had it.
      T send-keys -t main q
      check "$name leaves the viewer running: q ends it with 0" wait_for "EXIT=0" 30
      ;;
    *)
      check "$name ends the program by that signal ($((128 + number)))" \
        wait_for "EXIT=$((128 + number))" 30
      check "after $name the normal screen is back, mouse modes off, the cursor shown" restored
      check "after $name the terminal's settings are the shell's" same_settings
      ;;
  esac
  [ "$failures" = "$failures_before" ] || repair_pane
done
run clear

# --- Ctrl+Z and SIGTSTP: stopped with the terminal restored, redrawn on fg --
alternate_is() { [ "$(T display-message -p -t main '#{alternate_on}')" = "$1" ]; }
for stop in C-z TSTP; do
  resize_to 100 30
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
    resize_to 90 26
    run "fg"
    check "after $stop, fg takes the alternate screen back" wait_until 30 alternate_is 1
    check "after $stop and a resize, fg redraws at the new height" \
      wait_until 30 row_matches 26 '^└◄[█░]*► line  *[0-9]*/[0-9]* ─┘$'
    check "after $stop and a resize, fg redraws at the new width" wait_until 30 row_matches 1 '^┌.\{88\}┐$'
    check "after $stop, fg shows the page again" wait_for "Go to ◄Second► now." 30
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
resize_to 100 30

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
  check "on 8 colours the bright title text is bold" eventually sh -c \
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
  check "without UTF-8 the frame is drawn in ASCII" eventually sh -c \
    "tmux -L '$sock' capture-pane -p -t main | head -n 1 | grep -q '^+\[\*\] .*E2E.*\[v\]\[^\]+$'"
  check "without UTF-8 a link shows as <label>" eventually shows "Go to <Second> now."
  check "without UTF-8 accents fall back to letters" eventually shows "Accents: cafe naive <quoted>"
  check "without UTF-8 nothing but ASCII reaches the screen" sh -c \
    "! tmux -L '$sock' capture-pane -p -t main | LC_ALL=C grep -q '[^ -~]'"
  T send-keys -t main C-q
  wait_for "EXIT=0" 30 >/dev/null
else
  fail "the viewer starts without a UTF-8 locale"
fi

# --- The button bar: Contents, Search, Back, History and Copy ---------------
# Each button by mouse and by Alt+letter on a document of five topics, the
# Search list sorted without regard to case, Back and History across three
# topics and more, and Copy arriving in tmux's paste buffer.
buttons_e2e() {
  {
    printf '@DATABASE "Buttons"\n'
    printf '@NODE main "Main Page"\n'
    printf 'Welcome to the buttons guide.\n'
    printf 'See @{" Alpha " link alpha} and @{" Beta " link beta}.\n'
    i=1
    while [ "$i" -le 40 ]; do
      printf 'filler line %d\n' "$i"
      i=$((i + 1))
    done
    printf 'Far @{" Zulu " link zeta} end\n'
    printf '@ENDNODE\n'
    for topic in "zeta:zulu topic" "alpha:Alpha topic" "beta:beta topic" "gamma:Gamma topic"; do
      name=${topic%%:*}
      printf '@NODE %s "%s"\nTEXT-%s\n@ENDNODE\n' "$name" "${topic#*:}" "$name"
    done
  } >"$work/buttons.guide"

  # On 100 by 30 the bar's buttons stand at columns 1, 14, 27, 40 (row 2)
  # and Copy at 65; the dialog at column 22, row 6, with OK at (63..74,
  # 9..11) and Cancel three rows below; for Copy at column 18, its Copy
  # button at (67..78, 9..11).
  button() { mouse_click $((1 + $1 + 5)) 2; }
  caption_is() { screen_text | head -n 1 | grep -qF -- " $1 "; }
  # The titles the dialog's list (framed in ║ while it has the focus)
  # shows, top to bottom, on one line.
  list_titles() {
    screen_text | sed -n '11,22p' | sed -n 's/.*║\([^║]*\)║.*/\1/p' | sed 's/ *$//; /^$/d' |
      paste -sd '|'
  }
  # The list is drawn after the dialog's label, so it is waited for too.
  titles_are() { [ "$(list_titles)" = "$1" ]; }
  resize_to 100 30
  T set-option -g set-clipboard on >/dev/null
  run "clear; '$hytra' buttons.guide; echo EXIT=\$?"
  if ! wait_for "Welcome to the buttons guide."; then
    fail "the viewer shows the buttons document"
    return
  fi
  # The clicks below go by the cells of a 100 by 30 screen.
  wait_until 30 row_matches 30 '^└◄█*► line  *[0-9]*/[0-9]* ─┘$' >/dev/null
  wait_until 30 row_matches 1 '^┌.\{98\}┐$' >/dev/null
  T send-keys -t main M-s
  check "Alt+S opens Search" wait_for "Select topic to display:"
  check "the Search list is sorted without regard to case" \
    wait_until 30 titles_are "Alpha topic|beta topic|Gamma topic|Main Page|zulu topic"
  T send-keys -t main Down Enter
  check "Enter opens the chosen line's topic" wait_for "TEXT-beta"
  check "  with its title as the caption" eventually caption_is "beta topic"
  button 13
  check "a click on Search opens Search" wait_for "Select topic to display:"
  T send-keys -t main Down Down
  mouse_click 68 10
  check "OK by mouse opens the chosen line's topic" wait_for "TEXT-gamma"
  T send-keys -t main M-t
  check "Alt+T opens History" wait_for "Select topic to display:"
  check "History lists the topic on show first" \
    wait_until 30 titles_are "Gamma topic|beta topic|Main Page"
  T send-keys -t main Down Enter
  check "History opens the entry chosen" wait_for "Welcome to the buttons guide."
  button 39
  check "a click on History opens History" wait_for "Select topic to display:"
  mouse_click 68 10
  check "History's preselected line is the topic before" wait_for "TEXT-gamma"
  T send-keys -t main M-b
  check "Alt+B goes back" wait_for "Welcome to the buttons guide."
  button 26
  check "a click on Back goes back once more" wait_for "TEXT-gamma"
  button 0
  check "a click on Contents shows the first topic" wait_for "Welcome to the buttons guide."
  check "  with the document's title" eventually caption_is "Buttons"
  T send-keys -t main M-s Enter
  wait_for "TEXT-alpha" >/dev/null
  T send-keys -t main M-c
  check "Alt+C shows the contents" wait_for "Welcome to the buttons guide."
  T send-keys -t main M-t
  wait_for "Select topic to display:" >/dev/null
  T send-keys -t main Escape
  check "Esc cancels the dialog, leaving the topic" wait_until 30 shows_not "Select topic"
  check "  on the same topic" eventually shows "Welcome to the buttons guide."

  T set-buffer -b probe "nothing yet"
  T send-keys -t main M-p
  check "Alt+P opens Copy" wait_for "Select text to copy to the Clipboard:"
  T send-keys -t main S-Down Enter
  check "Copy of a selection lands in tmux's buffer" wait_until 30 sh -c \
    "[ \"\$(tmux -L '$sock' show-buffer | sed 's/ *\$//')\" = 'Welcome to the buttons guide.' ]"
  button 64
  check "a click on Copy opens Copy" wait_for "Select text to copy to the Clipboard:"
  mouse_click 72 10
  check "Copy with nothing selected copies the whole page" wait_until 30 sh -c \
    "tmux -L '$sock' show-buffer | grep -qx 'filler line 40'"
  check "  with links as the page shows them, also below the first screen" sh -c \
    "tmux -L '$sock' show-buffer | grep -q '^Far ◄Zulu► end\$'"
  check "  one line per page line" \
    [ "$(T show-buffer | wc -l)" -eq 43 ]
  check "  with no blanks at the ends of its lines" sh -c \
    "! tmux -L '$sock' show-buffer | grep -q ' \$'"
  T send-keys -t main C-q
  check "the viewer closes after the button bar's work" wait_for "EXIT=0" 30
  run clear
}
buttons_e2e

# --- Tab through a topic of many links ---------------------------------------
# A topic of 120 links, two on every line, most of them below the first
# screen: Tab selects each in document order, scrolling to it, and comes
# round to the first; Shift+Tab goes back.
many_links_e2e() {
  {
    printf '@NODE main "Many links"\n'
    i=1
    while [ "$i" -le 120 ]; do
      printf 'Row %03d: @{" Item %03d " link t%03d} and @{" Item %03d " link t%03d}\n' \
        $(((i + 1) / 2)) "$i" "$i" $((i + 1)) $((i + 1))
      i=$((i + 2))
    done
    printf '@ENDNODE\n'
  } >"$work/links.guide"
  resize_to 100 30
  run "clear; '$hytra' links.guide; echo EXIT=\$?"
  if ! wait_for "Row 001"; then
    fail "the viewer shows the document of many links"
    return
  fi
  visited=0
  in_order=yes
  i=1
  while [ "$i" -le 120 ]; do
    T send-keys -t main Tab
    item=$(printf 'Item %03d' "$i")
    if wait_until 20 highlighted "$item"; then
      visited=$((visited + 1))
    else
      in_order=no
      break
    fi
    i=$((i + 1))
  done
  check "Tab visits each of 120 links once, in document order, scrolled into view" \
    [ "$in_order/$visited" = "yes/120" ]
  check "  the last one on the last row" eventually row_matches 29 "Row 060"
  T send-keys -t main Tab
  check "  and then comes round to the first" wait_until 20 highlighted "Item 001"
  check "  at the top of the page" eventually row_matches 5 "Row 001"
  T send-keys -t main BTab
  check "Shift+Tab goes back round to the last" wait_until 20 highlighted "Item 120"
  T send-keys -t main b
  T send-keys -t main C-q
  check "the viewer of many links closes" wait_for "EXIT=0" 30
  run clear
}
many_links_e2e

# --- Reading as with a pager --------------------------------------------------
# Twelve topics: some name their @NEXT and @PREV, the others follow the
# document's order; "zebra" stands in four of them; a link names the line
# to show; the long topic has links below its first screen.
reading_e2e() {
  {
    printf '@DATABASE "Reading"\n'
    i=1
    while [ "$i" -le 12 ]; do
      n=$(printf '%02d' "$i")
      case $i in
        4 | 8) printf '@NODE t%s\n' "$n" ;;  # untitled: captioned by its name
        *) printf '@NODE t%s "Topic %s"\n' "$n" "$n" ;;
      esac
      case $i in
        1) printf '@NEXT t05\n' ;;
        5) printf '@PREV t01\n@NEXT "t03"\n' ;;
        3) printf '@PREV t05\n@NEXT t09\n' ;;
        9) printf '@PREV t03\n' ;;
      esac
      printf 'Text of topic %s.\n' "$n"
      case $i in
        2) printf 'See @{" line 30 of nine " link t09 30} now.\n' ;;
        3)
          printf 'a zebra1 here\n'
          j=1
          while [ "$j" -le 40 ]; do printf 'filler %d\n' "$j"; j=$((j + 1)); done
          printf 'and zebra2 far below\n'
          ;;
        7) printf 'Zebra3 in capitals counts too\n' ;;
        9)
          # Source line 1 is the @PREV line, which takes no row, and line 2
          # the one above: from line 3 on each line says its source line
          # number, on the row before.
          j=3
          while [ "$j" -le 61 ]; do printf 't09 line %d\n' "$j"; j=$((j + 1)); done
          printf 'A @{" way back " link t02} at the end.\n'
          ;;
        11) printf 'the last zebra4\n' ;;
      esac
      printf '@ENDNODE\n'
      i=$((i + 1))
    done
  } >"$work/reading.guide"
  resize_to 100 30
  run "clear; '$hytra' reading.guide; echo EXIT=\$?"
  if ! wait_for "Text of topic 01."; then
    fail "the viewer shows the reading document"
    return
  fi
  caption_is() { row 0 | grep -q "^┌\[■\] *$1 *\[↓\]"; }
  bottom_is() { row 29 | grep -q "► $1 ─┘\$"; }

  # >> (the button, or ]) ten times: t01's @NEXT t05, t05's t03, t03's
  # t09, then the order of the document.
  walk=""
  for step in 1 2 3 4 5 6 7 8 9 10; do
    before=$(row 0)
    if [ $((step % 2)) -eq 1 ]; then mouse_click 60 2; else T send-keys -t main ']'; fi
    wait_until 20 sh -c "[ \"\$(tmux -L '$sock' capture-pane -p -t main | head -n 1)\" != '$before' ]"
    walk="$walk$(row 0 | sed 's/^┌\[■\] *//; s/ *\[↓\].*//')|"
  done
  # same WANT GOT: equal, or says what it got.
  same() { [ "$1" = "$2" ] && return 0; echo "     (got: $2)"; return 1; }
  check ">> ten times walks @NEXT, then document order" \
    same "Topic 05|Topic 03|Topic 09|Topic 10|Topic 11|Topic 12|Topic 12|Topic 12|Topic 12|Topic 12|" "$walk"
  check "  and >> is disabled on the last topic" eventually sh -c \
    "tmux -L '$sock' capture-pane -p -e -t main | sed -n '3p' | grep -q '90m│>>│'"
  back=""
  for step in 1 2 3 4 5 6; do
    before=$(row 0)
    T send-keys -t main '['
    wait_until 20 sh -c "[ \"\$(tmux -L '$sock' capture-pane -p -t main | head -n 1)\" != '$before' ]"
    back="$back$(row 0 | sed 's/^┌\[■\] *//; s/ *\[↓\].*//')|"
  done
  # The first topic is captioned by the document's @DATABASE name.
  check "<< walks back the same way" \
    same "Topic 11|Topic 10|Topic 09|Topic 03|Topic 05|Reading|" "$back"
  T send-keys -t main g
  # /zebra, then n: each match in order, across topics, the current one
  # drawn bold on red.
  current_is() { screen_colours | grep -q "41mzebra\(.\[[0-9;]*m\)*$1"; }
  current_is_capital() { screen_colours | grep -q "41mZebra\(.\[[0-9;]*m\)*$1"; }
  T send-keys -t main /
  check "/ opens the prompt on the bottom row" wait_until 20 row_matches 29 '^│/ *│$'
  T send-keys -t main -l zebra
  T send-keys -t main Enter
  check "/zebra finds the first match, in the next topic with one" wait_until 30 current_is 1
  check "  which is Topic 03" eventually caption_is "Topic 03"
  T send-keys -t main n
  check "n: the next match, further down the topic" wait_until 30 current_is 2
  T send-keys -t main n
  check "n: then the next topic with one, Zebra in capitals too" wait_until 30 current_is_capital 3
  T send-keys -t main n
  check "n: then the last" wait_until 30 current_is 4
  T send-keys -t main n
  check "n: round to the first, saying so" wait_until 30 current_is 1
  check "  with the word in the bottom frame" eventually shows "Search went on from the first topic"
  T send-keys -t main N
  check "N goes back" wait_until 30 current_is 4
  T send-keys -t main Escape

  # The Search list, typed into; a link with a line number; Back to the
  # place left, the link selected.
  T send-keys -t main s
  wait_for "Select topic to display:" >/dev/null
  check "the Search list has one line per topic" \
    eventually sh -c "[ \$(tmux -L '$sock' capture-pane -p -t main | grep -c '║\(Topic [0-9][0-9]\|t04\|t08\) *║') -eq 12 ]"
  T send-keys -t main -l 'opic 1'
  check "typing filters it" eventually sh -c \
    "[ \$(tmux -L '$sock' capture-pane -p -t main | grep -c '║Topic 1[0-2] *║') -eq 3 ] && \
     ! tmux -L '$sock' capture-pane -p -t main | grep -q '║Topic 0'"
  T send-keys -t main BSpace BSpace
  T send-keys -t main -l ' 02'
  check "Backspace widens it again" eventually sh -c \
    "tmux -L '$sock' capture-pane -p -t main | grep -q '║Topic 02 *║' && \
     [ \$(tmux -L '$sock' capture-pane -p -t main | grep -c '║Topic [0-9][0-9] *║') -eq 1 ]"
  T send-keys -t main Enter
  check "the line chosen opens its topic" wait_until 30 caption_is "Topic 02"
  T send-keys -t main Tab Enter
  check "a link with a line number shows that line at the top" \
    wait_until 30 row_matches 5 '^│t09 line 30 '
  check "the position shows in the bottom frame" eventually bottom_is "line 29/61"
  T send-keys -t main PageDown
  check "  and changes as the page scrolls" wait_until 20 bottom_is "line 37/61"
  T send-keys -t main Tab
  check "Tab selects the link below" wait_until 20 highlighted "way back"
  T send-keys -t main Enter
  wait_until 30 caption_is "Topic 02" >/dev/null
  T send-keys -t main b
  check "Back restores the top line" wait_until 30 bottom_is "line 37/61"
  check "  and the followed link is selected" wait_until 20 highlighted "way back"

  # An untitled topic, chosen from the list, is captioned by its node name.
  T send-keys -t main s
  wait_for "Select topic to display:" >/dev/null
  T send-keys -t main -l t08
  T send-keys -t main Enter
  check "an untitled topic is captioned by its node name" wait_until 30 caption_is t08
  T send-keys -t main b

  # h shows hytra's own manual; q gives the document back.
  T send-keys -t main h
  check "h shows hytra's own manual" wait_until 30 caption_is "hytra manual"
  T send-keys -t main q
  check "  and q gives the document back where it was" wait_until 30 bottom_is "line 37/61"
  check "  the program still running" shows_not "EXIT="

  # At 40 by 12 the dialog keeps its buttons in view.
  resize_to 40 12
  T send-keys -t main s
  check "at 40 by 12 the Search dialog shows its OK button" wait_for "│    OK    │" 30
  check "  and its Cancel button" eventually shows "│  Cancel  │"
  T send-keys -t main Escape
  wait_until 30 shows_not "Select topic" >/dev/null
  resize_to 100 30
  wait_until 30 row_matches 1 '^┌.\{98\}┐$' >/dev/null

  # Minimized, every key still acts: q quits.
  mouse_click 94 0
  check "the minimize box minimizes the viewer" wait_for "[↑] Topic 09" 20
  T send-keys -t main q
  check "after minimizing, q still quits" wait_for "EXIT=0" 30
  run clear

  run "'$hytra' --bogus; echo EXIT=\$?"
  check "hytra --bogus gives the usage" wait_for "Usage: hytra [--encoding NAME] [--no-markers] DOCUMENT" 30
  check "  and exits 1" wait_for "EXIT=1" 30
  run clear
}
reading_e2e

# --- Links into other files ----------------------------------------------------
# Two small guides of our own, one in a folder below the other; then the
# multi-file manuals of the shared corpus packages, when they are there.
linked_files_e2e() {
  mkdir -p "$work/lib/Parts"
  {
    printf '@DATABASE "Library home"\n@INDEX parts/chapter/Words\n'
    printf '@NODE main "Home page"\nStart here.\n'
    printf '@{" To chapter two " link Parts/Chapter.guide/two} @{" Nowhere " link Gone/main}\n'
    i=1
    while [ "$i" -le 40 ]; do printf 'Home line %02d\n' "$i"; i=$((i + 1)); done
    printf '@{" Again " link parts/chapter/two}\n@ENDNODE\n'
  } >"$work/lib/home.guide"
  {
    printf '@DATABASE "Chapters"\n@TOC /home/main\n'
    printf '@NODE main "Chapter main"\nChapter main text.\n@ENDNODE\n'
    printf '@NODE two "Chapter two"\nThe second chapter, in another file.\n@ENDNODE\n'
    printf '@NODE Words "Words"\nEvery word, indexed.\n@ENDNODE\n'
  } >"$work/lib/Parts/Chapter.guide"
  resize_to 100 30
  run "clear; '$hytra' lib/home.guide; echo EXIT=\$?"
  if ! wait_for "Start here."; then
    fail "the viewer shows a guide that links to another file"
    return
  fi
  T send-keys -t main Tab Enter
  check "Tab and Enter on a link into another file show that file's node" \
    wait_until 30 caption_is "Chapter two"
  check "  with its page" wait_for "The second chapter, in another file." 30
  T send-keys -t main b
  check "Back returns to the first document" wait_until 30 caption_is "Library home"
  check "  at its page" wait_for "Start here." 30
  T send-keys -t main PageDown
  wait_until 20 row_matches 5 "^│Home line 2[0-9]" >/dev/null
  place=$(row 4)
  T send-keys -t main Tab Enter
  check "a link further down leads into the other file too" wait_until 30 caption_is "Chapter two"
  T send-keys -t main b
  check "Back returns to the first document at the same place" \
    wait_until 30 sh -c "[ \"\$(tmux -L '$sock' capture-pane -p -t main | sed -n 5p)\" = '$place' ]"
  check "  with the link followed selected" wait_until 20 highlighted Again
  T send-keys -t main Enter
  wait_until 30 caption_is "Chapter two" >/dev/null
  T send-keys -t main c
  check "Contents follows the other file's @TOC back into the first" \
    wait_until 30 caption_is "Library home"
  T send-keys -t main i
  check "i follows the document's @INDEX into the other file" wait_until 30 caption_is "Words"
  T send-keys -t main b
  wait_until 30 caption_is "Library home" >/dev/null
  T send-keys -t main Tab Tab Enter
  check "a link to a missing file says which file was looked for" \
    wait_for "Hytra file '$work/lib/Gone' not found." 30
  T send-keys -t main Enter
  check "  and the viewer stays open on its page" wait_until 30 caption_is "Library home"
  check "  showing it" wait_for "Start here." 30
  T send-keys -t main C-q
  check "the viewer of linked files closes" wait_for "EXIT=0" 30

  run "clear; '$hytra' lib; echo EXIT=\$?"
  if wait_for "Chapters"; then
    check "hytra DIR shows the folder's name as its caption" wait_until 30 caption_is "lib"
    check "  and lists the guides below it by folder" eventually shows "Parts/"
    T send-keys -t main Tab Tab Enter
    check "  a guide listed opens at its first topic" wait_until 30 caption_is "Chapters"
    T send-keys -t main b
    check "  and Back shows the library again" wait_until 30 caption_is "lib"
    T send-keys -t main C-q
    wait_for "EXIT=0" 30 >/dev/null
  else
    fail "hytra DIR lists the guides of a folder"
  fi
  mkdir -p "$work/no-guides"
  printf 'plain\n' >"$work/no-guides/readme.txt"
  run "clear; '$hytra' no-guides; echo EXIT=\$?"
  check "a folder without a guide says so" wait_for "Hytra found no guide in $work/no-guides." 50
  T send-keys -t main Enter
  check "  and exits 1" wait_for "EXIT=1" 30
  check "  with the message on standard error" \
    shows "hytra: Hytra found no guide in $work/no-guides."

  packages=""
  for dir in "${HYTRA_CORPUS_PACKAGES:-}" "$(dirname "$0")/../../../shared/corpus-packages" \
    /work/shared/corpus-packages; do
    if [ -n "$dir" ] && [ -d "$dir/ARexxGuide" ]; then
      packages=$(cd "$dir" && pwd)
      break
    fi
  done
  if [ -z "$packages" ]; then
    echo "skip - the corpus packages are not there"
    return
  fi
  arexx="$packages/ARexxGuide"
  run "clear; '$hytra' '$arexx/ArexxGuide.guide'; echo EXIT=\$?"
  if ! wait_for "Comprehensive contents"; then
    fail "the viewer shows ARexxGuide"
    return
  fi
  T send-keys -t main Tab Tab Tab
  wait_until 20 highlighted Introduction >/dev/null
  T send-keys -t main Enter
  check "ARexxGuide: Enter on Introduction shows ARx_Intro.ag's first node" \
    wait_until 30 caption_is "ARx_Intro.ag"
  check "  with its page" wait_for "Acknowledgements" 30
  T send-keys -t main i
  check "ARexxGuide: i follows @INDEX into ARx_Index" wait_until 30 caption_is "ARexxGuide | Index"
  T send-keys -t main c
  check "ARexxGuide: Contents follows the index's @TOC into ArexxGuide.guide" \
    wait_until 30 caption_is "ARexxGuide | CONTENTS"
  T send-keys -t main b b
  check "ARexxGuide: Back twice returns to ARx_Intro.ag" wait_until 30 caption_is "ARx_Intro.ag"
  T send-keys -t main b
  check "ARexxGuide: Back once more returns to the first document" \
    wait_until 30 caption_is "ARexxGuide.guide"
  check "  at its first page" wait_for "Comprehensive contents" 30
  T send-keys -t main C-q
  wait_for "EXIT=0" 30 >/dev/null

  run "clear; '$hytra' '$packages/TrekGuide/Trek-The.Guide'; echo EXIT=\$?"
  if wait_for "Star Trek Original Episodes" 50; then
    T send-keys -t main h
    # The box wraps a long path over its lines, at a blank or inside a
    # word, so its lines are joined and blanks left out on both sides.
    message_says() {
      want=$(printf '%s' "$1" | tr -d ' ')
      screen_text | sed -n 's/^.*│ \(.*[^ ]\) *│.*$/\1/p' | tr -d ' \n' | grep -qF -- "$want"
    }
    check "TrekGuide: Help names the missing file of its @HELP" \
      wait_until 30 message_says "Hytra file '$packages/TrekGuide/TG_Help' not found."
    T send-keys -t main Enter
    check "  and the viewer stays open" \
      wait_until 30 caption_is "Star Trek Episodes and Movies Database"
    T send-keys -t main C-q
    wait_for "EXIT=0" 30 >/dev/null
  else
    fail "the viewer shows TrekGuide"
  fi

  run "clear; '$hytra' '$packages/TrekGuide'; echo EXIT=\$?"
  if wait_for "TrekGuide_Main" 50; then
    check "hytra DIR on TrekGuide lists its guides by database name" eventually shows "◄VOYAGER►"
    # The tenth of the twelve, by name ignoring case: TREK_ORIGINALS, the
    # database TG_Orig names.
    T send-keys -t main Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Enter
    check "  and opening one shows it" wait_for "Star Trek Original Episodes" 30
    check "  under its first topic's title" wait_until 30 caption_is "MAIN"
    T send-keys -t main C-q
    wait_for "EXIT=0" 30 >/dev/null
  else
    fail "hytra DIR lists TrekGuide"
  fi

  # --print FILE/NODE against the node's own lines, read independently:
  # each link's label between its markers less one
  # blank at each end, style markup removed, the text in UTF-8; directive
  # lines take no row.
  "$hytra" --print ARx_Intro.ag/HIWRLD "$arexx/ArexxGuide.guide" >"$work/print.txt" 2>&1
  awk 'tolower($1) == "@node" { on = (toupper($2) == "HIWRLD"); next }
       on && tolower($1) == "@endnode" { exit }
       on && /^@(toc|prev|next|title|index|keywords|remark)/ { next }
       on' "$arexx/ARx_Intro.ag" |
    iconv -f ISO-8859-1 -t UTF-8 |
    sed -e 's/@{"\([^"]*\)" *[lL][iI][nN][kK] [^}]*}/◄\1►/g' -e 's/◄ /◄/g' -e 's/ ►/►/g' \
      -e 's/@{[^}]*}//g' -e 's/ *$//' >"$work/model.txt"
  check "--print FILE/NODE shows the node of the other file as the model does" \
    cmp -s "$work/print.txt" "$work/model.txt"
}
linked_files_e2e

# --- Documents as their authors wrote them: wrapping, styles, resize ---------
# A document of styles, and a real @WORDWRAP document of the corpus when
# there is one: no row wider than the text area (End moves nothing), wrapped
# again to the new width after a resize.
styles_e2e() {
  {
    printf '@DATABASE "Styles"\n@NODE main "Styles"\n'
    printf 'plain @{b}boldword@{ub} plain\n'
    printf 'plain @{fg shine}shineword@{fg text} plain\n'
    printf '@{"linkword" link main} and \\@{b} escaped\n'
    printf '@ENDNODE\n'
  } >"$work/styles.guide"
  resize_to 80 24
  run "'$hytra' styles.guide; echo EXIT=\$?"
  if wait_for "boldword"; then
    check "a bold word has SGR 1" eventually sh -c \
      "tmux -L '$sock' capture-pane -p -e -t main | grep -q '\[\([0-9;]*;\)\?1\(;[0-9;]*\)\?mboldword'"
    # sgr_before WORD ROW: the last escape before the first WORD of the row
    # that holds ROW, as capture-pane -e writes the screen.
    sgr_before() {
      line=$(screen_colours | grep -F -- "$2" | head -n 1)
      printf '%s' "${line%%"$1"*}" | grep -o '.\[[0-9;]*m' | tail -n 1
    }
    differ() { [ -n "$1" ] && [ -n "$2" ] && [ "$1" != "$2" ]; }
    check "a @{fg shine} run differs from plain text" \
      differ "$(sgr_before shineword shineword)" "$(sgr_before plain shineword)"
    check "a link shows in a style of its own" \
      differ "$(sgr_before linkword linkword)" "$(sgr_before ' and' linkword)"
    check "an escaped @ shows the markup as text" eventually shows "and @{b} escaped"
    T send-keys -t main C-q
    wait_for "EXIT=0" 30 >/dev/null
  else
    fail "the viewer shows a document of styles"
  fi
  run clear

  corpus=${HYTRA_CORPUS:-$(dirname "$0")/../../../shared/corpus}
  wrapped="$corpus/011-Money97.guide"
  if [ ! -f "$wrapped" ]; then
    echo "skip - no corpus: the wrapped document"
    return
  fi
  cp "$wrapped" "$work/wrapped.guide"
  resize_to 80 24
  run "'$hytra' wrapped.guide; echo EXIT=\$?"
  if wait_for "Sammelt alle Daten"; then
    before=$(screen_text)
    T send-keys -t main End
    sleep 0.3
    check "on a @WORDWRAP document no row is wider than the text area: End moves nothing" \
      [ "$(screen_text)" = "$before" ]
    check "  the paragraph goes on on the next row" \
      eventually sh -c "tmux -L '$sock' capture-pane -p -t main | grep -A1 'Sammelt alle Daten' | tail -n 1 | grep -q '^│ist\.'"
    resize_to 60 24
    check "after a resize the page is wrapped to the new width" \
      wait_until 30 sh -c "tmux -L '$sock' capture-pane -p -t main | grep -q '^│Sammelt alle Daten über Ausgaben und Einnahmen und sagt wo *│\?'"
    before=$(screen_text)
    T send-keys -t main End
    sleep 0.3
    check "  and End moves nothing there either" [ "$(screen_text)" = "$before" ]
    T send-keys -t main C-q
    check "the wrapped document closes" wait_for "EXIT=0" 30
  else
    fail "the viewer shows a wrapped document"
  fi
  run clear
}
styles_e2e

# An .lha archive made from a package at test time (lha, from Debian's
# jlha-utils): it opens as a library, and a link into another file inside
# it shows what the same link shows in the package's folder.
archives_e2e() {
  packages=""
  for dir in "${HYTRA_CORPUS_PACKAGES:-}" "$(dirname "$0")/../../../shared/corpus-packages" \
    /work/shared/corpus-packages; do
    if [ -n "$dir" ] && [ -d "$dir/TrekGuide" ]; then
      packages=$(cd "$dir" && pwd)
      break
    fi
  done
  if [ -z "$packages" ]; then
    echo "skip - the corpus packages are not there"
    return
  fi
  if ! command -v lha >/dev/null 2>&1; then
    echo "skip - no lha to make an archive with"
    return
  fi
  rm -f "$work/trek.lha"
  (cd "$packages/TrekGuide" && lha a "$work/trek.lha" ./* >/dev/null 2>&1)
  if [ ! -s "$work/trek.lha" ]; then
    fail "lha made the archive of TrekGuide"
    return
  fi
  before=$(ls "$work" | sort)

  run "clear; '$hytra' '$work/trek.lha'; echo EXIT=\$?"
  if wait_for "12 guides, by folder:" 50; then
    check "hytra ARCHIVE lists the guides inside an .lha by database name" \
      eventually shows "◄VOYAGER►"
    check "  under the archive's name" wait_until 30 caption_is "trek.lha"
    T send-keys -t main Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Enter
    check "  and opening one shows it" wait_for "Star Trek Original Episodes" 30
    T send-keys -t main C-q
    wait_for "EXIT=0" 30 >/dev/null
  else
    fail "hytra ARCHIVE shows the library of trek.lha"
  fi

  # The same keys on the same guide, from the folder and from the archive.
  for from in "$packages/TrekGuide" "$work/trek.lha"; do
    run "clear; '$hytra' '$from/Trek-The.Guide'; echo EXIT=\$?"
    wait_for "Star Trek Original Episodes" 50 >/dev/null
    T send-keys -t main Tab Enter
    wait_until 30 caption_is "MAIN" >/dev/null
    sleep 1
    screen_text >"$work/link-$(basename "$from").txt"
    T send-keys -t main C-q
    wait_for "EXIT=0" 30 >/dev/null
  done
  check "a link into another file inside the archive shows that file's node" \
    grep -q "Star Trek Original Episodes" "$work/link-trek.lha.txt"
  check "  equal to the page from the folder" cmp -s "$work/link-TrekGuide.txt" "$work/link-trek.lha.txt"

  "$hytra" --list "$work/trek.lha" >"$work/list.txt" 2>&1
  check "--list ARCHIVE lists its guides with their titles" grep -q "^TG_Voyager	VOYAGER$" "$work/list.txt"
  "$hytra" --print main "$work/trek.lha/TG_Voyager" >"$work/print-a.txt" 2>&1
  "$hytra" --print main "$packages/TrekGuide/TG_Voyager" >"$work/print-d.txt" 2>&1
  check "--print NODE ARCHIVE/PATH equals --print NODE PATH" cmp -s "$work/print-a.txt" "$work/print-d.txt"

  # Hostile archives: a message and status 1 each, nothing written.
  printf 'x' >"$work/one.lha"
  head -c 20000 "$work/trek.lha" >"$work/cut.lha"
  for bad in one.lha cut.lha; do
    "$hytra" --print main "$work/$bad" >/dev/null 2>"$work/archive-err.txt"
    status=$?
    check "$bad: --print exits 1" test "$status" -eq 1
    check "  with a message" grep -q "^hytra: " "$work/archive-err.txt"
  done
  rm -f "$work/one.lha" "$work/cut.lha" "$work/archive-err.txt"
  # TMPGUIDE is the working copy of the guide opened from the folder.
  after=$(ls "$work" | grep -v -e '^link-' -e '^list.txt$' -e '^print-' -e '^TMPGUIDE$' | sort)
  before=$(printf '%s\n' "$before" | grep -v '^TMPGUIDE$')
  if [ "$after" != "$before" ]; then
    printf '%s\n' "$before" >"$work/before.txt"
    printf '%s\n' "$after" | diff "$work/before.txt" - | sed 's/^/     | /'
  fi
  check "nothing but the files made here was written beside the archive" test "$after" = "$before"
}
archives_e2e

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "all checks passed"
exit 0
