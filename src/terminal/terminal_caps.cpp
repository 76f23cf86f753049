#include "terminal/terminal_caps.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <string_view>

// term.h defines a macro for every capability name; only the query functions
// are used here, and the macros that collide with our field names go.
#include <term.h>
#undef blink

namespace glyphsmith::terminal {

namespace {

// Terminal types whose emulators take DECSCUSR (CSI Ps SP q) even where their
// terminfo entry lacks Ss. GNU screen does not, so "screen" is not among them.
constexpr std::array<std::string_view, 8> kCursorStyleFamilies = {
    "xterm", "tmux", "rxvt-unicode", "alacritty", "foot", "kitty", "wezterm", "vte",
};

constexpr const char* kDecscusr = "\x1b[%p1%d q";
constexpr const char* kDecscusrDefault = "\x1b[0 q";

bool TakesDecscusr(std::string_view term) {
  for (std::string_view family : kCursorStyleFamilies) {
    if (term.starts_with(family)) return true;
  }
  return false;
}

// Terminfo delays ("$<5>", "$<2*/>") are for tputs on slow lines; written raw
// they would show as text, and no terminal we drive needs them.
std::string WithoutPadding(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '$' && i + 1 < text.size() && text[i + 1] == '<') {
      std::size_t end = text.find('>', i + 2);
      if (end != std::string_view::npos && end > i + 2 &&
          text.substr(i + 2, end - i - 2).find_first_not_of("0123456789.*/") ==
              std::string_view::npos) {
        i = end + 1;
        continue;
      }
    }
    out += text[i];
    ++i;
  }
  return out;
}

// tigetstr answers nullptr for an absent capability and (char*)-1 for a name
// that is not a string capability.
std::string StringCap(const char* name, bool stripPadding = true) {
  const char* value = tigetstr(name);
  if (value == nullptr ||
      reinterpret_cast<std::intptr_t>(value) == static_cast<std::intptr_t>(-1)) {
    return {};
  }
  return stripPadding ? WithoutPadding(value) : std::string(value);
}

// Without a terminfo entry the terminal is most likely an emulator whose entry
// is simply not installed on this host (a remote login from a newer terminal),
// so the forms every xterm descendant understands are the safest guess.
TerminalCaps XtermLikeDefaults(std::string_view term) {
  TerminalCaps caps;
  caps.colours = 8;
  caps.brightForeground = false;
  caps.blink = true;
  caps.enterAltScreen = "\x1b[?1049h";
  caps.exitAltScreen = "\x1b[?1049l";
  caps.hideCursor = "\x1b[?25l";
  caps.showCursor = "\x1b[?25h";
  caps.acsChars = "``aaffggjjkkllmmnnooppqqrrssttuuvvwwxxyyzz{{||}}~~";
  caps.enterAcs = "\x1b(0";
  caps.exitAcs = "\x1b(B";
  if (TakesDecscusr(term)) {
    caps.cursorStyle = kDecscusr;
    caps.resetCursorStyle = kDecscusrDefault;
  }
  return caps;
}

}  // namespace

TerminalCaps TerminalCaps::FromTerminfo(const char* term, bool utf8Locale) {
  // A null term means $TERM, as for setupterm itself.
  const char* named = term != nullptr ? term : std::getenv("TERM");
  std::string_view name = named != nullptr ? std::string_view(named) : std::string_view();

  // setupterm replaces cur_term; whatever was current before is put back so
  // that asking about a terminal has no lasting effect. File descriptor -1:
  // only the terminfo database is read, the terminal itself is not touched.
  TERMINAL* previous = cur_term;
  int err = 0;
  int rc = setupterm(term, -1, &err);
  TERMINAL* ours = cur_term != previous ? cur_term : nullptr;

  TerminalCaps caps;
  if (rc != 0 || err != 1) {
    caps = XtermLikeDefaults(name);
  } else {
    int colours = tigetnum("colors");
    caps.colours = colours > 0 ? colours : 0;
    caps.brightForeground = caps.colours >= 16;
    caps.blink = !StringCap("blink").empty();
    caps.enterAltScreen = StringCap("smcup");
    caps.exitAltScreen = StringCap("rmcup");
    caps.hideCursor = StringCap("civis");
    caps.showCursor = StringCap("cnorm");
    caps.cursorStyle = StringCap("Ss");
    caps.resetCursorStyle = StringCap("Se");
    if (caps.cursorStyle.empty() && TakesDecscusr(name)) {
      caps.cursorStyle = kDecscusr;
      caps.resetCursorStyle = kDecscusrDefault;
    } else if (!caps.cursorStyle.empty() && caps.resetCursorStyle.empty()) {
      // Style 0 is the terminal's own default shape in the DECSCUSR family
      // that every Ss entry follows.
      const char* reset = tiparm(caps.cursorStyle.c_str(), 0);
      if (reset != nullptr) caps.resetCursorStyle = reset;
    }
    caps.autoMargins = tigetflag("am") > 0;
    caps.deferredWrap = tigetflag("xenl") > 0;
    caps.acsChars = StringCap("acsc", false);
    caps.enterAcs = StringCap("smacs");
    caps.enableAcs = StringCap("enacs");
    caps.exitAcs = StringCap("rmacs");
  }
  caps.unicode = utf8Locale;

  if (ours != nullptr) del_curterm(ours);
  set_curterm(previous);
  return caps;
}

}  // namespace glyphsmith::terminal
