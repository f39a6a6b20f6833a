#!/bin/sh
# Runs the example host headless on hytra's manual and checks its screens:
# the topic named on its command line, the host's colours, no History and
# no Copy button, "/" opening the Search dialog, Esc closing the viewer; and
# a second document shown through a link into another file.
#
# Usage: host_test.sh HOST MANUAL   (MANUAL: docs/hytra.guide, or its
# installed copy)
set -u
host=${1:?usage: host_test.sh HOST MANUAL}
manual=${2:?usage: host_test.sh HOST MANUAL}
case $host in /*) ;; *) host=$(pwd)/$host ;; esac
case $manual in /*) ;; *) manual=$(pwd)/$manual ;; esac
tests=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
. "$tests/checks.sh"

# run NAME KEYS [TOPIC]: the host's output in NAME.out, its status in NAME.status.
run() {
  name=$1
  keys=$2
  shift 2
  "$host" --headless "$keys" "$manual" "$@" >"$name.out" 2>"$name.err"
  echo $? >"$name.status"
}
# rows NAME KIND LABEL: the 25 rows of one printed screen (KIND: screen,
# foreground or background).
rows() {
  awk -v head="--- $2 $3" '$0 == head { on = 1; next } on && /^--- / { exit } on' "$1.out"
}
# row NAME KIND LABEL Y: row Y (from 0) of a printed screen.
row() {
  rows "$1" "$2" "$3" | sed -n "$(($4 + 1))p"
}
shows() { rows "$1" screen "$2" | grep -qF -- "$3"; }
lacks() { ! shows "$@"; }
row_shows() { row "$1" screen "$2" "$3" | grep -qF -- "$4"; }
# cells TEXT FROM COUNT: COUNT characters of TEXT (digits) from column FROM.
cells() { printf '%s\n' "$1" | cut -c "$(($2 + 1))-$(($2 + $3))"; }
same() { test "$1" = "$2"; }
repeat() { printf "%$2s" "" | tr ' ' "$1"; }

# The named topic, the dialog over it, Cancel, then Esc in the viewer.
run topic "screen / screen Esc screen Esc" mouse
check "the host ends with status 0" same "$(cat topic.status)" 0
check "four screens were printed" same "$(grep -c '^--- screen ' topic.out)" 4
check "the named topic is shown" shows topic 1 "hytra uses the terminal's mouse reporting."
check "Contents, Search and Back are shown" shows topic 1 "│ Contents │ │Search... │ │   Back   │"
check "History is not shown" lacks topic 1 "History..."
check "Copy is not shown" lacks topic 1 "Copy..."
check "the text area is white on blue" \
  same "$(cells "$(row topic foreground 1 10)" 1 60)$(cells "$(row topic background 1 10)" 1 60)" \
  "$(repeat f 60)$(repeat 1 60)"
check "the button bar stands on dark grey" \
  same "$(cells "$(row topic background 1 2)" 1 40)" "$(repeat 8 40)"
check "/ opens the Search dialog" shows topic 2 "Select topic to display:"
check "the Search dialog lists the titles" shows topic 2 "║Characters and colours"
check "the dialog is black on cyan" \
  same "$(cells "$(row topic foreground 2 5)" 14 20)$(cells "$(row topic background 2 5)" 14 20)" \
  "$(repeat 0 20)$(repeat 3 20)"
check "Esc in the dialog cancels it" lacks topic 3 "Select topic to display:"
check "the topic stays after the dialog" shows topic 3 "hytra uses the terminal's mouse reporting."
# Had the keys run out first, the viewer would still be on the screen.
check "Esc closes the viewer" lacks topic end "Contents"

# Tab selects the topic's first link, ◄dialog► in row 22, drawn in the
# host's highlight colour, yellow.
run link "Tab" mouse
check "the topic's link is on row 22" row_shows link end 22 "In the ◄dialog► a double click"
check "the selected link is yellow" same "$(cells "$(row link foreground end 22)" 10 8)" "feeeeeef"

# Without a topic: the document's first topic.
run first ""
check "without a topic the first topic is shown" shows first end "hytra: a viewer for AmigaGuide documents"
check "its caption is the document's title" row_shows first end 0 "hytra manual"

# A title chosen in the Search dialog shows its topic: the first line of the
# sorted list is "A folder as a library".
run search "/ Enter" mouse
check "Enter in the Search dialog shows the chosen topic" shows search end "hytra FOLDER shows one page"

# A second document: a link into another file shows it in the same viewer,
# and Back comes back, with nothing of the host's doing. The Help key shows
# hytra's own manual, a document of its own too.
mkdir -p parts
printf '@DATABASE "First"\n@NODE main "First page"\nSee @{" the part " link parts/part.guide/two}.\n@ENDNODE\n' \
  >first.guide
printf '@DATABASE "Part"\n@NODE main\nPart main\n@ENDNODE\n@NODE two "Part two"\nThe second document.\n@ENDNODE\n' \
  >parts/part.guide
"$host" --headless "Tab Enter screen b screen" first.guide >second.out 2>second.err
check "the host shows a second document through a link" shows second 1 "The second document."
check "  under its topic's title" row_shows second 1 0 "Part two"
check "  and Back shows the first again" shows second 2 "See ◄the part►."
check "  with no message" same "$(cat second.err)" ""

# Failures: a missing document, an unknown key.
"$host" --headless "" missing.guide >missing.out 2>missing.err
check "a missing document ends with status 1" same $? 1
check "and says so on standard error" grep -qF "host: Hytra file $work/missing.guide not found." missing.err
"$host" --headless "Esc F13" "$manual" >badkey.out 2>badkey.err
check "an unknown key word is refused" same $? 1
check "and named" grep -qF "host: no such key: F13" badkey.err
"$host" >usage.out 2>usage.err
check "no document gives the usage" same $? 1
check "the usage names the search key" grep -qF "/ searches the topic titles" usage.err
checks_passed
