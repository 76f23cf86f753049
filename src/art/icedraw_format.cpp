/*
 * Packs art with its font and palette into one iCE Draw file, and unpacks it. The writer takes the
 * cells as one sequence, so a run may cross from one row into the next. The reader finds the font
 * and palette by measuring back from the end, which is why any SAUCE record must be cut off first.
 * It then walks the cells twice, once to count them and once to draw them into art of that size.
 */
#include "art/icedraw_format.h"

#include "art/format_error.h"
#include "art/sauce_record.h"
#include "art/vga_looks.h"

namespace glyphsmith::art {

namespace {

constexpr std::string_view kFormat = "iCE Draw";
constexpr std::size_t kRunLength = 6;
// A run takes 6 bytes and a plain cell 2, so three cells cost the same either way and four are the
// first to save anything.
constexpr std::size_t kShortestRun = 4;

std::uint8_t ByteAt(std::string_view bytes, std::size_t at) {
  return static_cast<std::uint8_t>(bytes[at]);
}

std::uint16_t WordAt(std::string_view bytes, std::size_t at) {
  return static_cast<std::uint16_t>(ByteAt(bytes, at) | (ByteAt(bytes, at + 1) << 8));
}

void AppendWord(std::string& out, std::size_t value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>((value >> 8) & 0xFF);
}

// Glyph 1 starts a run whatever byte follows it (readers differ on whether
// that byte must be 0), so a cell of glyph 1 goes as a run of one or more.
bool StartsRun(console::Cell cell) {
  return cell.ch == 1;
}

// The second byte is not looked at, in keeping with the writer, which never leaves glyph 1 as a
// plain cell.
bool RunAt(std::string_view bytes, std::size_t at) {
  return bytes[at] == '\x01';
}

}  // namespace

WrittenArt WriteIceDraw(const Art& art, std::string_view pcFont) {
  if (art.width > UINT16_MAX) {
    throw FormatError("iCE Draw holds at most 65535 columns, not " + std::to_string(art.width));
  }
  WrittenArt file;
  WarnBlinkShownBright(art, kFormat, file.warnings);
  std::string& out = file.bytes;
  out.reserve(kIceDrawHeaderLength + 2 * art.cells.size() + kIceDrawTrailerLength + 1 +
              kSauceLength);
  out += kIceDrawMagic;
  AppendWord(out, 0);
  AppendWord(out, 0);
  // The window names its last column and row, so 80 columns are written as 79. Empty art gets 0,
  // as the unsigned subtraction would wrap.
  AppendWord(out, art.width == 0 ? 0 : art.width - 1);
  // Height is capped rather than refused: the reader here takes it from the cells, not from this
  // field.
  AppendWord(out, art.height == 0 ? 0 : std::min<std::size_t>(art.height - 1, UINT16_MAX));
  for (std::size_t at = 0; at < art.cells.size();) {
    const console::Cell cell = art.cells[at];
    std::size_t run = 1;
    // Longer stretches are split: 300 cells alike go as runs of 255 and 45.
    while (at + run < art.cells.size() && run < kIceDrawLongestRun && art.cells[at + run] == cell)
      ++run;
    if (run >= kShortestRun || StartsRun(cell)) {
      out += "\x01";
      out += '\0';
      AppendWord(out, run);
    } else {
      // Only the first cell of a short stretch is written now; the next pass looks again from the
      // cell after it.
      run = 1;
    }
    out += static_cast<char>(cell.ch);
    out += static_cast<char>(cell.attr);
    at += run;
  }
  out += FontToWrite(art, pcFont, kFormat, file.warnings);
  for (const std::uint32_t colour : PaletteToWrite(art))
    AppendVgaColour(out, colour);
  AppendSauce(out, UntypedSauce(art.credits), art.credits.comments);
  return file;
}

ReadArt ReadIceDraw(std::string_view file) {
  if (!file.starts_with(kIceDrawMagic)) {
    throw FormatError("not an iCE Draw file: it does not start with byte 4 and \"1.4\"");
  }
  std::string_view bytes = file;
  const std::optional<FoundSauce> sauce = FindSauce(file);
  // A record that leaves too little room for header and trailer is ignored, and the whole file is
  // read as art.
  const bool recorded = sauce && sauce->artLength >= kIceDrawHeaderLength + kIceDrawTrailerLength;
  if (recorded) {
    bytes = file.substr(0, sauce->artLength);
    // At exactly the smallest size, 4156 bytes, a final 26 is the last byte of the palette and has
    // to stay.
    if (bytes.ends_with(kEndOfFile) && bytes.size() > kIceDrawHeaderLength + kIceDrawTrailerLength)
      bytes.remove_suffix(1);
  }
  if (bytes.size() < kIceDrawHeaderLength + kIceDrawTrailerLength) {
    throw FormatError("the file ends at offset " + std::to_string(bytes.size()) +
                      ", before the header, font and palette that iCE Draw holds (" +
                      std::to_string(kIceDrawHeaderLength + kIceDrawTrailerLength) + " bytes)");
  }
  const std::size_t x1 = WordAt(bytes, 4);
  const std::size_t x2 = WordAt(bytes, 8);
  if (x2 < x1) {
    throw FormatError("the window's right edge, column " + std::to_string(x2) +
                      ", is left of its left edge, column " + std::to_string(x1));
  }
  // Both edges are included, so 0 to 79 is 80 columns, and the width is at least 1, which the
  // divisions below need.
  const std::size_t width = x2 - x1 + 1;
  const std::size_t cellsEnd = bytes.size() - kIceDrawTrailerLength;

  // The cells are counted first, so that a run cannot ask for memory the art
  // is not allowed.
  std::size_t count = 0;
  for (std::size_t at = kIceDrawHeaderLength; at + 1 < cellsEnd;) {
    // A glyph 1 with fewer than 6 bytes left before the font is read as a plain pair.
    if (RunAt(bytes, at) && at + kRunLength <= cellsEnd) {
      count += WordAt(bytes, at + 2);
      at += kRunLength;
    } else {
      ++count;
      at += 2;
    }
    // count / width + 1 rows hold more than count cells, so the size checked is over the limit
    // too. Checking inside the loop stops at the first run that passes it.
    if (count > kMaxArtCells) CheckArtSize(width, count / width + 1);
  }
  ReadArt read;
  // Rounds up, so that a part row gets a whole one: 81 cells at 80 columns make 2 rows.
  read.art = BlankArt(width, (count + width - 1) / width);
  Art& art = read.art;
  art.iceColours = true;
  std::size_t cell = 0;
  std::size_t at = kIceDrawHeaderLength;
  // This walk must split the bytes exactly as the counting one did, because the writes below rely
  // on that count and have no bound of their own. A run of 0 draws nothing.
  for (; at + 1 < cellsEnd;) {
    std::size_t run = 1;
    std::size_t pair = at;
    if (RunAt(bytes, at) && at + kRunLength <= cellsEnd) {
      run = WordAt(bytes, at + 2);
      pair = at + 4;
      at += kRunLength;
    } else {
      at += 2;
    }
    const console::Cell drawn{ByteAt(bytes, pair), ByteAt(bytes, pair + 1)};
    for (std::size_t i = 0; i < run; ++i)
      art.cells[cell++] = drawn;
  }
  // The loop goes on while two bytes remain, so at most one is left over.
  if (at < cellsEnd) {
    read.warnings.push_back("the cells end in " +
                            Counted(cellsEnd - at, "byte that is", "bytes that are") +
                            " not a whole cell, not shown");
  }
  if (recorded) {
    art.hasSauce = true;
    art.credits = CreditsFromSauce(*sauce);
    // The font comes from the file's own bytes below, so the record's font name is not kept.
    art.credits.fontName.clear();
  }
  art.font = std::string(bytes.substr(cellsEnd, kVgaFontLength));
  art.fontHeight = kVgaFontHeight;
  std::array<std::uint32_t, 16> palette{};
  for (std::size_t i = 0; i < palette.size(); ++i)
    palette[i] = VgaColourAt(bytes, cellsEnd + kVgaFontLength + 3 * i);
  art.palette = OwnPalette(palette);
  return read;
}

}  // namespace glyphsmith::art
