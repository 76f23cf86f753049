#include "art/xbin_format.h"

#include <algorithm>

#include "art/format_error.h"

namespace glyphsmith::art {

namespace {

constexpr std::string_view kMagic = "XBIN\x1a";
constexpr std::uint8_t kSecondSetBit = 0x08;
constexpr auto kCols = static_cast<std::size_t>(kPictureCols);
constexpr auto kRows = static_cast<std::size_t>(kPictureRows);

std::uint8_t ByteAt(std::string_view bytes, std::size_t at) {
  return static_cast<std::uint8_t>(bytes[at]);
}

std::uint16_t WordAt(std::string_view bytes, std::size_t at) {
  return static_cast<std::uint16_t>(ByteAt(bytes, at) | (ByteAt(bytes, at + 1) << 8));
}

void AppendWord(std::string& out, std::uint16_t value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>(value >> 8);
}

// Walks the cells of the art in order, handing the ones the picture shows to
// PlacePair. The bytes are the file up to its SAUCE record.
class CellReader {
 public:
  CellReader(XBinArt& xbin, std::string_view bytes, std::size_t at)
      : xbin_(xbin), bytes_(bytes), at_(at) {}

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

 private:
  void Place(std::size_t row, std::size_t col, std::uint8_t ch, std::uint8_t attr);
  // Whether `length` more bytes follow the counter of the run at `runAt`.
  void NeedRun(std::size_t length, std::size_t runAt) const;

  XBinArt& xbin_;
  std::string_view bytes_;
  std::size_t at_;
};

void CellReader::Place(std::size_t row, std::size_t col, std::uint8_t ch, std::uint8_t attr) {
  if (xbin_.header.Has(kXBin512Characters) && (attr & kSecondSetBit) != 0) {
    attr = static_cast<std::uint8_t>(attr & ~kSecondSetBit);
    ++xbin_.secondSetCells;
  }
  PlacePair(xbin_.art, row, col, ch, attr);
}

void CellReader::ReadPairs() {
  const std::size_t width = xbin_.art.width;
  const std::size_t height = xbin_.art.height;
  const std::size_t rowBytes = 2 * width;
  const std::size_t left = bytes_.size() - at_;
  if (rowBytes > 0 && left / rowBytes < height) {
    throw FormatError("the cells end early, at offset " + std::to_string(bytes_.size()) + ": " +
                      std::to_string(left / rowBytes) + " of " + std::to_string(height) +
                      " rows are whole");
  }
  const std::size_t rows = std::min(height, kRows);
  const std::size_t cols = std::min(width, kCols);
  for (std::size_t row = 0; row < rows; ++row) {
    for (std::size_t col = 0; col < cols; ++col) {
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
  const std::size_t width = xbin_.art.width;
  const std::size_t height = xbin_.art.height;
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
    const auto kind = static_cast<XBinRun>(counter >> 6);
    const std::size_t length = (counter & 0x3Fu) + 1;
    if (length > width - col) {
      throw FormatError("the run at offset " + std::to_string(runAt) + " of " +
                        std::to_string(length) + " cells from column " + std::to_string(col + 1) +
                        " crosses the end of row " + std::to_string(row + 1) + " (" +
                        std::to_string(width) + " columns)");
    }
    // Only the cells the picture shows are visited, so a run costs its bytes.
    const std::size_t shown = row < kRows && col < kCols ? std::min(length, kCols - col) : 0;
    switch (kind) {
      case XBinRun::kPairs:
        NeedRun(2 * length, runAt);
        for (std::size_t i = 0; i < shown; ++i) {
          Place(row, col + i, ByteAt(bytes_, at_ + 2 * i), ByteAt(bytes_, at_ + 2 * i + 1));
        }
        at_ += 2 * length;
        break;
      case XBinRun::kOneCharacter:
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

std::string WriteXBin(const PictureCells& cells, const SauceCredits& credits) {
  std::string out(kMagic);
  AppendWord(out, static_cast<std::uint16_t>(kPictureCols));
  AppendWord(out, static_cast<std::uint16_t>(kPictureRows));
  out += static_cast<char>(kXBinDefaultFontHeight);
  out += '\0';  // no palette, no font, not compressed, blink
  for (const console::Cell& cell : cells) {
    out += static_cast<char>(cell.ch);
    out += static_cast<char>(cell.attr);
  }
  SauceRecord sauce = CreditedSauce(credits);
  sauce.dataType = kSauceXBin;
  sauce.fileType = 0;
  sauce.tInfo1 = static_cast<std::uint16_t>(kPictureCols);
  sauce.tInfo2 = static_cast<std::uint16_t>(kPictureRows);
  AppendSauce(out, sauce);
  return out;
}

XBinArt ReadXBin(std::string_view file) {
  const std::optional<XBinHeader> header = ReadXBinHeader(file);
  if (!header) {
    if (kMagic.starts_with(file.substr(0, kMagic.size())) && file.size() < kXBinHeaderLength) {
      throw FormatError("the file ends inside its XBin header, at offset " +
                        std::to_string(file.size()));
    }
    throw FormatError("not an XBin file: it does not start with \"XBIN\" and byte 26");
  }
  XBinArt xbin;
  xbin.header = *header;
  xbin.art.width = header->width;
  xbin.art.height = header->height;
  xbin.art.iceColours = header->Has(kXBinNonBlink);

  std::string_view bytes = file;
  const std::optional<FoundSauce> sauce = FindSauce(file);
  if (sauce && sauce->artLength >= kXBinHeaderLength) bytes = file.substr(0, sauce->artLength);

  CellReader reader(xbin, bytes, kXBinHeaderLength);
  if (header->Has(kXBinPalette)) reader.Skip(kXBinPaletteLength, "palette");
  reader.Skip(header->FontLength(), "font");
  if (header->Has(kXBinCompressed)) {
    reader.ReadRuns();
  } else {
    reader.ReadPairs();
  }
  return xbin;
}

std::vector<std::string> XBinWarnings(const XBinArt& xbin) {
  std::vector<std::string> warnings;
  const XBinHeader& header = xbin.header;
  if (header.Has(kXBinPalette)) {
    warnings.push_back("the file's own palette is ignored: a picture has the PC's 16 colours");
  }
  if (header.Has(kXBinFont)) {
    warnings.push_back("the file's own font (" +
                       std::string(header.Has(kXBin512Characters) ? "512" : "256") +
                       " characters of 8 x " + std::to_string(header.fontHeight) +
                       ") is ignored: a picture is drawn in code page 437");
  }
  if (header.Has(kXBin512Characters)) {
    warnings.push_back(
        "512-character mode: attribute bit 3 chooses between two sets of 256 characters, which a "
        "picture cannot hold; it is dropped, so foregrounds are 0-7 and " +
        std::to_string(xbin.secondSetCells) + (xbin.secondSetCells == 1 ? " cell" : " cells") +
        " of the second set show the first set's glyph");
  }
  std::vector<std::string> fitted = BinaryArtWarnings(xbin.art);
  warnings.insert(warnings.end(), fitted.begin(), fitted.end());
  return warnings;
}

}  // namespace glyphsmith::art
