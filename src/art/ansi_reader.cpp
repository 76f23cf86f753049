#include "art/ansi_reader.h"

#include <algorithm>
#include <optional>

#include "art/ansi_colours.h"
#include "art/darkened_backgrounds.h"
#include "art/sauce_record.h"

// The input grammar. ANSI art is code page 437 text laid out by the subset of
// ECMA-48 that DOS's ANSI.SYS understood, as the art archives take it:
//   CSI  ESC [  parameter bytes 0x30-0x3F, intermediate bytes 0x20-0x2F, one final byte 0x40-0x7E
// Every other byte is a glyph, but for the controls an ANSI viewer acts on:
// 7 (ignored), 8 (back one column), 9 (to the next multiple of 8), 10 (to the
// start of the next line), 12 (ignored), 13 (to the start of the line), 26
// (the end of the art) and 27. These are the glyphs the writer cannot store.
//
// The art is a canvas as wide as the SAUCE record says (80 without one) and
// as tall as the file makes it; the picture is its top-left 80 x 24 cells and
// everything written outside them is cut, and counted for the warning.
// Writing the last column leaves the wrap pending until the next glyph, as a
// terminal does, so a full line followed by CR LF is one line, not two; a
// viewer that wraps at once sees the same for the files the writer makes.
//
// Sequences are taken whole: an unknown final, private parameters (< = > ?)
// or intermediate bytes make a sequence that is read and ignored, and so does
// one longer than kMaxSequenceBody, which no art needs and which would
// otherwise have to be held while the file streams in. A byte that cannot
// continue a sequence breaks it off: what came before is dropped and the byte
// is read as itself. A sequence the file ends inside is dropped.
//
// The file is fed in pieces of any size, and any split reads as the whole: a
// sequence cut by the end of a piece is held until its end comes.
// Parameters are numbers separated by ; or :, missing ones 0, and saturate,
// so no value can overflow the cursor.

namespace glyphsmith::art {

namespace {

constexpr char kEsc = '\x1b';
constexpr std::int64_t kMaxParameter = 999999;
// Far below anything an int64 could overflow at, far beyond any art.
constexpr std::int64_t kMaxRow = std::int64_t{1} << 40;
constexpr std::uint8_t kBlinkBit = 128;
// Parameter and intermediate bytes of one sequence.
constexpr std::size_t kMaxSequenceBody = 64 * 1024;
constexpr std::size_t kIncomplete = std::string_view::npos;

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

// The SGR state. Colours are in ANSI order.
struct Pen {
  int foreground = 7;
  int background = 0;
  bool bold = false;
  bool brightForeground = false;  // 90-97
  bool brightBackground = false;  // 100-107
  bool blink = false;
  bool reverse = false;
};

// A cell as the pen would write it, and whether its background had to be
// shown dark.
struct Ink {
  console::Cell cell;
  bool darkened = false;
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

}  // namespace

class AnsiArtReader::Impl {
 public:
  Impl(int width, bool ice) : width_(width), ice_(ice) {
    art_.width = width;
    art_.iceColours = ice;
  }

  void Feed(std::string_view bytes);
  bool ended() const { return ended_; }
  AnsiArt Finish();

 private:
  void Read(std::string_view bytes);
  std::string_view FinishHeldSequence(std::string_view bytes);
  // 0-based, at most width_ - 1: the column a cursor move starts from.
  std::int64_t Column() const { return std::min(col_, std::int64_t{width_} - 1); }

  std::size_t ReadSequence(std::string_view bytes, std::size_t at);
  void Control(std::string_view body, char final);
  void SelectGraphics(const std::vector<std::int64_t>& values);
  void EraseDisplay(std::int64_t mode);
  void EraseLine(std::int64_t mode);
  void EraseCells(std::int64_t row, std::int64_t from, std::int64_t to);
  void PutGlyph(std::uint8_t glyph);
  Ink CurrentInk(std::uint8_t glyph) const;
  void Store(std::int64_t row, std::int64_t col, const Ink& ink);

  AnsiArt art_;
  std::bitset<static_cast<std::size_t>(kPictureCells)> darkened_;
  int width_;
  bool ice_;
  Pen pen_;
  std::int64_t row_ = 0;
  // 0-based; width_ while the wrap after the last column is pending.
  std::int64_t col_ = 0;
  std::int64_t savedRow_ = 0;
  std::int64_t savedCol_ = 0;
  // Kept between sequences, so that reading one allocates nothing.
  std::vector<std::int64_t> values_;
  // The start of a sequence that the last piece ended inside, and whether it
  // grew too long to keep (its end is then skipped to and it is ignored).
  std::string held_;
  bool skipping_ = false;
  bool ended_ = false;
};

void AnsiArtReader::Impl::Feed(std::string_view bytes) {
  if (ended_) return;
  const std::size_t endMark = bytes.find(kEndOfFile);
  if (endMark != std::string_view::npos) {
    bytes = bytes.substr(0, endMark);
    ended_ = true;
  }
  // A sequence broken off by an ESC leaves that ESC held in its place.
  while ((!held_.empty() || skipping_) && !bytes.empty())
    bytes = FinishHeldSequence(bytes);
  Read(bytes);
  if (ended_) {
    held_.clear();
    skipping_ = false;
  }
}

// Completes a sequence held from the last piece with what `bytes` brings;
// gives the bytes after it.
std::string_view AnsiArtReader::Impl::FinishHeldSequence(std::string_view bytes) {
  if (held_.empty() && !skipping_) return bytes;
  if (held_ == "\x1b") {
    if (bytes.empty()) return bytes;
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
        col_ = std::max<std::int64_t>(0, Column() - 1);
        ++at;
        break;
      case '\t':
        col_ = std::min<std::int64_t>(width_ - 1, (Column() / 8 + 1) * 8);
        ++at;
        break;
      case '\n':
        row_ = std::min(kMaxRow, row_ + 1);
        col_ = 0;
        ++at;
        break;
      case '\r':
        col_ = 0;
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
    case 'A':
      row_ = std::max<std::int64_t>(0, row_ - count);
      col_ = Column();
      break;
    case 'B':
      row_ = std::min(kMaxRow, row_ + count);
      col_ = Column();
      break;
    case 'C':
      col_ = std::min<std::int64_t>(width_ - 1, Column() + count);
      break;
    case 'D':
      col_ = std::max<std::int64_t>(0, Column() - count);
      break;
    case 'H':
    case 'f': {
      const std::int64_t col = values.size() > 1 ? values[1] : 0;
      row_ = std::max<std::int64_t>(1, first) - 1;
      col_ = std::min<std::int64_t>(width_, std::max<std::int64_t>(1, col)) - 1;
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
    case 's':
      savedRow_ = row_;
      savedCol_ = col_;
      break;
    case 'u':
      row_ = savedRow_;
      col_ = savedCol_;
      break;
    default:
      break;
  }
}

void AnsiArtReader::Impl::SelectGraphics(const std::vector<std::int64_t>& values) {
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
      pen_.foreground = static_cast<int>(v - 30);
      pen_.brightForeground = false;
    } else if (v == 39) {
      pen_.foreground = 7;
      pen_.brightForeground = false;
    } else if (v >= 40 && v <= 47) {
      pen_.background = static_cast<int>(v - 40);
      pen_.brightBackground = false;
    } else if (v == 49) {
      pen_.background = 0;
      pen_.brightBackground = false;
    } else if (v >= 90 && v <= 97) {
      pen_.foreground = static_cast<int>(v - 90);
      pen_.brightForeground = true;
    } else if (v >= 100 && v <= 107) {
      pen_.background = static_cast<int>(v - 100);
      pen_.brightBackground = true;
    } else if (v == 38 || v == 48) {
      // 38;5;n and 48;5;n name one of 256 colours, of which 0-15 are the
      // PC's; 38;2;r;g;b is a true colour, which is skipped.
      const std::int64_t form = i + 1 < values.size() ? values[i + 1] : 0;
      if (form == 5 && i + 2 < values.size()) {
        const std::int64_t n = values[i + 2];
        if (n < 16) {
          const int colour = static_cast<int>(n % 8);
          const bool bright = n >= 8;
          if (v == 38) {
            pen_.foreground = colour;
            pen_.brightForeground = bright;
          } else {
            pen_.background = colour;
            pen_.brightBackground = bright;
          }
        }
        i += 2;
      } else if (form == 2) {
        i = std::min(values.size(), i + 4);
      } else {
        i = values.size();
      }
    }
  }
}

Ink AnsiArtReader::Impl::CurrentInk(std::uint8_t glyph) const {
  int foreground = PcFromAnsi(pen_.foreground) + (pen_.bold || pen_.brightForeground ? 8 : 0);
  int background = PcFromAnsi(pen_.background);
  // With iCE colours the blink attribute is the background's intensity.
  bool brightBackground = pen_.brightBackground || (ice_ && pen_.blink);
  const bool blink = !ice_ && pen_.blink;
  if (pen_.reverse) {
    const int shownForeground = background + (brightBackground ? 8 : 0);
    brightBackground = foreground >= 8;
    background = foreground & 7;
    foreground = shownForeground;
  }
  Ink ink;
  ink.cell.ch = glyph;
  ink.cell.attr =
      static_cast<std::uint8_t>(foreground | (background << 4) | (blink ? kBlinkBit : 0));
  ink.darkened = brightBackground;
  return ink;
}

void AnsiArtReader::Impl::Store(std::int64_t row, std::int64_t col, const Ink& ink) {
  if (row >= kPictureRows) {
    if (art_.firstCutRow == 0 || row + 1 < art_.firstCutRow) art_.firstCutRow = row + 1;
    art_.lastCutRow = std::max(art_.lastCutRow, row + 1);
    return;
  }
  if (col >= kPictureCols) {
    art_.cutColumns.set(static_cast<std::size_t>(row));
    return;
  }
  const std::size_t at = static_cast<std::size_t>(row * kPictureCols + col);
  art_.cells[at] = ink.cell;
  darkened_[at] = ink.darkened;
}

void AnsiArtReader::Impl::PutGlyph(std::uint8_t glyph) {
  if (col_ >= width_) {
    row_ = std::min(kMaxRow, row_ + 1);
    col_ = 0;
  }
  Store(row_, col_, CurrentInk(glyph));
  ++col_;
}

// Erased cells take the pen's colours, as ANSI.SYS clears; only cells of the
// picture are touched, so erasing is never cut.
void AnsiArtReader::Impl::EraseCells(std::int64_t row, std::int64_t from, std::int64_t to) {
  if (row < 0 || row >= kPictureRows) return;
  const Ink blank = CurrentInk(' ');
  for (std::int64_t col = std::max<std::int64_t>(0, from);
       col <= std::min<std::int64_t>(kPictureCols - 1, to); ++col) {
    Store(row, col, blank);
  }
}

void AnsiArtReader::Impl::EraseDisplay(std::int64_t mode) {
  const std::int64_t lastCol = kPictureCols - 1;
  if (mode == 0) {
    EraseCells(row_, Column(), lastCol);
    for (std::int64_t row = row_ + 1; row < kPictureRows; ++row)
      EraseCells(row, 0, lastCol);
  } else if (mode == 1) {
    for (std::int64_t row = 0; row < std::min<std::int64_t>(row_, kPictureRows); ++row) {
      EraseCells(row, 0, lastCol);
    }
    EraseCells(row_, 0, Column());
  } else if (mode == 2 || mode == 3) {
    // ANSI.SYS homes the cursor, and what was drawn below is gone, so it is
    // no longer cut.
    for (std::int64_t row = 0; row < kPictureRows; ++row)
      EraseCells(row, 0, lastCol);
    row_ = 0;
    col_ = 0;
    art_.firstCutRow = 0;
    art_.lastCutRow = 0;
    art_.cutColumns.reset();
  }
}

void AnsiArtReader::Impl::EraseLine(std::int64_t mode) {
  const std::int64_t lastCol = kPictureCols - 1;
  if (mode == 0) EraseCells(row_, Column(), lastCol);
  if (mode == 1) EraseCells(row_, 0, Column());
  if (mode == 2) EraseCells(row_, 0, lastCol);
}

AnsiArt AnsiArtReader::Impl::Finish() {
  art_.darkenedBackgrounds = darkened_.count();
  return art_;
}

namespace {

// "1-3, 7" for the rows set.
std::string RowRanges(const std::bitset<kPictureRows>& rows) {
  std::string text;
  for (int row = 0; row < kPictureRows; ++row) {
    if (!rows[static_cast<std::size_t>(row)]) continue;
    int last = row;
    while (last + 1 < kPictureRows && rows[static_cast<std::size_t>(last + 1)])
      ++last;
    if (!text.empty()) text += ", ";
    text += std::to_string(row + 1);
    if (last > row) text += "-" + std::to_string(last + 1);
    row = last;
  }
  return text;
}

}  // namespace

AnsiArtReader::AnsiArtReader(const std::optional<SauceRecord>& sauce) {
  int width = kPictureCols;
  bool ice = false;
  // Width and flags mean this only for character data of the text kinds
  // (ASCII, ANSi, ANSiMation).
  if (sauce && sauce->dataType == kSauceCharacterData && sauce->fileType <= 2) {
    if (sauce->tInfo1 > 0) width = sauce->tInfo1;
    ice = (sauce->flags & kSauceIceColours) != 0;
  }
  impl_ = std::make_unique<Impl>(width, ice);
  hasSauce_ = sauce.has_value();
}

AnsiArtReader::~AnsiArtReader() = default;

void AnsiArtReader::Feed(std::string_view bytes) {
  impl_->Feed(bytes);
}

bool AnsiArtReader::ended() const {
  return impl_->ended();
}

AnsiArt AnsiArtReader::Finish() {
  AnsiArt art = impl_->Finish();
  art.hasSauce = hasSauce_;
  return art;
}

AnsiArt ReadAnsiArt(std::string_view file) {
  const std::optional<FoundSauce> sauce = FindSauce(file);
  AnsiArtReader reader(sauce ? std::optional<SauceRecord>(sauce->record) : std::nullopt);
  reader.Feed(sauce ? file.substr(0, sauce->artLength) : file);
  return reader.Finish();
}

std::vector<std::string> AnsiArtWarnings(const AnsiArt& art) {
  std::vector<std::string> warnings;
  if (art.lastCutRow > 0) {
    std::string rows =
        art.firstCutRow == art.lastCutRow
            ? "row " + std::to_string(art.firstCutRow)
            : "rows " + std::to_string(art.firstCutRow) + "-" + std::to_string(art.lastCutRow);
    warnings.push_back("the art is taller than 24 rows: " + rows + " cut");
  }
  if (art.cutColumns.any()) {
    warnings.push_back("the art is wider than 80 columns: columns past 80 cut on " +
                       std::string(art.cutColumns.count() == 1 ? "row " : "rows ") +
                       RowRanges(art.cutColumns));
  }
  if (art.darkenedBackgrounds > 0) {
    warnings.push_back(DarkenedBackgroundsWarning(art.darkenedBackgrounds));
  }
  return warnings;
}

}  // namespace glyphsmith::art
