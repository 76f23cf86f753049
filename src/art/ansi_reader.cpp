#include "art/ansi_reader.h"

#include <algorithm>
#include <string>
#include <vector>

#include "art/darkened_backgrounds.h"
#include "art/format_error.h"
#include "art/palette.h"
#include "console/cp437.h"
#include "console/utf8.h"

// The input grammar. ANSI art is text laid out by the subset of ECMA-48 that
// DOS's ANSI.SYS understood, and by what terminals added since:
//   CSI  ESC [  parameter bytes 0x30-0x3F, intermediate bytes 0x20-0x2F, one final byte 0x40-0x7E
// Every other byte is a glyph, but for the controls a viewer acts on: 7
// (ignored), 8 (back one column), 9 (to the next multiple of 8), 10 (to the
// start of the next line), 12 (ignored), 13 (to the start of the line), 26
// (the end of the art) and 27.
//
// Coordinates are 0-based here. The art is as wide as it is said to be and as
// tall as the lowest row anything is drawn on. A cursor put past the last
// column (CUP, HVP) stands outside the art: what is drawn there is cut and
// counted, and only a line end, a carriage return or a move brings it back.
// CUF stops at the last column, as in a terminal.
//
// Wrap. Art made for DOS wraps as soon as a glyph is written in the last
// column: the cursor is at once on the next row, so a CR LF after a full row
// leaves a blank row, as DOS and the scene's renderer show it. Art made on a
// terminal keeps the wrap pending until the next glyph, so the CR LF after a
// full row ends that row. What the art was made for is told, unless the
// options say it, from the first kDecidedWithin bytes, which are held until
// then: a SAUCE record means DOS; UTF-8 means a terminal; then the first line
// end: CR LF for DOS, LF alone for a terminal; with none, DOS.
//
// Encoding. Bytes that are valid UTF-8 and hold a character of two bytes or
// more are read as UTF-8, unless a SAUCE record names a font (a code page) or
// the options say otherwise: each character with a code page 437 form is that
// glyph, any other kReplacementGlyph, counted. Otherwise every byte is a code
// page 437 glyph. Only the first kDecidedWithin bytes are looked at; a
// sequence that is not UTF-8 after them reads as replaced characters.
//
// Colours. 30-37, 40-47, 90-97 and 100-107 are the PC's own; 38;5;n and
// 48;5;n with n < 16 too. Any other of xterm's 256 colours, 38;2;r;g;b and
// 48;2;r;g;b, and ESC [ 0;r;g;b t (background) and ESC [ 1;r;g;b t
// (foreground) become the nearest PC colour (palette.h): one of 16 for the
// foreground, of 8 for the background unless the art has iCE colours.
//
// Sequences are taken whole: an unknown final, private parameters (< = > ?)
// or intermediate bytes make a sequence that is read and ignored, and so does
// one longer than kMaxSequenceBody, which no art needs and which would
// otherwise have to be held while the file streams in. A byte that cannot
// continue a sequence breaks it off: what came before is dropped and the byte
// is read as itself. A sequence the file ends inside is dropped.
//
// The file is fed in pieces of any size, and any split reads as the whole: a
// sequence or a UTF-8 character cut by the end of a piece is held until its
// end comes. Parameters are numbers separated by ; or :, missing ones 0, and
// saturate, so no value can overflow the cursor.

namespace glyphsmith::art {

namespace {

constexpr char kEsc = '\x1b';
constexpr std::int64_t kMaxParameter = 999999;
// Far below anything an int64 could overflow at, far beyond any art.
constexpr std::int64_t kMaxPosition = std::int64_t{1} << 40;
constexpr std::uint8_t kBlinkBit = 128;
constexpr std::size_t kMaxSequenceBody = 64 * 1024;
constexpr std::size_t kIncomplete = std::string_view::npos;
constexpr std::size_t kDefaultWidth = 80;

unsigned Byte(char c) {
  return static_cast<unsigned char>(c);
}
bool IsParameter(char c) {
  return Byte(c) >= 0x30 && Byte(c) <= 0x3F;
}
bool IsIntermediate(char c) {
  return Byte(c) >= 0x20 && Byte(c) <= 0x2F;
}
bool IsFinal(char c) {
  return Byte(c) >= 0x40 && Byte(c) <= 0x7E;
}

// One colour of the pen: an SGR colour (ANSI order, and whether bright), or a
// PC colour matched to one the PC does not have.
struct PenColour {
  int ansi = 0;
  bool bright = false;
  int matched = -1;  // 0-15 when the colour was matched
};

struct Pen {
  PenColour foreground{7, false, -1};
  PenColour background{0, false, -1};
  bool bold = false;
  bool blink = false;
  bool reverse = false;
};

// A cell as the pen would write it, and what it lost on the way.
struct Ink {
  console::Cell cell;
  bool darkened = false;
  bool matched = false;
};

// Reads the numeric parameters of a CSI into `values`; false for one that is
// private or carries intermediates.
bool ReadParameters(std::string_view body, std::vector<std::int64_t>& values) {
  values.assign(1, 0);
  for (char c : body) {
    if (c == ';' || c == ':') {
      values.push_back(0);
    } else if (c >= '0' && c <= '9') {
      values.back() = std::min(kMaxParameter, values.back() * 10 + (c - '0'));
    } else {
      return false;
    }
  }
  return true;
}

std::uint32_t Rgb(std::int64_t r, std::int64_t g, std::int64_t b) {
  const auto part = [](std::int64_t v) {
    return static_cast<std::uint32_t>(std::min<std::int64_t>(v, 255));
  };
  return part(r) << 16 | part(g) << 8 | part(b);
}

// What the bytes so far say about the rules they are to be read by.
struct Probe {
  std::size_t scanned = 0;
  bool invalidUtf8 = false;
  bool incompleteAtEnd = false;
  bool multiByte = false;
  enum class LineEnd { kNone, kCrLf, kLf } firstLineEnd = LineEnd::kNone;

  void Scan(std::string_view bytes) {
    while (scanned < bytes.size() && !invalidUtf8) {
      const char c = bytes[scanned];
      if (Byte(c) < 0x80) {
        if (c == '\n' && firstLineEnd == LineEnd::kNone) {
          firstLineEnd = scanned > 0 && bytes[scanned - 1] == '\r' ? LineEnd::kCrLf : LineEnd::kLf;
        }
        ++scanned;
        continue;
      }
      const console::Utf8 ch = console::DecodeUtf8(bytes.substr(scanned));
      if (ch.status == console::Utf8Status::kIncomplete) {
        incompleteAtEnd = true;
        return;
      }
      if (ch.status == console::Utf8Status::kInvalid) {
        invalidUtf8 = true;
        return;
      }
      multiByte = true;
      scanned += ch.length;
    }
    incompleteAtEnd = false;
  }
};

}  // namespace

class AnsiArtReader::Impl {
 public:
  Impl(const std::optional<FoundSauce>& sauce, const AnsiOptions& options);

  void Feed(std::string_view bytes);
  bool ended() const { return ended_; }
  ReadArt Finish();
  AnsiWrap wrap() const { return wrap_; }
  AnsiEncoding encoding() const { return encoding_; }

 private:
  bool Decided() const { return wrap_ != AnsiWrap::kAuto && encoding_ != AnsiEncoding::kAuto; }
  void Decide(bool whole);
  void Interpret(std::string_view bytes);
  std::string_view FinishHeldSequence(std::string_view bytes);
  std::string_view FinishHeldCharacter(std::string_view bytes);
  void Read(std::string_view bytes);
  std::size_t ReadSequence(std::string_view bytes, std::size_t at);
  void Control(std::string_view body, char final);
  void SelectGraphics(const std::vector<std::int64_t>& values);
  void SelectColour(PenColour& colour, bool background, std::uint32_t rgb);
  void PabloColour(const std::vector<std::int64_t>& values);
  void EraseDisplay(std::int64_t mode);
  void EraseLine(std::int64_t mode);
  void EraseCells(std::int64_t row, std::int64_t from, std::int64_t to);
  void PutCharacter(char32_t codePoint);
  void PutGlyph(std::uint8_t glyph);
  Ink CurrentInk(std::uint8_t glyph) const;
  void Store(std::int64_t row, std::int64_t col, const Ink& ink);
  void GrowTo(std::size_t rows);
  void SetFlag(std::vector<bool>& flags, std::size_t at, bool value);
  void ClearArt();
  std::int64_t LastColumn() const { return static_cast<std::int64_t>(width_) - 1; }

  Art art_;
  std::size_t width_;
  bool ice_;
  bool sauceNamesFont_;
  bool hasSauce_;
  AnsiWrap wrap_;
  AnsiEncoding encoding_;
  std::size_t firstRow_;
  std::size_t keptRows_;
  // The rows the art draws on, kept or not.
  std::size_t drawn_ = 0;
  // The bytes held until the rules are decided, and what they showed.
  std::string probeBytes_;
  Probe probe_;
  // Per cell: its colour was matched; its bright background was shown dark.
  std::vector<bool> matched_;
  std::vector<bool> darkened_;
  std::size_t cutCells_ = 0;
  std::size_t replacedCharacters_ = 0;
  Pen pen_;
  std::int64_t row_ = 0;
  std::int64_t col_ = 0;
  // A terminal's wrap after a glyph in the last column, until the next glyph.
  bool wrapPending_ = false;
  std::int64_t savedRow_ = 0;
  std::int64_t savedCol_ = 0;
  // Kept between sequences, so that reading one allocates nothing.
  std::vector<std::int64_t> values_;
  // The start of a sequence that the last piece ended inside, and whether it
  // grew too long to keep (its end is then skipped to and it is ignored).
  std::string held_;
  bool skipping_ = false;
  // The start of a UTF-8 character that the last piece ended inside.
  std::string heldCharacter_;
  bool ended_ = false;
};

AnsiArtReader::Impl::Impl(const std::optional<FoundSauce>& sauce, const AnsiOptions& options)
    : width_(kDefaultWidth),
      ice_(false),
      sauceNamesFont_(false),
      hasSauce_(sauce.has_value()),
      wrap_(options.wrap),
      encoding_(options.encoding),
      firstRow_(options.firstRow),
      keptRows_(options.rows) {
  if (sauce) {
    const SauceRecord& record = sauce->record;
    // Width and flags mean this only for character data of the text kinds
    // (ASCII, ANSi, ANSiMation).
    if (record.dataType == kSauceCharacterData && record.fileType <= 2) {
      if (record.tInfo1 > 0) width_ = record.tInfo1;
      ice_ = (record.flags & kSauceIceColours) != 0;
    }
    sauceNamesFont_ = !record.fontName.empty();
    art_.hasSauce = true;
    art_.credits = CreditsFromSauce(*sauce);
  }
  if (options.width) width_ = *options.width;
  if (width_ == 0) throw FormatError("the art cannot be 0 columns wide");
  art_.width = width_;
  art_.iceColours = ice_;
}

void AnsiArtReader::Impl::Feed(std::string_view bytes) {
  if (ended_) return;
  const std::size_t endMark = bytes.find(kEndOfFile);
  if (endMark != std::string_view::npos) {
    bytes = bytes.substr(0, endMark);
    ended_ = true;
  }
  if (!Decided()) {
    probeBytes_.append(bytes);
    probe_.Scan(probeBytes_);
    if (probe_.invalidUtf8 || probeBytes_.size() >= kDecidedWithin || ended_) Decide(ended_);
  } else {
    Interpret(bytes);
  }
  if (ended_) {
    held_.clear();
    skipping_ = false;
  }
}

void AnsiArtReader::Impl::Decide(bool whole) {
  const bool utf8 = !probe_.invalidUtf8 && !(whole && probe_.incompleteAtEnd) && probe_.multiByte &&
                    !sauceNamesFont_;
  if (encoding_ == AnsiEncoding::kAuto)
    encoding_ = utf8 ? AnsiEncoding::kUtf8 : AnsiEncoding::kCp437;
  if (wrap_ == AnsiWrap::kAuto) {
    if (hasSauce_) {
      wrap_ = AnsiWrap::kDos;
    } else if (encoding_ == AnsiEncoding::kUtf8) {
      wrap_ = AnsiWrap::kTerminal;
    } else {
      wrap_ = probe_.firstLineEnd == Probe::LineEnd::kLf ? AnsiWrap::kTerminal : AnsiWrap::kDos;
    }
  }
  std::string held;
  held.swap(probeBytes_);
  Interpret(held);
}

void AnsiArtReader::Impl::Interpret(std::string_view bytes) {
  // A sequence or character broken off leaves its first byte held in its place.
  while ((!held_.empty() || skipping_ || !heldCharacter_.empty()) && !bytes.empty()) {
    bytes = heldCharacter_.empty() ? FinishHeldSequence(bytes) : FinishHeldCharacter(bytes);
  }
  Read(bytes);
}

// Completes a sequence held from the last piece with what `bytes` brings;
// gives the bytes after it.
std::string_view AnsiArtReader::Impl::FinishHeldSequence(std::string_view bytes) {
  if (held_ == "\x1b") {
    if (bytes[0] != '[') {
      held_.clear();
      return bytes;
    }
    held_ += '[';
    bytes.remove_prefix(1);
  }
  std::size_t end = 0;
  while (end < bytes.size() && (IsParameter(bytes[end]) || IsIntermediate(bytes[end])))
    ++end;
  if (skipping_) {
    if (end == bytes.size()) return {};
    skipping_ = false;
    return bytes.substr(end + (IsFinal(bytes[end]) ? 1 : 0));
  }
  if (end == bytes.size()) {
    held_.append(bytes);
    if (held_.size() - 2 > kMaxSequenceBody) {
      held_.clear();
      skipping_ = true;
    }
    return {};
  }
  held_.append(bytes.substr(0, end + 1));
  std::string sequence;
  sequence.swap(held_);
  Read(sequence);
  return bytes.substr(end + 1);
}

std::string_view AnsiArtReader::Impl::FinishHeldCharacter(std::string_view bytes) {
  heldCharacter_ += bytes[0];
  bytes.remove_prefix(1);
  const console::Utf8 ch = console::DecodeUtf8(heldCharacter_);
  if (ch.status == console::Utf8Status::kIncomplete) return bytes;
  std::string held;
  held.swap(heldCharacter_);
  if (ch.status == console::Utf8Status::kValid) {
    PutCharacter(ch.codePoint);
  } else {
    ++replacedCharacters_;
    PutGlyph(kReplacementGlyph);
    // The bytes that could not continue it are read as themselves.
    Read(std::string_view(held).substr(ch.length));
  }
  return bytes;
}

void AnsiArtReader::Impl::Read(std::string_view bytes) {
  std::size_t at = 0;
  while (at < bytes.size()) {
    const char c = bytes[at];
    switch (c) {
      case '\a':
      case '\f':
        ++at;
        break;
      case '\b':
        col_ = std::max<std::int64_t>(0, col_ - 1);
        wrapPending_ = false;
        ++at;
        break;
      case '\t':
        if (col_ < LastColumn()) col_ = std::min(LastColumn(), (col_ / 8 + 1) * 8);
        wrapPending_ = false;
        ++at;
        break;
      case '\n':
        row_ = std::min(kMaxPosition, row_ + 1);
        col_ = 0;
        wrapPending_ = false;
        ++at;
        break;
      case '\r':
        col_ = 0;
        wrapPending_ = false;
        ++at;
        break;
      case kEsc: {
        const std::size_t next = ReadSequence(bytes, at);
        if (next == kIncomplete) {
          // Bytes still to come decide it; an over-long one is skipped.
          const std::string_view start = bytes.substr(at);
          if (start.size() > 2 && start.size() - 2 > kMaxSequenceBody) {
            skipping_ = true;
          } else {
            held_.assign(start);
          }
          return;
        }
        at = next;
        break;
      }
      default:
        if (encoding_ == AnsiEncoding::kUtf8 && Byte(c) >= 0x80) {
          const console::Utf8 ch = console::DecodeUtf8(bytes.substr(at));
          if (ch.status == console::Utf8Status::kIncomplete) {
            heldCharacter_.assign(bytes.substr(at));
            return;
          }
          if (ch.status == console::Utf8Status::kValid) {
            PutCharacter(ch.codePoint);
          } else {
            ++replacedCharacters_;
            PutGlyph(kReplacementGlyph);
          }
          at += ch.length;
          break;
        }
        PutGlyph(static_cast<std::uint8_t>(c));
        ++at;
        break;
    }
  }
}

// Reads the sequence starting with the ESC at `at`; gives where reading goes
// on, or kIncomplete when `bytes` end inside it.
std::size_t AnsiArtReader::Impl::ReadSequence(std::string_view bytes, std::size_t at) {
  if (at + 1 == bytes.size()) return kIncomplete;
  // ESC without [ introduces nothing ANSI art uses: it alone is dropped.
  if (bytes[at + 1] != '[') return at + 1;
  const std::size_t bodyStart = at + 2;
  std::size_t end = bodyStart;
  while (end < bytes.size() && (IsParameter(bytes[end]) || IsIntermediate(bytes[end]))) {
    ++end;
  }
  if (end == bytes.size()) return kIncomplete;
  if (!IsFinal(bytes[end])) return end;
  if (end - bodyStart <= kMaxSequenceBody) {
    Control(bytes.substr(bodyStart, end - bodyStart), bytes[end]);
  }
  return end + 1;
}

void AnsiArtReader::Impl::Control(std::string_view body, char final) {
  if (!ReadParameters(body, values_)) return;
  const std::vector<std::int64_t>& values = values_;
  const std::int64_t first = values[0];
  const std::int64_t count = std::max<std::int64_t>(1, first);
  switch (final) {
    case 'A':  // CUU: up, never above the first row
      row_ = std::max<std::int64_t>(0, row_ - count);
      wrapPending_ = false;
      break;
    case 'B':  // CUD: down, the art growing as far as anything is drawn
      row_ = std::min(kMaxPosition, row_ + count);
      wrapPending_ = false;
      break;
    case 'C':  // CUF: right, stopping at the last column
      col_ = std::min(LastColumn(), col_ + count);
      wrapPending_ = false;
      break;
    case 'D':  // CUB: left, stopping at the first column
      col_ = std::max<std::int64_t>(0, col_ - count);
      wrapPending_ = false;
      break;
    case 'H':  // CUP and HVP: anywhere, past the last column too
    case 'f': {
      const std::int64_t col = values.size() > 1 ? values[1] : 0;
      row_ = std::max<std::int64_t>(1, first) - 1;
      col_ = std::max<std::int64_t>(1, col) - 1;
      wrapPending_ = false;
      break;
    }
    case 'J':
      EraseDisplay(first);
      break;
    case 'K':
      EraseLine(first);
      break;
    case 'm':
      SelectGraphics(values);
      break;
    case 't':
      PabloColour(values);
      break;
    case 's':
      savedRow_ = row_;
      savedCol_ = col_;
      break;
    case 'u':
      row_ = savedRow_;
      col_ = savedCol_;
      wrapPending_ = false;
      break;
    default:
      break;
  }
}

void AnsiArtReader::Impl::SelectColour(PenColour& colour, bool background, std::uint32_t rgb) {
  colour.matched = NearestPcColour(rgb, background && !ice_ ? 8 : 16);
}

void AnsiArtReader::Impl::SelectGraphics(const std::vector<std::int64_t>& values) {
  const auto indexed = [](PenColour& colour, std::int64_t ansi, bool bright) {
    colour = PenColour{static_cast<int>(ansi), bright, -1};
  };
  for (std::size_t i = 0; i < values.size(); ++i) {
    const std::int64_t v = values[i];
    if (v == 0) {
      pen_ = Pen{};
    } else if (v == 1) {
      pen_.bold = true;
    } else if (v == 5 || v == 6) {
      pen_.blink = true;
    } else if (v == 7) {
      pen_.reverse = true;
    } else if (v == 22) {
      pen_.bold = false;
    } else if (v == 25) {
      pen_.blink = false;
    } else if (v == 27) {
      pen_.reverse = false;
    } else if (v >= 30 && v <= 37) {
      indexed(pen_.foreground, v - 30, false);
    } else if (v == 39) {
      indexed(pen_.foreground, 7, false);
    } else if (v >= 40 && v <= 47) {
      indexed(pen_.background, v - 40, false);
    } else if (v == 49) {
      indexed(pen_.background, 0, false);
    } else if (v >= 90 && v <= 97) {
      indexed(pen_.foreground, v - 90, true);
    } else if (v >= 100 && v <= 107) {
      indexed(pen_.background, v - 100, true);
    } else if (v == 38 || v == 48) {
      PenColour& colour = v == 38 ? pen_.foreground : pen_.background;
      const std::int64_t form = i + 1 < values.size() ? values[i + 1] : 0;
      if (form == 5 && i + 2 < values.size()) {
        // Of xterm's 256 colours, 0-15 are the terminal's own sixteen.
        const std::int64_t n = std::min<std::int64_t>(values[i + 2], 255);
        if (n < 16) {
          indexed(colour, n % 8, n >= 8);
        } else {
          SelectColour(colour, v == 48, XtermColour(static_cast<int>(n)));
        }
        i += 2;
      } else if (form == 2 && i + 4 < values.size()) {
        SelectColour(colour, v == 48, Rgb(values[i + 2], values[i + 3], values[i + 4]));
        i += 4;
      } else {
        i = values.size();
      }
    }
  }
}

// ESC [ 0;R;G;B t sets the background, ESC [ 1;R;G;B t the foreground.
void AnsiArtReader::Impl::PabloColour(const std::vector<std::int64_t>& values) {
  if (values.size() < 4 || values[0] > 1) return;
  const bool background = values[0] == 0;
  SelectColour(background ? pen_.background : pen_.foreground, background,
               Rgb(values[1], values[2], values[3]));
}

Ink AnsiArtReader::Impl::CurrentInk(std::uint8_t glyph) const {
  const auto pc = [](const PenColour& colour, bool bright) {
    if (colour.matched >= 0) return colour.matched;
    return PcFromAnsi(colour.ansi) + (colour.bright || bright ? 8 : 0);
  };
  int foreground = pc(pen_.foreground, pen_.bold);
  int background = pc(pen_.background, false);
  // With iCE colours the blink attribute is the background's intensity.
  if (ice_ && pen_.blink) background |= 8;
  if (pen_.reverse) std::swap(foreground, background);
  Ink ink;
  ink.matched = pen_.foreground.matched >= 0 || pen_.background.matched >= 0;
  ink.darkened = !ice_ && background >= 8;
  const bool bit7 = ice_ ? background >= 8 : pen_.blink;
  ink.cell.ch = glyph;
  ink.cell.attr =
      static_cast<std::uint8_t>(foreground | ((background & 7) << 4) | (bit7 ? kBlinkBit : 0));
  return ink;
}

void AnsiArtReader::Impl::GrowTo(std::size_t rows) {
  CheckArtSize(width_, rows);
  const std::size_t cells = rows * width_;
  // A quarter more each time: the copy of a growth needs the old cells and
  // the new at once, and with this step that stays within 4.5 bytes a cell.
  if (cells > art_.cells.capacity()) {
    art_.cells.reserve(std::min(kMaxArtCells, std::max(cells, art_.cells.capacity() / 4 * 5)));
  }
  art_.cells.resize(cells, kBlankCell);
  art_.height = rows;
}

void AnsiArtReader::Impl::Store(std::int64_t row, std::int64_t col, const Ink& ink) {
  if (col > LastColumn()) {
    ++cutCells_;
    return;
  }
  const auto r = static_cast<std::size_t>(row);
  drawn_ = std::max(drawn_, r + 1);
  if (r < firstRow_ || r - firstRow_ >= keptRows_) return;
  const std::size_t kept = r - firstRow_;
  if (kept >= art_.height) GrowTo(kept + 1);
  const std::size_t at = kept * width_ + static_cast<std::size_t>(col);
  art_.cells[at] = ink.cell;
  SetFlag(matched_, at, ink.matched);
  SetFlag(darkened_, at, ink.darkened);
}

// Most art has no cell to flag, so the flags grow only once one is set.
void AnsiArtReader::Impl::SetFlag(std::vector<bool>& flags, std::size_t at, bool value) {
  if (at >= flags.size()) {
    if (!value) return;
    flags.resize(art_.cells.size());
  }
  flags[at] = value;
}

void AnsiArtReader::Impl::PutCharacter(char32_t codePoint) {
  const std::optional<std::uint8_t> glyph = console::Cp437FromUnicode(codePoint);
  if (!glyph) ++replacedCharacters_;
  PutGlyph(glyph.value_or(kReplacementGlyph));
}

void AnsiArtReader::Impl::PutGlyph(std::uint8_t glyph) {
  if (wrapPending_) {
    row_ = std::min(kMaxPosition, row_ + 1);
    col_ = 0;
    wrapPending_ = false;
  }
  Store(row_, col_, CurrentInk(glyph));
  if (col_ != LastColumn()) {
    col_ = std::min(kMaxPosition, col_ + 1);
  } else if (wrap_ == AnsiWrap::kTerminal) {
    wrapPending_ = true;
  } else {
    row_ = std::min(kMaxPosition, row_ + 1);
    col_ = 0;
  }
}

// Erased cells take the pen's colours, as ANSI.SYS clears. An erase in the
// plain blank draws nothing, so it makes the art no taller.
void AnsiArtReader::Impl::EraseCells(std::int64_t row, std::int64_t from, std::int64_t to) {
  const Ink blank = CurrentInk(' ');
  const bool drawsNothing = blank.cell == kBlankCell;
  if (row < 0 || (drawsNothing && static_cast<std::size_t>(row) >= drawn_)) return;
  for (std::int64_t col = std::max<std::int64_t>(0, from); col <= std::min(LastColumn(), to);
       ++col) {
    Store(row, col, blank);
  }
}

void AnsiArtReader::Impl::ClearArt() {
  art_.cells.clear();
  matched_.clear();
  darkened_.clear();
  art_.height = 0;
  drawn_ = 0;
  cutCells_ = 0;
}

void AnsiArtReader::Impl::EraseDisplay(std::int64_t mode) {
  const auto rows = static_cast<std::int64_t>(drawn_);
  if (mode == 0) {
    EraseCells(row_, col_, LastColumn());
    for (std::int64_t row = row_ + 1; row < rows; ++row)
      EraseCells(row, 0, LastColumn());
  } else if (mode == 1) {
    for (std::int64_t row = 0; row < std::min(row_, rows); ++row)
      EraseCells(row, 0, LastColumn());
    EraseCells(row_, 0, col_);
  } else if (mode == 2 || mode == 3) {
    // The screen is cleared and the cursor homed: what was drawn is gone, so
    // the art starts again, as the scene's renderer takes it.
    ClearArt();
    row_ = 0;
    col_ = 0;
    wrapPending_ = false;
  }
}

void AnsiArtReader::Impl::EraseLine(std::int64_t mode) {
  if (mode == 0) EraseCells(row_, col_, LastColumn());
  if (mode == 1) EraseCells(row_, 0, col_);
  if (mode == 2) EraseCells(row_, 0, LastColumn());
}

ReadArt AnsiArtReader::Impl::Finish() {
  if (!Decided()) Decide(true);
  held_.clear();
  skipping_ = false;
  if (!heldCharacter_.empty()) {
    heldCharacter_.clear();
    ++replacedCharacters_;
    PutGlyph(kReplacementGlyph);
  }
  ReadArt read;
  const std::size_t darkened =
      static_cast<std::size_t>(std::count(darkened_.begin(), darkened_.end(), true));
  const std::size_t matched =
      static_cast<std::size_t>(std::count(matched_.begin(), matched_.end(), true));
  if (cutCells_ > 0) {
    read.warnings.push_back(Counted(cutCells_, "cell", "cells") + " drawn past column " +
                            std::to_string(width_) + ", the art's last, cut");
  }
  if (matched > 0) {
    read.warnings.push_back(Counted(matched, "cell", "cells") +
                            " in 256-colour or 24-bit colours shown in the nearest PC colour");
  }
  if (replacedCharacters_ > 0) {
    read.warnings.push_back(Counted(replacedCharacters_, "character", "characters") +
                            " without a code page 437 form read as '" +
                            std::string(1, static_cast<char>(kReplacementGlyph)) + "'");
  }
  if (darkened > 0) read.warnings.push_back(DarkenedBackgroundsWarning(darkened));
  if (firstRow_ > 0 || keptRows_ != SIZE_MAX) {
    // The rows of the window that the art reaches are there, drawn on or not.
    const std::size_t reached = drawn_ > firstRow_ ? std::min(keptRows_, drawn_ - firstRow_) : 0;
    if (art_.height < reached) GrowTo(reached);
    art_.firstRow = firstRow_;
    art_.wholeHeight = drawn_;
  }
  read.art = std::move(art_);
  return read;
}

AnsiArtReader::AnsiArtReader(const std::optional<FoundSauce>& sauce, const AnsiOptions& options)
    : impl_(std::make_unique<Impl>(sauce, options)) {}

AnsiArtReader::~AnsiArtReader() = default;

void AnsiArtReader::Feed(std::string_view bytes) {
  impl_->Feed(bytes);
}

bool AnsiArtReader::ended() const {
  return impl_->ended();
}

ReadArt AnsiArtReader::Finish() {
  return impl_->Finish();
}

AnsiWrap AnsiArtReader::wrap() const {
  return impl_->wrap();
}

AnsiEncoding AnsiArtReader::encoding() const {
  return impl_->encoding();
}

ReadArt ReadAnsiArt(std::string_view file, const AnsiOptions& options) {
  const std::optional<FoundSauce> sauce = FindSauce(file);
  AnsiArtReader reader(sauce, options);
  reader.Feed(sauce ? file.substr(0, sauce->artLength) : file);
  return reader.Finish();
}

}  // namespace glyphsmith::art
