#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "art/binary_art.h"
#include "art/picture_cells.h"
#include "art/sauce_record.h"

namespace glyphsmith::art {

// A .bin file: the character and attribute bytes of the cells, row after row,
// with no header; the width comes from a SAUCE record (BinaryText, FileType
// = width / 2) and is 80 without one.
inline constexpr std::size_t kBinPictureBytes = 2 * static_cast<std::size_t>(kPictureCells);

// The picture's 3840 bytes, the end-of-file byte and a SAUCE record
// (BinaryText, FileType 40, font "IBM VGA", no flags: bit 7 is blink).
std::string WriteBin(const PictureCells& cells, const SauceCredits& credits);

struct BinArt {
  BinaryArt art;
  bool hasSauce = false;
  // A BinaryText record with FileType 0 names no width; 80 is taken.
  bool widthMissing = false;
  std::size_t strayBytes = 0;  // after the last whole row
};

// Reads a whole .bin file. With a SAUCE record the data ends where the record
// (and its comment block and end-of-file byte) begins, so a byte 26 inside
// the data is a cell like any other. Never fails: any bytes are some art.
BinArt ReadBin(std::string_view file);

std::vector<std::string> BinArtWarnings(const BinArt& bin);

}  // namespace glyphsmith::art
