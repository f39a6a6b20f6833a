#!/bin/sh
# Runs two builds of hytra on every document of the corpus and compares
# what they give: standard output, standard error and exit status of
# `--index DOC` (or of the option given), each build in a directory of its
# own. Prints one line per document that differs and a count at the end;
# exits 0 when all are the same, 1 when any differs.
#
#   scripts/compare-outputs.sh HYTRA_A HYTRA_B [OPTION]
#
# OPTION is --index (the default), --dump, or --print NAME, NAME standing
# for the first topic's node name of each document. The corpus is
# $HYTRA_CORPUS, or ../shared/corpus beside the source tree, or
# /work/shared/corpus.
set -eu

a=$(realpath "${1:?usage: compare-outputs.sh HYTRA_A HYTRA_B [OPTION]}")
b=$(realpath "${2:?usage: compare-outputs.sh HYTRA_A HYTRA_B [OPTION]}")
option=${3:---index}
root=$(cd "$(dirname "$0")/.." && pwd)
corpus=
for dir in "${HYTRA_CORPUS:-}" "$root/../shared/corpus" /work/shared/corpus; do
  if [ -n "$dir" ] && [ -d "$dir" ]; then
    corpus=$dir
    break
  fi
done
[ -n "$corpus" ] || { echo "compare-outputs.sh: no corpus" >&2; exit 2; }

scratch=$(mktemp -d "${TMPDIR:-/tmp}/hytra-compare-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/a" "$scratch/b"

# The first topic's node name, as --index lists it.
first_topic() {
  (cd "$scratch/a" && "$a" --index "$1" 2>/dev/null) |
    sed -n 's/^ *{"name": "\(\([^"\\]\|\\.\)*\)".*/\1/p' | head -1
}

documents=0
differing=0
for doc in "$corpus"/*; do
  case $(basename "$doc") in MANIFEST.tsv) continue ;; esac
  documents=$((documents + 1))
  if [ "$option" = --print ]; then
    set -- --print "$(first_topic "$doc")" "$doc"
  else
    set -- "$option" "$doc"
  fi
  for side in a b; do
    program=$a
    [ $side = b ] && program=$b
    status=0
    (cd "$scratch/$side" && "$program" "$@" >out 2>err) || status=$?
    echo "$status" >"$scratch/$side/status"
  done
  for part in out err status; do
    if ! cmp -s "$scratch/a/$part" "$scratch/b/$part"; then
      echo "differs ($part): $doc"
      differing=$((differing + 1))
      break
    fi
  done
done
echo "$documents documents, $option: $differing differ"
[ "$differing" -eq 0 ]
