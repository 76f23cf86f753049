#include "art/html_writer.h"

#include <bitset>
#include <cstdio>

#include "art/palette.h"
#include "console/cp437.h"

namespace glyphsmith::art {

namespace {

constexpr std::uint8_t kBlinkBit = 128;
constexpr unsigned kColourBits = 0x7F;

// The page around the cells. Cells are spans, so that copying does not break
// the rows apart; their backgrounds tile the grid, as a span's own line box
// would leave gaps or overlaps between the rows.
constexpr std::string_view kHead = R"(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="generator" content="glyphsmith-convert">
<title>)";

constexpr std::string_view kStyle = R"(</title>
<style>
body { margin: 0; padding: 8px; background: #000000; }
pre { margin: 0; font: 16px/1 monospace; }
pre span { display: inline-block; width: 1ch; height: 1em; vertical-align: top; }
pre span.r { width: auto; }
.k { animation: blink 1s step-end infinite; }
@keyframes blink { 50% { color: transparent; } }
@media (prefers-reduced-motion: reduce) { .k { animation: none; } }
)";

constexpr std::string_view kBody = R"(</style>
</head>
<body>
<pre>)";

constexpr std::string_view kTail = R"(</pre>
</body>
</html>
)";

std::string Hex(unsigned value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*X", digits, value);
  return text;
}

// The bits of an attribute that are colours.
unsigned ColourBits(std::uint8_t attr, bool ice) {
  return ice ? attr : attr & kColourBits;
}

// The class of an attribute's colours: "a" and its two hex digits.
std::string ColourClass(unsigned colours) {
  return "a" + Hex(colours, 2);
}

// The glyphs that are ASCII characters: code 0, shown as a blank, and the
// printable ASCII range.
bool IsAscii(std::uint8_t glyph) {
  return glyph == 0 || (glyph >= 0x20 && glyph <= 0x7E);
}

void AppendEscaped(std::string& out, std::string_view text) {
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      default:
        out += c;
        break;
    }
  }
}

}  // namespace

std::string WriteHtml(const Art& art, std::string_view title) {
  const std::array<std::uint32_t, 16>& palette = art.palette ? *art.palette : kPcPalette;
  const bool ice = art.iceColours;
  std::string out(kHead);
  AppendEscaped(out, title);
  out += kStyle;

  std::bitset<256> used;
  for (const console::Cell& cell : art.cells)
    used.set(ColourBits(cell.attr, ice));
  for (unsigned colours = 0; colours < used.size(); ++colours) {
    if (!used[colours]) continue;
    out += '.' + ColourClass(colours) + " { color: #" + Hex(palette[colours & 15], 6) +
           "; background: #" + Hex(palette[(colours >> 4) & 15], 6) + "; }\n";
  }
  out += kBody;

  for (std::size_t row = 0; row < art.height; ++row) {
    if (row > 0) out += '\n';
    for (std::size_t col = 0; col < art.width;) {
      const console::Cell cell = art.At(row, col);
      // A run of ASCII glyphs in one attribute is one element: they come
      // from the one monospace font, whose every ASCII glyph is 1ch wide, so
      // the run is as wide as its cells. Any other glyph may come from a font
      // of another width and keeps a box of its own.
      std::size_t end = col + 1;
      if (IsAscii(cell.ch)) {
        while (end < art.width && art.At(row, end).attr == cell.attr &&
               IsAscii(art.At(row, end).ch))
          ++end;
      }
      out += "<span class=\"" + ColourClass(ColourBits(cell.attr, ice));
      if (!ice && (cell.attr & kBlinkBit) != 0) out += " k";
      if (end - col > 1) out += " r";
      out += "\">";
      for (; col < end; ++col)
        AppendEscaped(out, console::GlyphUtf8(art.At(row, col).ch));
      out += "</span>";
    }
  }
  out += kTail;
  return out;
}

}  // namespace glyphsmith::art
