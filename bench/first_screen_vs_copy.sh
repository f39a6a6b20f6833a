#!/bin/sh
# The viewer's start-up as a user sees it: from starting `hytra DOC` in a
# tmux pane of 200 by 60 to the pane showing the first topic's first line,
# against starting `cp DOC x && wc -l x` in such a pane to the pane showing
# its line count. The two run in turn, A B A B ..., on a generated document
# in the page cache, on a tmux server of their own. Prints the medians of
# the two times and the median of their ratios pair by pair, with the
# lowest and highest. The pane is looked at every millisecond or so, which
# both times include alike.
#
#   bench/first_screen_vs_copy.sh [-b BUILD] [-n RUNS] [MEGABYTES]
#
#   -b BUILD   the build tree holding hytra and bench/hytra_make_document
#              (default: build)
#   -n RUNS    pairs counted, after one pair not counted (default 9)
#   MEGABYTES  the document's size (default 100)
set -eu

build=build
runs=9
while getopts b:n: option; do
  case $option in
    b) build=$OPTARG ;;
    n) runs=$OPTARG ;;
    *) sed -n '2,17p' "$0" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
megabytes=${1:-100}

hytra=$(cd "$build" && pwd)/hytra
maker=$(cd "$build" && pwd)/bench/hytra_make_document
command -v tmux >/dev/null || { echo "tmux is needed" >&2; exit 2; }

scratch=$(mktemp -d "${TMPDIR:-/tmp}/hytra-screen-XXXXXX")
sock=hytra-screen-$$
T() { tmux -u -L "$sock" -f /dev/null "$@"; }
trap 'T kill-server 2>/dev/null || true; rm -rf "$scratch"' EXIT
cd "$scratch"
"$maker" "$megabytes" doc.guide
cat doc.guide >/dev/null
# What the first screen shows of the first topic, and what wc prints.
first=$(LC_ALL=C.UTF-8 "$hytra" --print node_0 doc.guide | head -1 | sed 's/^ *//' | cut -c1-40)
lines=$(wc -l <doc.guide)

T new-session -d -x 200 -y 60 -s bench "sleep 100000"
T set-option -g status off
T set-window-option -g remain-on-exit off

# Seconds from starting the command in a new window of the session to the
# pane showing `marker`.
shown() {
  marker=$1
  shift
  start=$(date +%s%N)
  T new-window -d -t bench -n run "$*"
  until T capture-pane -p -t bench:run 2>/dev/null | grep -qF -- "$marker"; do :; done
  end=$(date +%s%N)
  T kill-window -t bench:run
  echo "$start $end" | awk '{ printf "%.4f\n", ($2 - $1) / 1e9 }'
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

: >a; : >b; : >ratio
i=0
while [ $i -le "$runs" ]; do
  a=$(shown "$first" "cd $scratch && LC_ALL=C.UTF-8 TERM=xterm-256color $hytra doc.guide")
  b=$(shown "$lines x" "cd $scratch && cp doc.guide x && wc -l x && sleep 100000")
  if [ $i -gt 0 ]; then
    echo "$a" >>a; echo "$b" >>b
    echo "$a $b" | awk '{ printf "%.4f\n", $1 / $2 }' >>ratio
  fi
  i=$((i + 1))
done
echo "first screen in tmux, 200 by 60, ${megabytes} MB, $runs pairs in turn"
printf '%12s %12s %10s %22s\n' hytra_s cp+wc_s ratio 'ratio lowest-highest'
printf '%12s %12s %10s %10s-%-11s\n' "$(median <a)" "$(median <b)" "$(median <ratio)" \
  "$(sort -g ratio | head -1)" "$(sort -g ratio | tail -1)"
