#pragma once

#include <string>

namespace glyphsmith::terminal {

// What one terminal understands, learnt from terminfo and the locale. Cursor
// addressing and SGR colours use the ECMA-48 forms every supported terminal
// takes; the rest varies and is looked up.
struct TerminalCaps {
  int colours = 8;                // terminfo "colors"
  bool brightForeground = false;  // SGR 90-97 understood (16 colours or more)
  bool blink = true;              // terminfo "blink"
  bool unicode = true;            // the locale's character set is UTF-8
  std::string enterAltScreen;     // smcup (empty: no alternate screen)
  std::string exitAltScreen;      // rmcup
  std::string hideCursor;         // civis
  std::string showCursor;         // cnorm
  std::string cursorStyle;        // Ss template with one parameter (empty: not understood)
  std::string resetCursorStyle;   // Se
  std::string acsChars;           // acsc pairs, for line drawing without Unicode
  std::string enterAcs;           // smacs
  std::string enableAcs;          // enacs: makes smacs select line drawing
  std::string exitAcs;            // rmacs
  bool autoMargins = true;        // terminfo "am": writing the last column wraps
  bool deferredWrap = true;       // terminfo "xenl": ... only when the next glyph comes

  // Reads terminfo for `term` (setupterm; null means $TERM). A missing entry
  // gives 8 colours with the alternate-screen, cursor and line-drawing strings
  // that every xterm descendant understands.
  static TerminalCaps FromTerminfo(const char* term, bool utf8Locale);
};

}  // namespace glyphsmith::terminal
