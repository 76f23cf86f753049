/*
 * Converts art to and from a byte stream that names a colour only where it changes. WriteTundra
 * walks the cells row by row, remembering the last colours written, and ends with the SAUCE
 * record. TundraReader keeps cursor, colours and counts between calls: Feed passes each piece to
 * Read, which takes whole commands, and holds the rest for the next piece. Finish reads what is
 * still held and must come last, since it takes the art out of the grid. ReadTundra runs these
 * steps over a whole file.
 */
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

// Needs four bytes from `at`; Read checks the command's length first. The cast keeps a byte of 128
// or more from being sign-extended over the bytes already read. Bytes 0, 0, 1, 64 give 320.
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
      // The cell is still written, as a blank: this writer sends no positions, so a glyph left out
      // would shift the cells after it.
      if (IsTundraCommand(glyph)) {
        blanked.Add(row, col);
        glyph = ' ';
      }
      const int fore = cell.attr & 15;
      // Bit 7 stays in the background, giving 0-15. After attribute 0x0F, 0x1F keeps foreground
      // 15, so the cell is command 4, its glyph and the four bytes of palette entry 1.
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
  SauceRecord sauce = CharacterSauce(art.credits, kSauceTundraFile, kTundraWidth, art.height);
  sauce.flags = 0;
  // FileSize is taken from the length of `out`, so every cell must be in it by now.
  AppendSauce(out, sauce, art.credits.comments);
  return file;
}

TundraReader::TundraReader(const std::optional<FoundSauce>& sauce) : sauce_(sauce) {}

// The top byte plays no part in the match or in its exactness. 0xFFFFFF is white, 15, exactly;
// 0xFFFFFE is matched to 15 too but counts as inexact.
TundraReader::MatchedColour TundraReader::Matched(std::uint32_t rgb) {
  rgb &= 0xFFFFFF;
  const int pc = NearestPcColour(rgb, 16);
  return {pc, kPcPalette[static_cast<std::size_t>(pc)] == rgb};
}

void TundraReader::Feed(std::string_view bytes) {
  // Most pieces end between commands and are read where they stand; only
  // one that ends inside a command is joined to the next.
  std::size_t taken = 0;
  if (held_.empty()) {
    taken = Read(bytes, false);
    held_.assign(bytes.substr(taken));
  } else {
    held_ += bytes;
    taken = Read(held_, false);
    held_.erase(0, taken);
  }
  offset_ += taken;
}

std::size_t TundraReader::Read(std::string_view bytes, bool last) {
  std::size_t at = 0;
  if (!headerRead_) {
    if (bytes.size() < kTundraMagic.size() && !last) return 0;
    if (!bytes.starts_with(kTundraMagic)) {
      if (bytes.size() < kTundraMagic.size() && kTundraMagic.starts_with(bytes)) {
        throw FormatError("the file ends inside its TundraDraw header, at offset " +
                          std::to_string(bytes.size()));
      }
      throw FormatError("not a TundraDraw file: it does not start with byte 24 and \"TUNDRA24\"");
    }
    headerRead_ = true;
    at = kTundraMagic.size();
  }
  // The end-of-file byte before a record is not art, but a glyph anywhere
  // else: one that ends a piece waits to be seen followed.
  std::size_t end = bytes.size();
  if (sauce_ && end > at && static_cast<std::uint8_t>(bytes[end - 1]) == kEndOfFile) --end;
  while (at < end) {
    // The wrap waits for the next command, after a glyph in column 79 has left col_ at 80. It may
    // run just before a return for more bytes; col_ is then 0 already, so the next call does not
    // wrap again.
    if (col_ == kTundraWidth) {
      col_ = 0;
      ++row_;
    }
    const std::size_t start = at;
    std::uint8_t glyph = static_cast<std::uint8_t>(bytes[at]);
    // The code itself, then two numbers for a position (1 + 8), a glyph and one number for one
    // colour (1 + 1 + 4), or a glyph and two numbers for both (1 + 1 + 8).
    const std::size_t length = glyph == kTundraPosition                                   ? 9
                               : glyph == kTundraForeground || glyph == kTundraBackground ? 6
                               : glyph == kTundraBoth                                     ? 10
                                                                                          : 1;
    if (end - start < length) {
      // Nothing of the command has been applied yet, so it can be read again from its first byte
      // once more has come.
      if (!last) return start;
      throw FormatError("the file ends at offset " + std::to_string(offset_ + end) +
                        ", inside the command that starts at offset " +
                        std::to_string(offset_ + start));
    }
    ++at;
    switch (glyph) {
      case kTundraPosition:
        row_ = NumberAt(bytes, at);
        col_ = NumberAt(bytes, at + 4);
        at += 8;
        continue;
      case kTundraForeground:
        fore_ = Matched(NumberAt(bytes, at + 1));
        glyph = static_cast<std::uint8_t>(bytes[at]);
        at += 5;
        break;
      case kTundraBackground:
        back_ = Matched(NumberAt(bytes, at + 1));
        glyph = static_cast<std::uint8_t>(bytes[at]);
        at += 5;
        break;
      case kTundraBoth:
        fore_ = Matched(NumberAt(bytes, at + 1));
        back_ = Matched(NumberAt(bytes, at + 5));
        glyph = static_cast<std::uint8_t>(bytes[at]);
        at += 9;
        break;
      default:
        break;
    }
    // The colours of the command stay set, but the cursor does not move.
    if (IsTundraCommand(glyph)) continue;
    if (col_ >= kTundraWidth) {
      ++cut_;
    } else {
      grid_.Put(row_, col_, {glyph, static_cast<std::uint8_t>(back_.pc << 4 | fore_.pc)});
      if (!fore_.exact || !back_.exact) ++inexact_;
    }
    ++col_;
  }
  return at;
}

ReadArt TundraReader::Finish() {
  // Takes the last held bytes with no more to wait for, so a cut command throws here, and so does
  // an empty file, whose header was never read.
  Read(held_, true);
  held_.clear();
  ReadArt read;
  read.art = grid_.TakeArt();
  Art& art = read.art;
  // Matched colours run to 15, so bit 7 of an attribute is a bright background here, not blink.
  art.iceColours = true;
  if (sauce_) {
    art.hasSauce = true;
    art.credits = CreditsFromSauce(*sauce_);
  }
  if (inexact_ > 0) {
    read.warnings.push_back(Counted(inexact_, "cell", "cells") +
                            " of colours beyond the PC's sixteen show the nearest of them");
  }
  if (cut_ > 0) {
    read.warnings.push_back(Counted(cut_, "glyph", "glyphs") + " put past column " +
                            std::to_string(kTundraWidth) + " are cut");
  }
  return read;
}

ReadArt ReadTundra(std::string_view file) {
  std::optional<FoundSauce> sauce = FindSauce(file);
  // A record that leaves no room for the header is not taken for the art's.
  if (sauce && sauce->artLength < kTundraMagic.size()) sauce.reset();
  TundraReader reader(sauce);
  reader.Feed(sauce ? file.substr(0, sauce->artLength) : file);
  return reader.Finish();
}

}  // namespace glyphsmith::art
