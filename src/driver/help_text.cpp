/*
 * Builds the program's fixed texts as strings, with no output of its own. The help begins with the
 * usage, so the call forms are written once and serve both the full help and the short answer to a
 * wrong call. main sends help and version to standard output, and the usage alone to standard
 * error with exit status 1. The words restate behaviour that lives in main and ParseCommandLine,
 * so a change to an option or an exit status there has to be carried over by hand.
 */
#include "driver/help_text.h"

namespace hytra {

// The literals join into one, so each line needs its own line feed. Seven blanks stand in for
// "Usage: " and keep the call forms in one column.
std::string UsageText() {
  return "Usage: hytra DOCUMENT\n"
         "       hytra --index DOCUMENT\n"
         "       hytra --print TOPIC DOCUMENT\n"
         "       hytra --dump DOCUMENT\n"
         "       hytra --list ARCHIVE\n"
         "       hytra --help | -h | --version\n";
}

// The usage already ends in a line feed, so the first "\n" leaves a blank line after it.
// Descriptions start after 24 columns: "  --index DOCUMENT" is 18 wide and gets 6 blanks, while "
// --print TOPIC DOCUMENT" fills all 24, so its description starts on the next line.
std::string HelpText() {
  return UsageText() +
         "\n"
         "Shows an AmigaGuide document in a full-screen window. The document is\n"
         "first copied to the working copy TMPGUIDE in the current directory.\n"
         "Links into other files are followed, read by the Amiga's path rules\n"
         "from the document's folder. A FOLDER shows a library of every guide\n"
         "below it (hytra FOLDER). An ARCHIVE (.lha, .lzh, .zip, .tar.gz...,\n"
         "known by its content) shows a library of the guides inside it, or its\n"
         "one guide; ARCHIVE/PATH opens the guide at PATH inside it, wherever a\n"
         "DOCUMENT is named. Nothing is extracted to disk.\n"
         "\n"
         "Options (with no screen; messages go to standard error):\n"
         "  --index DOCUMENT      print the document's topics and links as JSON\n"
         "  --print TOPIC DOCUMENT\n"
         "                        print one topic as the viewer shows it, every\n"
         "                        line whole, trailing blanks cut. TOPIC is\n"
         "                        a node name, exactly or else in any letter case;\n"
         "                        only when no topic has that name is it taken as\n"
         "                        a link label (or part of one), as a followed\n"
         "                        link is. TOPIC may be FILE/NODE: the node of\n"
         "                        the file a link in DOCUMENT would lead to\n"
         "  --dump DOCUMENT       print every topic in document order, each after\n"
         "                        a header line: a form feed, \"hytra-topic\", a tab,\n"
         "                        the node name, a tab, the title\n"
         "  --list ARCHIVE        print the guides inside ARCHIVE (or below a\n"
         "                        folder), one a line: its path, a tab, its title\n"
         "  -h, --help            show this help\n"
         "  --version             show the version\n"
         "  -- DOCUMENT           the viewer, on a DOCUMENT whose name begins with -\n"
         "\n"
         "Keys in the viewer:\n"
         "  Tab, Shift+Tab        next, previous link\n"
         "  Enter, mouse click    follow the link (to the line it names)\n"
         "  Up, Down, j, k        scroll by a line\n"
         "  Left, Right           scroll by a column\n"
         "  Page Down, Space      a screenful down\n"
         "  Page Up, Backspace    a screenful up\n"
         "  Home, End             first, last column\n"
         "  Ctrl+Home, g          first line\n"
         "  Ctrl+End, G           last line\n"
         "  /, ?                  search the text forward, backward\n"
         "  n, N                  next match, previous match, on into other topics\n"
         "  Esc                   take the search's marks off the page\n"
         "  ], [                  next, previous topic (>> and <<): @NEXT, @PREV\n"
         "                        or the document's order\n"
         "  C S B T P             Contents, Search, Back, History, Copy\n"
         "                        (also Alt+letter, or a click on the button)\n"
         "  i                     Index: the @INDEX node, or Search\n"
         "  h, F1                 Help: the @HELP node, or hytra's own manual\n"
         "  q, Ctrl+Q, Ctrl+C     close the window and end the program\n"
         "  Ctrl+Z                suspend\n"
         "In the Search list typing keeps the lines that hold what is typed.\n"
         "\n"
         "Exit status: 0 after a normal close (or a valid document for --index\n"
         "and --dump, a topic shown for --print), 1 after a failure or a usage\n"
         "error, 2 when there is no terminal to run in.\n"
         "\n"
         "The manual: man hytra, or in hytra itself, hytra.guide in the\n"
         "installation's share/doc/hytra/ folder.\n";
}

// HYTRA_VERSION has to be a macro for a string literal, as it is joined to its neighbours at
// compile time. The blank before it is needed too: directly after the quote it would be read as a
// literal suffix.
std::string VersionText() { return "hytra " HYTRA_VERSION "\n"; }

}  // namespace hytra
