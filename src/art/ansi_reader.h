#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "art/art.h"
#include "art/sauce_record.h"

namespace glyphsmith::art {

// When a glyph written in the last column moves the cursor on: at once, as
// DOS and the art scene's viewers do, or only when the next glyph comes, as a
// terminal does.
enum class AnsiWrap { kAuto, kDos, kTerminal };

// How bytes of 128 and above are read.
enum class AnsiEncoding { kAuto, kCp437, kUtf8 };

struct AnsiOptions {
  std::optional<std::size_t> width;  // the SAUCE width, or 80, when not given
  AnsiWrap wrap = AnsiWrap::kAuto;
  AnsiEncoding encoding = AnsiEncoding::kAuto;
  // Only these rows (0-based) are kept, so that a window of art of any
  // height is read in the memory of the window; the rest is measured, not
  // held, and counts in no bound.
  std::size_t firstRow = 0;
  std::size_t rows = SIZE_MAX;
};

// The glyph a UTF-8 character without a code page 437 form becomes.
inline constexpr std::uint8_t kReplacementGlyph = '?';

// Reads ANSI art as the file streams in: the bytes before its SAUCE record,
// fed in pieces of any size, read as they would be whole. The art is as wide
// as the options, the record or 80 say and as tall as what it draws; memory
// is its cells and, until the reading rules are decided, the first
// kDecidedWithin bytes. Pure, so it can be fed anything.
class AnsiArtReader {
 public:
  // With kAuto, what the file is made for is decided from its first
  // kDecidedWithin bytes (see ansi_reader.cpp).
  static constexpr std::size_t kDecidedWithin = 64 * 1024;

  AnsiArtReader(const std::optional<FoundSauce>& sauce, const AnsiOptions& options);
  AnsiArtReader(const AnsiArtReader&) = delete;
  AnsiArtReader& operator=(const AnsiArtReader&) = delete;
  ~AnsiArtReader();

  // The next bytes. The end-of-file byte 26 ends the art: nothing after it
  // counts. Throws FormatError when the art grows past kMaxArtCells.
  void Feed(std::string_view bytes);
  bool ended() const;
  // The art as read, with what it lost as warnings; a sequence the bytes
  // ended inside is dropped.
  ReadArt Finish();

  // The rules the art was read by, once decided (at Finish at the latest).
  AnsiWrap wrap() const;
  AnsiEncoding encoding() const;

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};

// The art of a whole file's bytes, its SAUCE record included.
ReadArt ReadAnsiArt(std::string_view file, const AnsiOptions& options = {});

}  // namespace glyphsmith::art
