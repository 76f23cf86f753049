#pragma once

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "art/picture_cells.h"
#include "art/sauce_record.h"

namespace glyphsmith::art {

// What ReadAnsiArt made of a file.
struct AnsiArt {
  PictureCells cells = BlankPicture();
  bool hasSauce = false;
  bool iceColours = false;   // the SAUCE record's ANSiFlags bit 0
  int width = kPictureCols;  // the columns the lines wrap at
  // 1-based first and last row below row 24 that a glyph was written on, or 0.
  std::int64_t firstCutRow = 0;
  std::int64_t lastCutRow = 0;
  // Rows 1-24 (index 0-23) on which glyphs past column 80 were dropped.
  std::bitset<kPictureRows> cutColumns;
  // Cells shown on the dark form of the bright background they were given.
  std::size_t darkenedBackgrounds = 0;
};

// Reads ANSI art for an 80 x 24 screen as the file streams in: the bytes
// before its SAUCE record, fed in pieces of any size, read as they would be
// whole. Memory stays the same whatever the file holds. Pure, so it can be
// fed anything.
class AnsiArtReader {
 public:
  // The record gives the width and the iCE flag; none means 80 columns.
  explicit AnsiArtReader(const std::optional<SauceRecord>& sauce);
  AnsiArtReader(const AnsiArtReader&) = delete;
  AnsiArtReader& operator=(const AnsiArtReader&) = delete;
  ~AnsiArtReader();

  // The next bytes. The end-of-file byte 26 ends the art: nothing after it
  // counts.
  void Feed(std::string_view bytes);
  bool ended() const;
  // The art as read; a sequence the bytes ended inside is dropped.
  AnsiArt Finish();

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
  bool hasSauce_ = false;
};

// The art of a whole file's bytes, its SAUCE record included.
AnsiArt ReadAnsiArt(std::string_view file);

// What the art lost, in words ("rows 25-40 cut", ...), one line each.
std::vector<std::string> AnsiArtWarnings(const AnsiArt& art);

}  // namespace glyphsmith::art
