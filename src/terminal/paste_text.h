#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace glyphsmith::terminal {

// The bytes between the bracketed-paste markers, turned into the text of paste
// keys (paste_keys.h). The markers are CSI 200 ~ and CSI 201 ~.
inline constexpr std::string_view kPasteStartMarker = "\x1b[200~";
inline constexpr std::string_view kPasteEndMarker = "\x1b[201~";

struct PasteStep {
  std::string text;          // code page 437, at most the room asked for
  std::size_t consumed = 0;  // bytes used, dropped ones included
  bool ended = false;        // the end marker was the last of them
};

// Reads the text of a paste from the start of `bytes` (UTF-8, the paste
// already begun) until the end marker, until `room` bytes of text, or until
// the bytes run out; a character or sequence they end inside of is left
// unconsumed for its rest, however long that takes: a paste ends only at its
// marker. Each line end (CR, LF, CR LF) gives one 13; `afterCr` carries a CR
// that ended one step into the next, so a split CR LF is still one line end.
// A character gives its code page 437 byte, and nothing where it has none or
// where the console acts on that byte as a control (7, 9-13, 28-31: written,
// it would move the cursor or ring, and 13 is the line end). Every other
// control code and every escape sequence is dropped, a lone ESC too, so no
// part of a paste can turn into Esc.
PasteStep ScanPaste(std::string_view bytes, std::size_t room, bool& afterCr);

}  // namespace glyphsmith::terminal
