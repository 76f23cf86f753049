#include "art/tundra_format.h"

#include "art/cell_grid.h"
#include "art/format_error.h"
#include "art/palette.h"
#include "art/sauce_record.h"
#include "art/vga_looks.h"

namespace glyphsmith::art {

namespace {

constexpr std::string_view kFormat = "TundraDraw";
constexpr std::uint8_t kSauceTundraFile = 8;

std::uint32_t NumberAt(std::string_view bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i)
    value = value << 8 | static_cast<std::uint8_t>(bytes[at + i]);
  return value;
}

void AppendNumber(std::string& out, std::uint32_t value) {
  for (const int shift : {24, 16, 8, 0})
    out += static_cast<char>((value >> shift) & 0xFF);
}

// A colour of the file as one of the PC's, and whether it was one exactly.
struct MatchedColour {
  int pc = 0;
  bool exact = true;
};

MatchedColour Matched(std::uint32_t rgb) {
  rgb &= 0xFFFFFF;
  const int pc = NearestPcColour(rgb, 16);
  return {pc, kPcPalette[static_cast<std::size_t>(pc)] == rgb};
}

}  // namespace

bool IsTundraCommand(std::uint8_t glyph) {
  return glyph == kTundraPosition || glyph == kTundraForeground || glyph == kTundraBackground ||
         glyph == kTundraBoth;
}

WrittenArt WriteTundra(const Art& art) {
  WrittenArt file;
  WarnWidthCut(art, kTundraWidth, kFormat, file.warnings);
  WarnBlinkShownBright(art, kFormat, file.warnings);
  const std::array<std::uint32_t, 16>& palette = PaletteToWrite(art);
  std::string& out = file.bytes;
  out.reserve(kTundraMagic.size() + 2 * kTundraWidth * art.height + 1 + kSauceLength);
  out += kTundraMagic;
  BlankedCells blanked;
  // Neither colour is known before the first cell sets both.
  int foreground = -1;
  int background = -1;
  for (std::size_t row = 0; row < art.height; ++row) {
    for (std::size_t col = 0; col < kTundraWidth; ++col) {
      const console::Cell cell = CellOrBlank(art, row, col);
      std::uint8_t glyph = cell.ch;
      if (IsTundraCommand(glyph)) {
        blanked.Add(row, col);
        glyph = ' ';
      }
      const int fore = cell.attr & 15;
      const int back = cell.attr >> 4;
      const bool newFore = fore != foreground;
      const bool newBack = back != background;
      if (newFore || newBack) {
        out += static_cast<char>(newFore && newBack ? kTundraBoth
                                 : newFore          ? kTundraForeground
                                                    : kTundraBackground);
        out += static_cast<char>(glyph);
        if (newFore) AppendNumber(out, palette[static_cast<std::size_t>(fore)]);
        if (newBack) AppendNumber(out, palette[static_cast<std::size_t>(back)]);
        foreground = fore;
        background = back;
      } else {
        out += static_cast<char>(glyph);
      }
    }
  }
  blanked.Warn(file.warnings, "the glyphs 1, 2, 4 and 6 are TundraDraw's commands; blanks stand");
  SauceRecord sauce = CreditedSauce(art.credits, kSauceVgaFont);
  sauce.fileType = kSauceTundraFile;
  sauce.tInfo1 = static_cast<std::uint16_t>(kTundraWidth);
  sauce.tInfo2 = art.height > UINT16_MAX ? 0 : static_cast<std::uint16_t>(art.height);
  sauce.flags = 0;
  AppendSauce(out, sauce, art.credits.comments);
  return file;
}

ReadArt ReadTundra(std::string_view file) {
  if (!file.starts_with(kTundraMagic)) {
    if (file.size() < kTundraMagic.size() && kTundraMagic.starts_with(file)) {
      throw FormatError("the file ends inside its TundraDraw header, at offset " +
                        std::to_string(file.size()));
    }
    throw FormatError("not a TundraDraw file: it does not start with byte 24 and \"TUNDRA24\"");
  }
  std::string_view bytes = file;
  const std::optional<FoundSauce> sauce = FindSauce(file);
  if (sauce && sauce->artLength >= kTundraMagic.size()) {
    bytes = file.substr(0, sauce->artLength);
    if (bytes.ends_with(kEndOfFile)) bytes.remove_suffix(1);
  }
  CellGrid grid(kTundraWidth);
  std::size_t row = 0;
  std::size_t col = 0;
  MatchedColour fore{0, true};
  MatchedColour back{0, true};
  std::size_t inexact = 0;
  std::size_t cut = 0;
  const auto need = [&](std::size_t at, std::size_t length) {
    if (bytes.size() - at < length) {
      throw FormatError("the file ends at offset " + std::to_string(bytes.size()) +
                        ", inside the command that starts at offset " + std::to_string(at));
    }
  };
  for (std::size_t at = kTundraMagic.size(); at < bytes.size();) {
    if (col == kTundraWidth) {
      col = 0;
      ++row;
    }
    const std::size_t start = at;
    std::uint8_t glyph = static_cast<std::uint8_t>(bytes[at++]);
    switch (glyph) {
      case kTundraPosition:
        need(start, 9);
        row = NumberAt(bytes, at);
        col = NumberAt(bytes, at + 4);
        at += 8;
        continue;
      case kTundraForeground:
      case kTundraBackground:
        need(start, 6);
        if (glyph == kTundraForeground) {
          fore = Matched(NumberAt(bytes, at + 1));
        } else {
          back = Matched(NumberAt(bytes, at + 1));
        }
        glyph = static_cast<std::uint8_t>(bytes[at]);
        at += 5;
        break;
      case kTundraBoth:
        need(start, 10);
        fore = Matched(NumberAt(bytes, at + 1));
        back = Matched(NumberAt(bytes, at + 5));
        glyph = static_cast<std::uint8_t>(bytes[at]);
        at += 9;
        break;
      default:
        break;
    }
    if (IsTundraCommand(glyph)) continue;
    if (col >= kTundraWidth) {
      ++cut;
    } else {
      grid.Put(row, col, {glyph, static_cast<std::uint8_t>(back.pc << 4 | fore.pc)});
      if (!fore.exact || !back.exact) ++inexact;
    }
    ++col;
  }
  ReadArt read;
  read.art = grid.TakeArt();
  Art& art = read.art;
  art.iceColours = true;
  if (sauce && bytes.size() < file.size()) {
    art.hasSauce = true;
    art.credits = CreditsFromSauce(*sauce);
  }
  if (inexact > 0) {
    read.warnings.push_back(Counted(inexact, "cell", "cells") +
                            " of colours beyond the PC's sixteen show the nearest of them");
  }
  if (cut > 0) {
    read.warnings.push_back(Counted(cut, "glyph", "glyphs") + " put past column " +
                            std::to_string(kTundraWidth) + " are cut");
  }
  return read;
}

}  // namespace glyphsmith::art
