#include "driver/help_text.h"

namespace hytra {

std::string UsageText() {
  return "Usage: hytra [--encoding NAME] [--no-markers] DOCUMENT\n"
         "       hytra --index DOCUMENT\n"
         "       hytra [OPTIONS] --print TOPIC DOCUMENT\n"
         "       hytra [OPTIONS] --dump DOCUMENT\n"
         "       hytra --help | -h | --version\n";
}

std::string HelpText() {
  return UsageText() +
         "\n"
         "Shows an AmigaGuide document in a full-screen window, wrapped, styled\n"
         "and aligned as its author wrote it. The document is first copied to\n"
         "the working copy TMPGUIDE in the current directory.\n"
         "\n"
         "Options of the page, before the document or the option that prints:\n"
         "  --encoding NAME       how bytes 128 to 255 show: ISO-8859-1 (the\n"
         "                        default), ISO-8859-2, AmigaPL (the Amiga's Polish\n"
         "                        variant) or CP1252\n"
         "  --no-markers          links without their markers, so that tables\n"
         "                        keep their columns\n"
         "  --width N             (--print, --dump) lay out at N columns: 78 by\n"
         "                        default, as an 80-column terminal shows it; 0\n"
         "                        for no wrapping\n"
         "  --color               (--print, --dump) the styles and links as SGR\n"
         "                        sequences, for less -R\n"
         "\n"
         "Options with no screen (messages go to standard error):\n"
         "  --index DOCUMENT      print the document's topics and links as JSON\n"
         "  --print TOPIC DOCUMENT\n"
         "                        print one topic as the viewer shows it,\n"
         "                        trailing blanks cut. TOPIC is\n"
         "                        a node name, exactly or else in any letter case;\n"
         "                        only when no topic has that name is it taken as\n"
         "                        a link label (or part of one), as a followed\n"
         "                        link is\n"
         "  --dump DOCUMENT       print every topic in document order, each after\n"
         "                        a header line: a form feed, \"hytra-topic\", a tab,\n"
         "                        the node name, a tab, the title\n"
         "  -h, --help            show this help\n"
         "  --version             show the version\n"
         "\n"
         "Keys in the viewer:\n"
         "  Tab, Shift+Tab        next, previous link\n"
         "  Enter, mouse click    follow the link\n"
         "  arrows, Page Up/Down  scroll; Home/End, Ctrl+Home/Ctrl+End to the edges\n"
         "  C S B T P             Contents, Search, Back, History, Copy\n"
         "                        (also Alt+letter, or a click on the button)\n"
         "  q, Ctrl+Q, Ctrl+C     close the window and end the program\n"
         "\n"
         "Exit status: 0 after a normal close (or a valid document for --index\n"
         "and --dump, a topic shown for --print), 1 after a failure or a usage\n"
         "error, 2 when there is no terminal to run in.\n"
         "\n"
         "The manual: man hytra, or in hytra itself, hytra.guide in the\n"
         "installation's share/doc/hytra/ folder.\n";
}

std::string VersionText() { return "hytra " HYTRA_VERSION "\n"; }

}  // namespace hytra
