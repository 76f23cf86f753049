#include "art/bin_format.h"

#include <algorithm>
#include <optional>

namespace glyphsmith::art {

std::string WriteBin(const PictureCells& cells, const SauceCredits& credits) {
  std::string out;
  out.reserve(kBinPictureBytes + 1 + kSauceLength);
  for (const console::Cell& cell : cells) {
    out += static_cast<char>(cell.ch);
    out += static_cast<char>(cell.attr);
  }
  SauceRecord sauce = CreditedSauce(credits);
  sauce.dataType = kSauceBinaryText;
  sauce.fileType = static_cast<std::uint8_t>(kPictureCols / 2);
  sauce.fontName = kSauceVgaFont;
  AppendSauce(out, sauce);
  return out;
}

BinArt ReadBin(std::string_view file) {
  BinArt bin;
  BinaryArt& art = bin.art;
  std::string_view data = file;
  const std::optional<FoundSauce> sauce = FindSauce(file);
  if (sauce) {
    bin.hasSauce = true;
    data = file.substr(0, sauce->artLength);
    if (data.ends_with(kEndOfFile)) data.remove_suffix(1);
    const SauceRecord& record = sauce->record;
    if (record.dataType == kSauceBinaryText) {
      if (record.fileType == 0) {
        bin.widthMissing = true;
      } else {
        art.width = 2 * std::size_t{record.fileType};
      }
      art.iceColours = (record.flags & kSauceIceColours) != 0;
    }
  }
  const std::size_t rowBytes = 2 * art.width;
  art.height = data.size() / rowBytes;
  bin.strayBytes = data.size() % rowBytes;
  const std::size_t rows = std::min(art.height, static_cast<std::size_t>(kPictureRows));
  const std::size_t cols = std::min(art.width, static_cast<std::size_t>(kPictureCols));
  for (std::size_t row = 0; row < rows; ++row) {
    for (std::size_t col = 0; col < cols; ++col) {
      const std::size_t at = row * rowBytes + 2 * col;
      PlacePair(art, row, col, static_cast<std::uint8_t>(data[at]),
                static_cast<std::uint8_t>(data[at + 1]));
    }
  }
  return bin;
}

std::vector<std::string> BinArtWarnings(const BinArt& bin) {
  std::vector<std::string> warnings;
  if (bin.widthMissing) {
    warnings.push_back("the SAUCE record gives no width (FileType 0): read as 80 columns");
  }
  std::vector<std::string> fitted = BinaryArtWarnings(bin.art);
  warnings.insert(warnings.end(), fitted.begin(), fitted.end());
  if (bin.strayBytes > 0) {
    warnings.push_back("the last " + std::to_string(bin.strayBytes) +
                       (bin.strayBytes == 1 ? " byte does" : " bytes do") + " not fill a row and " +
                       (bin.strayBytes == 1 ? "is" : "are") + " not shown");
  }
  return warnings;
}

}  // namespace glyphsmith::art
