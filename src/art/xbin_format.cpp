/*
 * Reads and writes art behind a binary header of size, font height and flags. WriteXBin puts out
 * header, palette, font, plain cell pairs and a SAUCE record, in that order. ReadXBin takes the
 * header, cuts off the record, then moves one CellReader past the palette and font the flags
 * announce, so that it stands at the first cell when ReadRuns or ReadPairs begins. Both fill the
 * art through Place, and cells that end early throw FormatError.
 */
#include "art/xbin_format.h"

#include <algorithm>

#include "art/format_error.h"
#include "art/sauce_record.h"

namespace glyphsmith::art {

namespace {

constexpr std::string_view kMagic = "XBIN\x1a";
// In 512-character mode this bit picks the glyph set instead of making the foreground bright.
constexpr std::uint8_t kSecondSetBit = 0x08;

std::uint8_t ByteAt(std::string_view bytes, std::size_t at) {
  return static_cast<std::uint8_t>(bytes[at]);
}

// Low byte first: bytes 80 and 0 are 80, bytes 0 and 1 are 256. Both must lie inside `bytes`.
std::uint16_t WordAt(std::string_view bytes, std::size_t at) {
  return static_cast<std::uint16_t>(ByteAt(bytes, at) | (ByteAt(bytes, at + 1) << 8));
}

void AppendWord(std::string& out, std::uint16_t value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>(value >> 8);
}

// Walks the cells of the art in order. The bytes are the file up to its SAUCE
// record.
class CellReader {
 public:
  // Keeps a reference to the art and a view of the bytes, which must both outlive it. `at` must
  // not pass the end of `bytes`, or the subtractions that find what is left would wrap round.
  CellReader(Art& art, bool secondSet, std::string_view bytes, std::size_t at)
      : art_(art), secondSet_(secondSet), bytes_(bytes), at_(at) {}

  // Moves past `length` bytes of what the file calls `what`.
  void Skip(std::size_t length, std::string_view what) {
    if (bytes_.size() - at_ < length) {
      throw FormatError("the file ends inside its " + std::string(what) + ", at offset " +
                        std::to_string(bytes_.size()));
    }
    at_ += length;
  }

  void ReadPairs();
  void ReadRuns();
  std::size_t at() const { return at_; }
  std::size_t secondSetCells() const { return secondSetCells_; }

 private:
  void Place(std::size_t row, std::size_t col, std::uint8_t ch, std::uint8_t attr);
  // Whether `length` more bytes follow the counter of the run at `runAt`.
  void NeedRun(std::size_t length, std::size_t runAt) const;

  Art& art_;
  bool secondSet_;
  std::string_view bytes_;
  std::size_t at_;
  std::size_t secondSetCells_ = 0;
};

// Cells of both readers pass here. With two sets, 0x1F becomes 0x17 and is counted; with one set
// it is stored as it is. `row` and `col` must lie in the art.
void CellReader::Place(std::size_t row, std::size_t col, std::uint8_t ch, std::uint8_t attr) {
  if (secondSet_ && (attr & kSecondSetBit) != 0) {
    attr = static_cast<std::uint8_t>(attr & ~kSecondSetBit);
    ++secondSetCells_;
  }
  art_.At(row, col) = {ch, attr};
}

void CellReader::ReadPairs() {
  const std::size_t width = art_.width;
  const std::size_t height = art_.height;
  const std::size_t rowBytes = 2 * width;
  const std::size_t left = bytes_.size() - at_;
  // The whole size is checked before the first cell, so the loop needs no checks. 80 columns take
  // 160 bytes a row, and 3900 bytes left hold 24 whole rows. Width 0 skips the division.
  if (rowBytes > 0 && left / rowBytes < height) {
    throw FormatError("the cells end early, at offset " + std::to_string(bytes_.size()) + ": " +
                      std::to_string(left / rowBytes) + " of " + std::to_string(height) +
                      " rows are whole");
  }
  for (std::size_t row = 0; row < height; ++row) {
    for (std::size_t col = 0; col < width; ++col) {
      const std::size_t at = at_ + row * rowBytes + 2 * col;
      Place(row, col, ByteAt(bytes_, at), ByteAt(bytes_, at + 1));
    }
  }
}

void CellReader::NeedRun(std::size_t length, std::size_t runAt) const {
  if (bytes_.size() - at_ < length) {
    throw FormatError("the file ends at offset " + std::to_string(bytes_.size()) +
                      ", inside the run that starts at offset " + std::to_string(runAt));
  }
}

void CellReader::ReadRuns() {
  const std::size_t width = art_.width;
  const std::size_t height = art_.height;
  // Each run holds at least one cell, which no row of width 0 could take.
  if (width == 0) return;
  std::size_t row = 0;
  std::size_t col = 0;
  while (row < height) {
    const std::size_t runAt = at_;
    // A counter needs bytes after it, so a last byte 26 is the end-of-file
    // mark before a SAUCE record, not a run.
    const bool atEnd =
        at_ >= bytes_.size() || (at_ + 1 == bytes_.size() && bytes_[at_] == kEndOfFile);
    if (atEnd) {
      throw FormatError("the cells end early, at offset " + std::to_string(at_) + ": row " +
                        std::to_string(row + 1) + " of " + std::to_string(height) +
                        " is not complete");
    }
    const std::uint8_t counter = ByteAt(bytes_, at_++);
    // The top two bits are the kind, the low six the length less one, so 1 to 64 cells: 0x85 is
    // kind 2 with 6 cells.
    const auto kind = static_cast<XBinRun>(counter >> 6);
    const std::size_t length = (counter & 0x3Fu) + 1;
    // col is below width here, since a filled row sets it back to 0, so the subtraction cannot
    // wrap. The test also keeps Place inside the row.
    if (length > width - col) {
      throw FormatError("the run at offset " + std::to_string(runAt) + " of " +
                        std::to_string(length) + " cells from column " + std::to_string(col + 1) +
                        " crosses the end of row " + std::to_string(row + 1) + " (" +
                        std::to_string(width) + " columns)");
    }
    const std::size_t shown = length;
    switch (kind) {
      case XBinRun::kPairs:
        NeedRun(2 * length, runAt);
        for (std::size_t i = 0; i < shown; ++i) {
          Place(row, col + i, ByteAt(bytes_, at_ + 2 * i), ByteAt(bytes_, at_ + 2 * i + 1));
        }
        at_ += 2 * length;
        break;
      case XBinRun::kOneCharacter:
        // One character, then an attribute for each cell: 6 cells take 7 bytes after the counter.
        NeedRun(1 + length, runAt);
        for (std::size_t i = 0; i < shown; ++i) {
          Place(row, col + i, ByteAt(bytes_, at_), ByteAt(bytes_, at_ + 1 + i));
        }
        at_ += 1 + length;
        break;
      case XBinRun::kOneAttribute:
        NeedRun(1 + length, runAt);
        for (std::size_t i = 0; i < shown; ++i) {
          Place(row, col + i, ByteAt(bytes_, at_ + 1 + i), ByteAt(bytes_, at_));
        }
        at_ += 1 + length;
        break;
      case XBinRun::kOnePair:
        NeedRun(2, runAt);
        for (std::size_t i = 0; i < shown; ++i) {
          Place(row, col + i, ByteAt(bytes_, at_), ByteAt(bytes_, at_ + 1));
        }
        at_ += 2;
        break;
    }
    col += length;
    if (col == width) {
      col = 0;
      ++row;
    }
  }
}

}  // namespace

std::size_t XBinHeader::FontLength() const {
  if (!Has(kXBinFont)) return 0;
  // A glyph takes one byte a line: at height 16, 256 glyphs are 4096 bytes and 512 are 8192.
  return std::size_t{fontHeight} * (Has(kXBin512Characters) ? 512 : 256);
}

std::optional<XBinHeader> ReadXBinHeader(std::string_view file) {
  if (file.size() < kXBinHeaderLength || !file.starts_with(kMagic)) return std::nullopt;
  XBinHeader header;
  header.width = WordAt(file, 5);
  header.height = WordAt(file, 7);
  header.fontHeight = ByteAt(file, 9);
  header.flags = ByteAt(file, 10);
  return header;
}

WrittenArt WriteXBin(const Art& art) {
  // Checked first, because the header and the record both narrow the sizes to 16 bits.
  if (art.width > UINT16_MAX || art.height > UINT16_MAX) {
    throw FormatError("XBin holds at most 65535 columns and rows, not " +
                      std::to_string(art.width) + " x " + std::to_string(art.height));
  }
  WrittenArt file;
  std::string& out = file.bytes;
  out = kMagic;
  AppendWord(out, static_cast<std::uint16_t>(art.width));
  AppendWord(out, static_cast<std::uint16_t>(art.height));
  const bool font = !art.font.empty();
  out += static_cast<char>(font ? art.fontHeight : kXBinDefaultFontHeight);
  // The flags must match what follows, since a reader finds the font and the cells by them.
  // kXBinCompressed stays unset, as the cells are written as plain pairs.
  out += static_cast<char>((art.palette ? kXBinPalette : 0) | (font ? kXBinFont : 0) |
                           (art.iceColours ? kXBinNonBlink : 0));
  if (art.palette) {
    // The palette's levels are the VGA's six bits.
    for (const std::uint32_t colour : *art.palette) {
      // 0xAA is written as 42, which ReadXBin widens back to 0xAA; a level that does not come from
      // six bits shifts a little, 0x80 coming back as 0x82.
      for (const int shift : {16, 8, 0})
        out += static_cast<char>(((colour >> shift) & 0xFF) >> 2);
    }
  }
  out += art.font;
  out.reserve(out.size() + 2 * art.cells.size() + 1 + kSauceLength);
  for (const console::Cell& cell : art.cells) {
    out += static_cast<char>(cell.ch);
    out += static_cast<char>(cell.attr);
  }
  SauceRecord sauce = CreditedSauce(art.credits, "");
  sauce.dataType = kSauceXBin;
  sauce.fileType = 0;
  // XBin's own header names the font and the flags; the record's are unused.
  sauce.flags = 0;
  sauce.fontName.clear();
  sauce.tInfo1 = static_cast<std::uint16_t>(art.width);
  sauce.tInfo2 = static_cast<std::uint16_t>(art.height);
  AppendSauce(out, sauce, art.credits.comments);
  return file;
}

ReadArt ReadXBin(std::string_view file) {
  const std::optional<XBinHeader> header = ReadXBinHeader(file);
  if (!header) {
    // A start such as "XBI", or the whole magic with too few bytes after it, is a cut XBin file;
    // so is an empty one, at offset 0.
    if (kMagic.starts_with(file.substr(0, kMagic.size())) && file.size() < kXBinHeaderLength) {
      throw FormatError("the file ends inside its XBin header, at offset " +
                        std::to_string(file.size()));
    }
    throw FormatError("not an XBin file: it does not start with \"XBIN\" and byte 26");
  }
  ReadArt read;
  read.art = BlankArt(header->width, header->height);
  Art& art = read.art;
  art.iceColours = header->Has(kXBinNonBlink);

  std::string_view bytes = file;
  const std::optional<FoundSauce> sauce = FindSauce(file);
  // A record that leaves less than a header before it is not used, so `bytes` is never shorter
  // than the header and CellReader starts within it.
  if (sauce && sauce->artLength >= kXBinHeaderLength) {
    bytes = file.substr(0, sauce->artLength);
    art.hasSauce = true;
    art.credits = CreditsFromSauce(*sauce);
    art.credits.fontName.clear();
  }

  const bool secondSet = header->Has(kXBin512Characters);
  CellReader reader(art, secondSet, bytes, kXBinHeaderLength);
  if (header->Has(kXBinPalette)) {
    const std::size_t at = reader.at();
    reader.Skip(kXBinPaletteLength, "palette");
    std::array<std::uint32_t, 16> palette{};
    for (std::size_t i = 0; i < palette.size(); ++i) {
      std::uint32_t colour = 0;
      for (std::size_t part = 0; part < 3; ++part) {
        // Bits above the six are dropped, and the top two of the six fill the low end: 63 becomes
        // 255.
        const unsigned level = ByteAt(bytes, at + 3 * i + part) & 0x3Fu;
        colour = colour << 8 | (level << 2 | level >> 4);
      }
      palette[i] = colour;
    }
    art.palette = palette;
  }
  if (header->Has(kXBinFont)) {
    const std::size_t at = reader.at();
    // Both sets of a 512-glyph font are skipped, or the second would be read as cells.
    reader.Skip(header->FontLength(), "font");
    // Of a 512-glyph font the first set is kept, as the cells are.
    art.font = std::string(bytes.substr(at, std::size_t{header->fontHeight} * 256));
    art.fontHeight = header->fontHeight;
  }
  if (header->Has(kXBinCompressed)) {
    reader.ReadRuns();
  } else {
    reader.ReadPairs();
  }
  if (secondSet) {
    read.warnings.push_back(
        "512-character mode: attribute bit 3 chooses between two sets of 256 characters, of "
        "which art here holds the first; the bit is dropped, so foregrounds are 0-7 and " +
        Counted(reader.secondSetCells(), "cell", "cells") +
        " of the second set show the first set's glyph");
  }
  return read;
}

}  // namespace glyphsmith::art
