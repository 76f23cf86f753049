/*
 * Stores art as bare character and attribute pairs with a SAUCE record behind them, and reads it
 * back. The pairs say nothing of their width, so the writer puts half of it in the record's file
 * type. The reader has to settle the width from its argument, the record or the default of 80
 * before it can count rows.
 */
#include "art/bin_format.h"

#include "art/format_error.h"
#include "art/sauce_record.h"

namespace glyphsmith::art {

WrittenArt WriteBin(const Art& art) {
  if (art.width > kMaxBinWidth) {
    throw FormatError(".bin holds at most " + std::to_string(kMaxBinWidth) + " columns, not " +
                      std::to_string(art.width) + "; XBin holds up to 65535");
  }
  WrittenArt file;
  // The record counts columns in twos, so an odd width is rounded up: 81 becomes 82, while 80
  // stays.
  const std::size_t width = art.width + art.width % 2;
  if (width != art.width) {
    file.warnings.push_back(".bin is an even number of columns wide: column " +
                            std::to_string(width) + " is added, blank");
  }
  std::string& out = file.bytes;
  out.reserve(2 * width * art.height + 1 + kSauceLength);
  for (std::size_t row = 0; row < art.height; ++row) {
    for (std::size_t col = 0; col < width; ++col) {
      const console::Cell cell = col < art.width ? art.At(row, col) : kBlankCell;
      out += static_cast<char>(cell.ch);
      out += static_cast<char>(cell.attr);
    }
  }
  SauceRecord sauce = CreditedSauce(art.credits, kSauceVgaFont);
  sauce.dataType = kSauceBinaryText;
  // The width check at the top makes this fit: 510 / 2 is 255, the most the byte holds.
  sauce.fileType = static_cast<std::uint8_t>(width / 2);
  if (art.iceColours) sauce.flags |= kSauceIceColours;
  AppendSauce(out, sauce, art.credits.comments);
  return file;
}

ReadArt ReadBin(std::string_view file, std::optional<std::size_t> width) {
  ReadArt read;
  std::string_view data = file;
  std::size_t cols = 80;
  bool ice = false;
  const std::optional<FoundSauce> sauce = FindSauce(file);
  if (sauce) {
    data = file.substr(0, sauce->artLength);
    // One byte goes at most, so a 26 just before the end-of-file byte is still cell data.
    if (data.ends_with(kEndOfFile)) data.remove_suffix(1);
    const SauceRecord& record = sauce->record;
    // A record of another data type still gives its credits below, but its file type is not taken
    // as a width nor its flag as iCE colours.
    if (record.dataType == kSauceBinaryText) {
      if (record.fileType == 0 && !width) {
        read.warnings.push_back("the SAUCE record gives no width (FileType 0): read as 80 columns");
      } else if (record.fileType != 0) {
        cols = 2 * std::size_t{record.fileType};
      }
      ice = (record.flags & kSauceIceColours) != 0;
    }
  }
  // The caller's width wins over the record's and, unlike it, may be odd.
  if (width) cols = *width;
  if (cols == 0) throw FormatError("the art cannot be 0 columns wide");
  const std::size_t rowBytes = 2 * cols;
  const std::size_t rows = data.size() / rowBytes;
  read.art = BlankArt(cols, rows);
  Art& art = read.art;
  art.iceColours = ice;
  if (sauce) {
    art.hasSauce = true;
    art.credits = CreditsFromSauce(*sauce);
  }
  // Rows were rounded down, so these indexes stay inside the data: at 80 columns, 4010 bytes make
  // 25 rows of 160 and leave 10 over.
  for (std::size_t i = 0; i < art.cells.size(); ++i) {
    art.cells[i] = {static_cast<std::uint8_t>(data[2 * i]),
                    static_cast<std::uint8_t>(data[2 * i + 1])};
  }
  const std::size_t stray = data.size() % rowBytes;
  if (stray > 0) {
    read.warnings.push_back("the last " + std::to_string(stray) +
                            (stray == 1 ? " byte does" : " bytes do") + " not fill a row of " +
                            std::to_string(cols) + " columns and " + (stray == 1 ? "is" : "are") +
                            " not shown");
  }
  return read;
}

}  // namespace glyphsmith::art
