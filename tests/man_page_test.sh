#!/bin/sh
# Renders the man page and fails on any warning: with mandoc's checker where
# it is installed, and with man-db and groff where they are. Exits 77
# (skipped) when neither is there.
#
# Usage: man_page_test.sh PATH-TO-PAGE
set -u
page=${1:?usage: man_page_test.sh PATH-TO-PAGE}
checked=0
status=0

if command -v mandoc >/dev/null 2>&1; then
  checked=1
  if out=$(mandoc -T lint -W warning "$page" 2>&1) && [ -z "$out" ]; then
    echo "ok   - mandoc -T lint"
  else
    echo "FAIL - mandoc -T lint:"
    echo "$out"
    status=1
  fi
fi

if command -v man >/dev/null 2>&1 && command -v groff >/dev/null 2>&1; then
  checked=1
  # Warnings go to standard error; the page itself must not be empty.
  err=$(mktemp)
  text=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>"$err")
  if [ -s "$err" ] || ! printf '%s\n' "$text" | grep -q '^NAME'; then
    echo "FAIL - man -l:"
    cat "$err"
    status=1
  else
    echo "ok   - man -l"
  fi
  rm -f "$err"
fi

[ "$checked" = 1 ] || exit 77
exit "$status"
