/*
 * Turns art into a fixed-layout Artworx file and back. Both directions rest on the same offsets:
 * version byte, palette and font fill a header of 4289 bytes, and 160 bytes a row follow, so no
 * height is stored and the reader derives it from the length. The writer appends the parts
 * strictly in that order, while the reader first cuts off the SAUCE record, then takes each part
 * from its place.
 */
#include "art/artworx_format.h"

#include "art/cell_grid.h"
#include "art/format_error.h"
#include "art/sauce_record.h"
#include "art/vga_looks.h"

namespace glyphsmith::art {

namespace {

constexpr std::string_view kFormat = "Artworx";

// Register n of the EGA's default palette: bits 0-2 blue, green and red at
// two thirds, bits 3-5 the same at one third.
std::uint32_t EgaRegister(std::size_t n) {
  // Red is taken first and shifted up twice, giving 0xRRGGBB. Register 20 (binary 010100) has red
  // at two thirds and green at one third, so it becomes 0xAA5500.
  std::uint32_t colour = 0;
  for (const int primary : {2, 1, 0}) {
    const auto level = static_cast<std::uint32_t>(((n >> primary) & 1u) * 0xAA +
                                                  ((n >> (primary + 3)) & 1u) * 0x55);
    colour = colour << 8 | level;
  }
  return colour;
}

}  // namespace

WrittenArt WriteArtworx(const Art& art, std::string_view pcFont) {
  WrittenArt file;
  WarnWidthCut(art, kArtworxWidth, kFormat, file.warnings);
  WarnBlinkShownBright(art, kFormat, file.warnings);
  std::array<std::uint32_t, 64> registers{};
  for (std::size_t n = 0; n < registers.size(); ++n)
    registers[n] = EgaRegister(n);
  const std::array<std::uint32_t, 16>& palette = PaletteToWrite(art);
  for (std::size_t i = 0; i < palette.size(); ++i)
    registers[kArtworxColourRegisters[i]] = palette[i];

  std::string& out = file.bytes;
  out.reserve(kArtworxHeaderLength + 2 * kArtworxWidth * art.height + 1 + kSauceLength);
  out += static_cast<char>(kArtworxVersion);
  for (const std::uint32_t colour : registers)
    AppendVgaColour(out, colour);
  out += FontToWrite(art, pcFont, kFormat, file.warnings);
  for (std::size_t row = 0; row < art.height; ++row) {
    for (std::size_t col = 0; col < kArtworxWidth; ++col) {
      const console::Cell cell = CellOrBlank(art, row, col);
      out += static_cast<char>(cell.ch);
      out += static_cast<char>(cell.attr);
    }
  }
  // SAUCE has no type of its own for Artworx; the record carries the credits.
  AppendSauce(out, UntypedSauce(art.credits), art.credits.comments);
  return file;
}

ReadArt ReadArtworx(std::string_view file) {
  std::string_view bytes = file;
  const std::optional<FoundSauce> sauce = FindSauce(file);
  // A record that would leave less than a header is ignored, and the whole file is then read as
  // art, without credits.
  if (sauce && sauce->artLength >= kArtworxHeaderLength) {
    bytes = file.substr(0, sauce->artLength);
    // One end-of-file byte is dropped, and only past the header, so that a font whose last byte is
    // 26 stays whole.
    if (bytes.size() > kArtworxHeaderLength && bytes.ends_with(kEndOfFile)) bytes.remove_suffix(1);
  }
  if (bytes.size() < kArtworxHeaderLength) {
    throw FormatError("the file ends inside its Artworx header, at offset " +
                      std::to_string(bytes.size()) + " of " + std::to_string(kArtworxHeaderLength));
  }
  const std::string_view cells = bytes.substr(kArtworxHeaderLength);
  const std::size_t rowBytes = 2 * kArtworxWidth;
  ReadArt read;
  read.art = BlankArt(kArtworxWidth, cells.size() / rowBytes);
  Art& art = read.art;
  art.iceColours = true;
  if (sauce && bytes.size() < file.size()) {
    art.hasSauce = true;
    art.credits = CreditsFromSauce(*sauce);
    // The glyphs come from the file itself, so a font named by the record does not go along.
    art.credits.fontName.clear();
  }
  std::array<std::uint32_t, 16> palette{};
  for (std::size_t i = 0; i < palette.size(); ++i)
    palette[i] = VgaColourAt(bytes, 1 + 3 * std::size_t{kArtworxColourRegisters[i]});
  art.palette = OwnPalette(palette);
  art.font = std::string(bytes.substr(1 + kArtworxPaletteLength, kVgaFontLength));
  art.fontHeight = kVgaFontHeight;
  // The height was rounded down to whole rows, so 2 * i + 1 stays inside `cells`; 330 bytes give
  // two rows and leave 10 stray.
  for (std::size_t i = 0; i < art.cells.size(); ++i) {
    art.cells[i] = {static_cast<std::uint8_t>(cells[2 * i]),
                    static_cast<std::uint8_t>(cells[2 * i + 1])};
  }
  if (const std::size_t stray = cells.size() % rowBytes; stray > 0) {
    read.warnings.push_back(Counted(stray, "byte", "bytes") + " after the last whole row of " +
                            std::to_string(kArtworxWidth) + " columns " +
                            (stray == 1 ? "is" : "are") + " not shown");
  }
  return read;
}

}  // namespace glyphsmith::art
