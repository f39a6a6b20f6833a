#!/bin/sh
# The cost of one key in the real program: hytra runs in tmux on a 200 by 60
# pane, showing a topic of 100,000 lines, and gets the same key N times, one
# every 20 ms as a person holding it would send it. Prints the CPU time per
# key (perf stat's task-clock of the process, kernel time included) and,
# over 50 more keys under strace, the write calls and bytes per key.
#
# Usage: key_cost.sh PATH-TO-HYTRA [KEY [N [TERM]]]
#   KEY is a tmux key name (Down, NPage, Up ...), N defaults to 300, TERM
#   to xterm-256color. Needs tmux, perf and strace.
set -u
hytra=$(realpath "${1:?usage: key_cost.sh PATH-TO-HYTRA [KEY [N [TERM]]]}")
key=${2:-Down}
n=${3:-300}
term=${4:-xterm-256color}
for tool in tmux perf strace awk; do
  command -v "$tool" >/dev/null || { echo "key_cost.sh: $tool is needed" >&2; exit 2; }
done
export LC_ALL=C.UTF-8
work=$(mktemp -d)
sock="hytra-keycost-$$"
T() { tmux -u -L "$sock" -f /dev/null "$@"; }
cleanup() {
  T kill-server >/dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT

# 100,000 lines of 4 to 13 words, a link on every tenth.
awk 'BEGIN {
  split("the Amiga screen window file program menu to and of a select option icon disk with set gadget", w, " ")
  srand(12345)
  print "@DATABASE \"Bench\""; print "@NODE main \"Long\""
  for (k = 1; k <= 100000; k++) {
    n = 4 + int(rand() * 10); line = ""
    for (i = 0; i < n; i++) line = line (i ? " " : "") w[1 + int(rand() * 18)]
    if (k % 10 == 0) line = line " @{\" Other \" link other}"
    print line
  }
  print "@ENDNODE"; print "@NODE other \"Other\""; print "Text."; print "@ENDNODE"
}' > "$work/long.guide"

cd "$work" || exit 2
T new-session -d -s main -x 200 -y 60 "exec env TERM=$term $hytra long.guide"
tries=100
until T capture-pane -p -t main | grep -q "Bench"; do
  tries=$((tries - 1))
  [ "$tries" -gt 0 ] || { echo "key_cost.sh: the viewer did not start" >&2; exit 1; }
  sleep 0.1
done
sleep 1
pid=$(T display-message -p -t main '#{pane_pid}')
send() {
  i=0
  while [ "$i" -lt "$1" ]; do
    T send-keys -t main "$key"
    sleep 0.02
    i=$((i + 1))
  done
}

perf stat -e task-clock -p "$pid" -o "$work/perf" 2>/dev/null &
watcher=$!
sleep 0.3
send "$n"
sleep 0.5
kill -INT "$watcher"
wait "$watcher"
cpu_ms=$(awk '/task-clock/ { gsub(",", "", $1); print $1 }' "$work/perf")

strace -s 0 -p "$pid" -e trace=write,writev -o "$work/strace" 2>/dev/null &
watcher=$!
sleep 0.5
send 50
sleep 0.5
kill -INT "$watcher"
wait "$watcher" 2>/dev/null
T send-keys -t main C-q

awk -v key="$key" -v n="$n" -v term="$term" -v cpu="$cpu_ms" '
  /^(write|writev)\(1,/ { writes++; sub(/.*= /, ""); bytes += $0 }
  END {
    printf "%s x%d, TERM=%s: CPU %.3f ms per key; %.2f write calls and %.0f bytes per key\n",
      key, n, term, cpu / n, writes / 50, bytes / 50
  }' "$work/strace"
