#include "terminal/frame_renderer.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <type_traits>
#include <utility>

#include "console/cp437.h"
#include "terminal/control_sequences.h"

// Only tiparm is used from terminfo; term.h's capability macros that collide
// with our field names go.
#include <term.h>
#undef blink

namespace glyphsmith::terminal {

// Output protocol, for every frame:
//  - Cells are written left to right, top to bottom; a cell is addressed with
//    CUP (CSI row;col H) unless the terminal's cursor already stands on it
//    because the cell before it on the same row was just written.
//  - Every glyph is one column wide, so writing column c < 80 leaves the
//    cursor on c + 1. Writing column 80 leaves the terminal in a pending-wrap
//    state whose details differ between terminals, so afterwards the cursor
//    counts as unknown and the next write or the cursor placement addresses
//    first. Nothing is therefore ever written while a wrap is pending, and on
//    terminals that defer the wrap (terminfo xenl: xterm and its descendants,
//    the Linux console, tmux, screen) writing (25, 80) never scrolls.
//  - A terminal with automatic margins that wraps at once (am without xenl:
//    ansi, pcansi, cons25, sun) would scroll the whole screen when (25, 80) is
//    written, so that one cell is never written there. None of these entries
//    offers rmam to switch the margins off, and the cell stays as cleared.
//  - Every SGR starts from a reset and sets foreground and background
//    explicitly, so the terminal's state is exactly one attribute byte and is
//    only sent when the attribute changes.
//  - The line-drawing set, when used, is left again before the frame ends.

namespace {

constexpr int kMaxBellsPerFrame = 3;

// DECSCUSR styles. A PC text cursor blinks, so the blinking forms are used.
constexpr int kBlinkingBlock = 1;
constexpr int kBlinkingUnderline = 3;

constexpr std::array<int, 8> kPcToAnsi = {0, 4, 2, 6, 1, 5, 3, 7};

constexpr std::string_view kResetAndClear = "\x1b[0m\x1b[H\x1b[2J";

std::string SgrFor(int attr, const TerminalCaps& caps) {
  int fg = attr & 15;
  int bg = (attr >> 4) & 7;
  bool bright = fg >= 8;
  std::string sgr = "\x1b[0";
  if (bright && !caps.brightForeground) sgr += ";1";
  if ((attr & 128) != 0 && caps.blink) sgr += ";5";
  sgr += ';';
  AppendNumber(sgr, (bright && caps.brightForeground ? 90 : 30) +
                        kPcToAnsi[static_cast<std::size_t>(fg & 7)]);
  sgr += ';';
  AppendNumber(sgr, 40 + kPcToAnsi[static_cast<std::size_t>(bg)]);
  sgr += 'm';
  return sgr;
}

// Box drawing, 179-218, by the VT100 line-drawing character with the same
// arms; double lines become single ones.
constexpr std::string_view kBoxToLineDrawing = "xuuukkuxkjjjkmvwtqnttmlvwtqnvvwwmmllnnjl";

// The nearest printable ASCII for each code without the line-drawing set.
constexpr std::string_view kAsciiControls = " oo*****#o#????*><|!PS-|^v><L-^v";  // 0-31
constexpr std::string_view kAsciiLatin =
    "CueaaaaceeeiiiAAEaAooouuyOUcLYPfaiounNao?--?\?!<>";                           // 128-175
constexpr std::string_view kAsciiShades = ".:#";                                   // 176-178
constexpr std::string_view kAsciiBlocks = "#_[]\"";                                // 219-223
constexpr std::string_view kAsciiGreekMaths = "aBGpEoutOOOd8oen=+><||/~o..vn2# ";  // 224-255

static_assert(kBoxToLineDrawing.size() == 40 && kAsciiControls.size() == 32 &&
              kAsciiLatin.size() == 48 && kAsciiShades.size() == 3 && kAsciiBlocks.size() == 5 &&
              kAsciiGreekMaths.size() == 32);

// Codes outside box drawing that the VT100 line-drawing set shows better.
constexpr std::array<std::pair<std::uint8_t, char>, 12> kLineDrawingExtras = {{
    {4, '`'},    // diamond
    {7, '~'},    // bullet
    {156, '}'},  // pound sign
    {177, 'a'},  // medium shade: checker board
    {219, '0'},  // full block
    {227, '{'},  // pi
    {241, 'g'},  // plus-minus
    {242, 'z'},  // greater-or-equal
    {243, 'y'},  // less-or-equal
    {248, 'f'},  // degree
    {249, '~'},  // bullet operator
    {250, '~'},  // middle dot
}};

char AsciiFor(std::uint8_t code) {
  if (code < 32) return kAsciiControls[code];
  if (code < 127) return static_cast<char>(code);
  if (code == 127) return '^';
  if (code < 176) return kAsciiLatin[code - 128u];
  if (code < 179) return kAsciiShades[code - 176u];
  if (code < 219)
    return kBoxToLineDrawing[code - 179u] == 'q'   ? '-'
           : kBoxToLineDrawing[code - 179u] == 'x' ? '|'
                                                   : '+';
  if (code < 224) return kAsciiBlocks[code - 219u];
  return kAsciiGreekMaths[code - 224u];
}

// The byte that shows VT100 line-drawing character `vt` on this terminal, or
// 0 when its acsc does not offer it as a printable byte.
char LineDrawingByte(const TerminalCaps& caps, char vt) {
  if (caps.enterAcs.empty() || caps.exitAcs.empty()) return 0;
  for (std::size_t i = 0; i + 1 < caps.acsChars.size(); i += 2) {
    if (caps.acsChars[i] != vt) continue;
    char shown = caps.acsChars[i + 1];
    return shown > 32 && shown < 127 ? shown : 0;
  }
  return 0;
}

}  // namespace

FrameRenderer::FrameRenderer(TerminalCaps caps) : caps_(std::move(caps)) {
  for (int code = 0; code < 256; ++code) {
    auto byte = static_cast<std::uint8_t>(code);
    Glyph& glyph = glyphs_[byte];
    if (caps_.unicode) {
      std::string utf8 = console::GlyphUtf8(byte);
      glyph.size = static_cast<std::uint8_t>(std::min(utf8.size(), glyph.bytes.size()));
      std::copy_n(utf8.begin(), glyph.size, glyph.bytes.begin());
      continue;
    }
    char vt = 0;
    if (code >= 179 && code <= 218) vt = kBoxToLineDrawing[static_cast<std::size_t>(code - 179)];
    for (auto [extra, form] : kLineDrawingExtras) {
      if (extra == byte) vt = form;
    }
    char shown = vt != 0 ? LineDrawingByte(caps_, vt) : 0;
    glyph.lineDrawing = shown != 0;
    glyph.bytes[0] = shown != 0 ? shown : AsciiFor(byte);
    glyph.size = 1;
  }
  for (int attr = 0; attr < 256; ++attr)
    sgr_[static_cast<std::size_t>(attr)] = SgrFor(attr, caps_);
  if (!caps_.cursorStyle.empty()) {
    if (const char* s = tiparm(caps_.cursorStyle.c_str(), kBlinkingUnderline)) shapeUnderline_ = s;
    if (const char* s = tiparm(caps_.cursorStyle.c_str(), kBlinkingBlock)) shapeBlock_ = s;
  }
}

void FrameRenderer::Invalidate() {
  valid_ = false;
  shownRow_ = 0;
  shownCol_ = 0;
  visibilityKnown_ = false;
  shownShape_ = -1;
  sgrAttr_ = -1;
}

void FrameRenderer::Render(const console::Frame& frame, std::string& out) {
  if (frame.cells != nullptr) {
    PaintCells(frame, out);
  } else {
    shadowSerial_ = 0;
  }
  PlaceCursor(frame, out);
  out.append(static_cast<std::size_t>(std::clamp(frame.bells, 0, kMaxBellsPerFrame)), '\a');
}

void FrameRenderer::PaintCells(const console::Frame& frame, std::string& out) {
  const console::PageCells& cells = *frame.cells;
  bool all = !valid_;
  // The damage says what differs from the frame before it, so it only
  // describes the shadow when that frame is the one painted last.
  const bool damageApplies = !all && frame.serial != 0 && frame.serial == shadowSerial_ + 1;
  shadowSerial_ = frame.serial;
  if (all) {
    // The cursor would otherwise be seen racing over the screen; PlaceCursor
    // shows it again.
    if (!caps_.hideCursor.empty()) {
      out += caps_.hideCursor;
      shownVisible_ = false;
      visibilityKnown_ = true;
    }
    // Terminals that switch to line drawing with a shift (screen, the Linux
    // console) draw plain letters until their second set is made the line
    // drawing one; enacs does that, and a repaint after a resume redoes it.
    if (!caps_.unicode) out += caps_.enableAcs + caps_.exitAcs;
    // Reset first: the clear paints in the current background.
    out += kResetAndClear;
    sgrAttr_ = -1;
    shownRow_ = 1;
    shownCol_ = 1;
    valid_ = true;
  }

  bool lineDrawing = false;
  for (int row = 1; row <= console::kRows; ++row) {
    const console::PageDamage::Span span =
        damageApplies ? frame.damage.Row(row) : console::PageDamage::Span{1, console::kCols};
    if (span.empty()) continue;
    const auto begin = static_cast<std::size_t>(console::CellOffset(row, span.first));
    const auto end = static_cast<std::size_t>(console::CellOffset(row, span.last)) + 1;
    // Most rows of most frames are unchanged; one comparison of the run skips
    // them (a cell's bytes are its value).
    static_assert(std::has_unique_object_representations_v<console::Cell>);
    if (!all &&
        std::memcmp(&cells[begin], &shadow_[begin], (end - begin) * sizeof(console::Cell)) == 0) {
      continue;
    }
    PaintRun(cells, begin, end, all, lineDrawing, out);
  }
  if (lineDrawing) out += caps_.exitAcs;
}

void FrameRenderer::PaintRun(const console::PageCells& cells, std::size_t begin, std::size_t end,
                             bool all, bool& lineDrawing, std::string& out) {
  const bool lastCellScrolls = caps_.autoMargins && !caps_.deferredWrap;
  for (std::size_t i = begin; i < end; ++i) {
    const console::Cell cell = cells[i];
    if (!all && cell == shadow_[i]) continue;
    if (lastCellScrolls && i + 1 == cells.size()) {
      shadow_[i] = cell;
      continue;
    }
    int row = static_cast<int>(i) / console::kCols + 1;
    int col = static_cast<int>(i) % console::kCols + 1;
    if (row != shownRow_ || col != shownCol_) AppendCursorTo(out, row, col);
    if (cell.attr != sgrAttr_) {
      out += sgr_[cell.attr];
      sgrAttr_ = cell.attr;
    }
    const Glyph& glyph = glyphs_[cell.ch];
    if (glyph.lineDrawing != lineDrawing) {
      out += lineDrawing ? caps_.exitAcs : caps_.enterAcs;
      lineDrawing = glyph.lineDrawing;
    }
    out.append(glyph.bytes.data(), glyph.size);
    shadow_[i] = cell;
    if (col == console::kCols) {
      shownRow_ = 0;  // pending wrap: see the protocol above
      shownCol_ = 0;
    } else {
      shownRow_ = row;
      shownCol_ = col + 1;
    }
  }
}

void FrameRenderer::PlaceCursor(const console::Frame& frame, std::string& out) {
  int row = std::clamp(frame.cursorRow, 1, console::kRows);
  int col = std::clamp(frame.cursorCol, 1, console::kCols);
  if (row != shownRow_ || col != shownCol_) {
    AppendCursorTo(out, row, col);
    shownRow_ = row;
    shownCol_ = col;
  }

  if (!visibilityKnown_ || frame.cursorVisible != shownVisible_) {
    out += frame.cursorVisible ? caps_.showCursor : caps_.hideCursor;
    shownVisible_ = frame.cursorVisible;
    visibilityKnown_ = true;
    // cnorm may reset the shape or its blinking (xterm's ?12l, the Linux
    // console's ?0c), so a shown cursor gets its shape again.
    if (frame.cursorVisible) shownShape_ = -1;
  }

  // A hidden cursor's shape does not matter; it is set when it is shown.
  if (!frame.cursorVisible || shapeBlock_.empty()) return;
  // Scan lines count from the top of an 8-line cell: a thin line in the lower
  // part is the underline, anything taller (insert mode's 4 to 8) a block.
  bool underline = frame.shapeStart >= 5 && frame.shapeStop - frame.shapeStart <= 2;
  int shape = underline ? kBlinkingUnderline : kBlinkingBlock;
  if (shape != shownShape_) {
    out += underline ? shapeUnderline_ : shapeBlock_;
    shownShape_ = shape;
  }
}

}  // namespace glyphsmith::terminal
