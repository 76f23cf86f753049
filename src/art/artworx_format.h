#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "art/art.h"
#include "art/written_art.h"

namespace glyphsmith::art {

// Artworx (.adf): a version byte (1), the 64 registers of the EGA palette as
// six-bit RGB, an 8 x 16 font of 256 glyphs, then character and attribute
// pairs 80 columns wide, with sixteen backgrounds (no blink).
inline constexpr std::size_t kArtworxWidth = 80;
inline constexpr std::uint8_t kArtworxVersion = 1;
inline constexpr std::size_t kArtworxPaletteLength = 64 * 3;
inline constexpr std::size_t kArtworxHeaderLength = 1 + kArtworxPaletteLength + 256 * 16;

// The palette registers the sixteen text colours are shown through, as the
// EGA's text mode sets them up: brown is 20, the bright colours 56-63.
inline constexpr std::array<std::uint8_t, 16> kArtworxColourRegisters = {
    0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};

// The art as Artworx: the EGA's 64 colours with the art's palette (else the
// PC's) in the text registers, its 8 x 16 font (else `pcFont`, the PC's
// 4096 bytes), its first 80 columns (narrower art padded with blanks), then
// the end-of-file byte, its comments and a SAUCE record. What cannot go is
// a warning: columns past 80, a font of another height, blink.
WrittenArt WriteArtworx(const Art& art, std::string_view pcFont);

// Reads a whole Artworx file into art 80 columns wide with iCE colours, its
// palette (unless it is the PC's) and its font. The cells end where a SAUCE
// record begins; bytes that do not fill a last row are left out with a
// warning. Throws FormatError when the file is shorter than its header.
ReadArt ReadArtworx(std::string_view file);

}  // namespace glyphsmith::art
