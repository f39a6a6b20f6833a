#!/bin/sh
# The program's start-up from outside, against copying the document and
# counting its lines: `hytra --print node_0 DOC` (or another command of
# hytra, with -c) and `cp DOC x && wc -l x`, run in turn, A B A B ..., on
# generated documents of the sizes given, the files in the page cache.
# Prints for each size the medians of the wall times, the median of the
# ratios pair by pair (with the lowest and highest), and the peak memory of
# the hytra runs (/usr/bin/time's maximum resident set size).
#
#   bench/startup_vs_copy.sh [-b BUILD] [-n RUNS] [-p CPU] [-c 'ARGS'] [-v 'ARGS']
#                            [MEGABYTES ...]
#
#   -b BUILD   the build tree holding hytra and bench/hytra_make_document
#              (default: build)
#   -n RUNS    pairs counted, after one pair not counted (default 9)
#   -p CPU     pin both commands to that processor (taskset); default none
#   -c ARGS    hytra's arguments, DOC standing for the document
#              (default '--print node_0 DOC')
#   -v ARGS    pair hytra against itself with these arguments instead of
#              against the copy (for example -c '--dump DOC' -v '--index DOC')
#   MEGABYTES  document sizes (default 100)
#
# Another build's program can be set beside this one's with HYTRA_B=path:
# then the pairs are this build's hytra against that one, not against the
# copy. The documents and the copy are made in a scratch directory under
# TMPDIR, which is removed at the end.
set -eu

build=build
runs=9
cpu=
args='--print node_0 DOC'
versus=
while getopts b:n:p:c:v: option; do
  case $option in
    b) build=$OPTARG ;;
    n) runs=$OPTARG ;;
    p) cpu=$OPTARG ;;
    c) args=$OPTARG ;;
    v) versus=$OPTARG ;;
    *) sed -n '2,29p' "$0" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
[ $# -gt 0 ] || set -- 100

hytra=$(cd "$build" && pwd)/hytra
maker=$(cd "$build" && pwd)/bench/hytra_make_document
for program in "$hytra" "$maker" /usr/bin/time; do
  [ -x "$program" ] || { echo "missing: $program (ninja -C $build hytra hytra_make_document)" >&2; exit 2; }
done
other=${HYTRA_B:-}
pin=
[ -z "$cpu" ] || pin="taskset -c $cpu"

scratch=$(mktemp -d "${TMPDIR:-/tmp}/hytra-startup-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"

# Seconds of wall time of one run of "$@", its output thrown away; the
# maximum resident set size in KiB goes to the file peak.
timed() {
  start=$(date +%s%N)
  /usr/bin/time -f %M -o peak $pin "$@" >/dev/null 2>&1 || true
  end=$(date +%s%N)
  echo "$start $end" | awk '{ printf "%.4f\n", ($2 - $1) / 1e9 }'
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

echo "runs in turn: $runs pairs${cpu:+, pinned to processor $cpu}; A = hytra $args"
if [ -n "$versus" ]; then
  echo "B = hytra $versus"
elif [ -n "$other" ]; then
  echo "B = $other $args"
else
  echo "B = cp DOC x && wc -l x"
fi
printf '%-8s %10s %10s %10s %22s %12s\n' size A_wall_s B_wall_s A/B 'A/B lowest-highest' A_peak_MiB
for megabytes in "$@"; do
  doc=doc$megabytes.guide
  "$maker" "$megabytes" "$doc"
  cat "$doc" >/dev/null
  hytra_args=$(echo "$args" | sed "s|DOC|$doc|g")
  versus_args=$(echo "$versus" | sed "s|DOC|$doc|g")
  : >a; : >b; : >ratio; : >peaks
  i=0
  while [ $i -le "$runs" ]; do
    # shellcheck disable=SC2086
    a=$(timed "$hytra" $hytra_args)
    a_peak=$(cat peak)
    if [ -n "$versus" ]; then
      # shellcheck disable=SC2086
      b=$(timed "$hytra" $versus_args)
    elif [ -n "$other" ]; then
      # shellcheck disable=SC2086
      b=$(timed "$other" $hytra_args)
    else
      b=$(timed sh -c "cp $doc x && wc -l x")
    fi
    if [ $i -gt 0 ]; then
      echo "$a" >>a; echo "$b" >>b; echo "$a_peak" >>peaks
      echo "$a $b" | awk '{ printf "%.4f\n", $1 / $2 }' >>ratio
    fi
    i=$((i + 1))
  done
  printf '%-8s %10s %10s %10s %10s-%-11s %12s\n' "${megabytes}MB" "$(median <a)" "$(median <b)" \
    "$(median <ratio)" "$(sort -g ratio | head -1)" "$(sort -g ratio | tail -1)" \
    "$(median <peaks | awk '{ printf "%.1f", $1 / 1024 }')"
  rm -f "$doc" x TMPGUIDE
done
