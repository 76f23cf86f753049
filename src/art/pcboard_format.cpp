#include "art/pcboard_format.h"

#include "art/cell_grid.h"
#include "art/format_error.h"
#include "art/sauce_record.h"
#include "art/vga_looks.h"

namespace glyphsmith::art {

namespace {

constexpr std::uint8_t kSaucePcBoardFile = 4;
constexpr std::string_view kClear = "@CLS@";
constexpr std::size_t kTabStop = 8;
constexpr std::string_view kHexDigits = "0123456789ABCDEF";

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The attribute of "@X" and two hex digits at `at`, if they stand there.
std::optional<std::uint8_t> ColourCode(std::string_view bytes, std::size_t at) {
  if (bytes.size() - at < 4 || bytes[at] != '@' || (bytes[at + 1] != 'X' && bytes[at + 1] != 'x'))
    return std::nullopt;
  const int high = HexValue(bytes[at + 2]);
  const int low = HexValue(bytes[at + 3]);
  if (high < 0 || low < 0) return std::nullopt;
  return static_cast<std::uint8_t>(high << 4 | low);
}

bool IsPcBoardControl(std::uint8_t glyph) {
  return glyph == '\t' || glyph == '\n' || glyph == '\r' || glyph == 26;
}

void AppendColour(std::string& out, std::uint8_t attr);

// Whether an "@" at (row, col) would be read as the start of a code, with
// the bytes that follow it as they are written: a full row runs on into the
// next with no line end, and a change of colour is a code, which starts with
// an "@" of its own (so "@CLS" and a new colour read as "@CLS@").
bool StartsCode(const Art& art, std::size_t row, std::size_t col) {
  std::string ahead;
  std::uint8_t shown = art.At(row, col).attr;
  for (std::size_t at = row * art.width + col;
       at < art.cells.size() && ahead.size() < kClear.size(); ++at) {
    const console::Cell cell = art.cells[at];
    if (cell.attr != shown) {
      AppendColour(ahead, cell.attr);
      shown = cell.attr;
    }
    ahead += static_cast<char>(cell.ch);
  }
  return ColourCode(ahead, 0).has_value() || ahead.starts_with(kClear);
}

void AppendColour(std::string& out, std::uint8_t attr) {
  out += "@X";
  out += kHexDigits[attr >> 4];
  out += kHexDigits[attr & 15];
}

}  // namespace

WrittenArt WritePcBoard(const Art& art) {
  if (art.width > UINT16_MAX) {
    throw FormatError("a SAUCE record holds at most 65535 columns, not " +
                      std::to_string(art.width));
  }
  WrittenArt file;
  std::string& out = file.bytes;
  out.reserve(art.cells.size() + 1 + kSauceLength);
  out += kClear;
  BlankedCells blanked;
  std::size_t bright = 0;
  std::uint8_t shown = kBlankCell.attr;
  bool afterFullRow = false;
  for (std::size_t row = 0; row < art.height; ++row) {
    std::size_t length = DrawnLength(art, row);
    // A row after a full one, and the last, start with a glyph: a line end
    // there would add a line, and the art would lose its height.
    if ((afterFullRow || row + 1 == art.height) && length == 0) length = 1;
    for (std::size_t col = 0; col < length; ++col) {
      const console::Cell cell = art.At(row, col);
      if (cell.attr != shown) {
        AppendColour(out, cell.attr);
        shown = cell.attr;
      }
      if (art.iceColours && (cell.attr & 0x80) != 0) ++bright;
      std::uint8_t glyph = cell.ch;
      if (IsPcBoardControl(glyph) || (glyph == '@' && StartsCode(art, row, col))) {
        blanked.Add(row, col);
        glyph = ' ';
      }
      out += static_cast<char>(glyph);
    }
    afterFullRow = length == art.width;
    if (afterFullRow && row + 1 < art.height) continue;
    out += "\r\n";
  }
  blanked.Warn(file.warnings, "glyphs PCBoard takes as controls or codes are written as blanks");
  WarnBrightShownDark(bright, "PCBoard", file.warnings);
  AppendSauce(out, CharacterSauce(art.credits, kSaucePcBoardFile, art.width, art.height),
              art.credits.comments);
  return file;
}

PcBoardReader::PcBoardReader(const std::optional<FoundSauce>& sauce,
                             std::optional<std::size_t> width)
    : sauce_(sauce), cols_(CharacterColumns(sauce, width)), grid_(cols_) {}

void PcBoardReader::Feed(std::string_view bytes) {
  if (ended_) return;
  // Most pieces end away from an "@" and are read where they stand; only
  // one that ends near one is joined to the next.
  if (held_.empty()) {
    held_.assign(bytes.substr(Read(bytes, false)));
  } else {
    held_ += bytes;
    held_.erase(0, Read(held_, false));
  }
}

std::size_t PcBoardReader::Read(std::string_view bytes, bool last) {
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    const auto c = static_cast<std::uint8_t>(bytes[at]);
    if (c == kEndOfFile) {
      ended_ = true;
      return bytes.size();
    }
    switch (c) {
      case '\r':
        col_ = 0;
        continue;
      case '\n':
        ++row_;
        col_ = 0;
        continue;
      case '\t':
        col_ = std::min(cols_, (col_ / kTabStop + 1) * kTabStop);
        continue;
      default:
        break;
    }
    if (c == '@') {
      if (!last && bytes.size() - at < kClear.size()) return at;
      if (const std::optional<std::uint8_t> colour = ColourCode(bytes, at)) {
        attr_ = *colour;
        at += 3;
        continue;
      }
      if (bytes.substr(at).starts_with(kClear)) {
        grid_.Clear();
        row_ = 0;
        col_ = 0;
        at += kClear.size() - 1;
        continue;
      }
    }
    if (col_ >= cols_) {
      col_ = 0;
      ++row_;
    }
    grid_.Put(row_, col_++, {c, attr_});
    // DOS moves the cursor on as soon as the last column is drawn.
    if (col_ == cols_) {
      col_ = 0;
      ++row_;
    }
  }
  return bytes.size();
}

ReadArt PcBoardReader::Finish() {
  if (!ended_) Read(held_, true);
  held_.clear();
  ReadArt read;
  read.art = grid_.TakeArt();
  if (sauce_) {
    read.art.hasSauce = true;
    read.art.credits = CreditsFromSauce(*sauce_);
  }
  return read;
}

ReadArt ReadPcBoard(std::string_view file, std::optional<std::size_t> width) {
  const std::optional<FoundSauce> sauce = FindSauce(file);
  PcBoardReader reader(sauce, width);
  reader.Feed(sauce ? file.substr(0, sauce->artLength) : file);
  return reader.Finish();
}

}  // namespace glyphsmith::art
