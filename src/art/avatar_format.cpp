/*
 * Writes art as a stream of Avatar codes and reads such streams back by moving a cursor over a
 * grid. The writer goes row by row, sending an attribute only when it changes and packing runs of
 * equal cells. On the way in, Feed passes each piece to Screen, which draws what is complete and
 * reports how many bytes it took; the rest waits in held_ for the next piece. Finish must come
 * last, as it reads that remainder as the end of the file before taking the art.
 */
#include "art/avatar_format.h"

#include <algorithm>

#include "art/cell_grid.h"
#include "art/format_error.h"
#include "art/sauce_record.h"
#include "art/vga_looks.h"

namespace glyphsmith::art {

namespace {

constexpr std::uint8_t kSauceAvatarFile = 5;
constexpr std::size_t kTabStop = 8;
// A repeat takes three bytes, so four cells is the first run it shortens; its count is a single
// byte, hence the limit of 255.
constexpr std::size_t kShortestRepeat = 4;
constexpr std::size_t kLongestRepeat = 255;
constexpr std::uint8_t kBlinkBit = 0x80;

enum AvatarCode : std::uint8_t {
  kBackspace = 8,
  kTab = 9,
  kLineFeed = 10,
  kClearScreen = 12,
  kCarriageReturn = 13,
  kCommand = 22,
  kRepeat = 25,
  kEnd = 26,
};

enum AvatarCommand : std::uint8_t {
  kSetAttribute = 1,
  kBlinkOn = 2,
  kUp = 3,
  kDown = 4,
  kLeft = 5,
  kRight = 6,
  kClearToEnd = 7,
  kPosition = 8,
};

// These are the bytes that Screen::Read acts on instead of drawing, so the two lists must stay in
// step.
bool IsAvatarControl(std::uint8_t glyph) {
  return glyph == kBackspace || glyph == kTab || glyph == kLineFeed || glyph == kClearScreen ||
         glyph == kCarriageReturn || glyph == kCommand || glyph == kRepeat || glyph == kEnd;
}

// Setting an attribute also ends blinking in the reader, so blink has to follow as a code of its
// own: 0x9F goes out as 22, 1, 0x1F, 22, 2.
void AppendAttribute(std::string& out, std::uint8_t attr, bool blink) {
  out += static_cast<char>(kCommand);
  out += static_cast<char>(kSetAttribute);
  out += static_cast<char>(attr & ~kBlinkBit);
  if (blink) {
    out += static_cast<char>(kCommand);
    out += static_cast<char>(kBlinkOn);
  }
}

}  // namespace

WrittenArt WriteAvatar(const Art& art) {
  if (art.width > UINT16_MAX) {
    throw FormatError("a SAUCE record holds at most 65535 columns, not " +
                      std::to_string(art.width));
  }
  WrittenArt file;
  std::string& out = file.bytes;
  out.reserve(art.cells.size() + 1 + kSauceLength);
  out += static_cast<char>(kClearScreen);
  BlankedCells blanked;
  std::size_t bright = 0;
  // The clear-screen code just written puts the reader on this attribute, so cells that have it
  // need no code before them.
  int shown = kAvatarDefaultAttribute;
  bool afterFullRow = false;
  for (std::size_t row = 0; row < art.height; ++row) {
    std::size_t length = DrawnLength(art, row);
    // A row after a full one, and the last, start with a glyph: a line end
    // there would add a line, and the art would lose its height.
    if ((afterFullRow || row + 1 == art.height) && length == 0) length = 1;
    for (std::size_t col = 0; col < length;) {
      const console::Cell cell = art.At(row, col);
      const bool blink = (cell.attr & kBlinkBit) != 0;
      if (blink && art.iceColours) ++bright;
      // With iCE colours bit 7 is a bright background, which is dropped and counted for the
      // warning (0xF1 goes out as 0x71); otherwise it is blink and stays.
      const auto attr =
          static_cast<std::uint8_t>(art.iceColours ? cell.attr & ~kBlinkBit : cell.attr);
      if (attr != shown) {
        AppendAttribute(out, attr, !art.iceColours && blink);
        shown = attr;
      }
      std::uint8_t glyph = cell.ch;
      if (IsAvatarControl(glyph)) {
        blanked.Add(row, col);
        glyph = ' ';
      }
      // Whole cells are compared, so the attribute already sent holds for the entire run. 600
      // equal cells go out as repeats of 255, 255 and 90.
      std::size_t run = 1;
      while (col + run < length && run < kLongestRepeat && art.At(row, col + run) == cell)
        ++run;
      // A control glyph is kept out of repeats, so that each such cell passes through blanked.Add
      // by itself.
      if (run >= kShortestRepeat && !IsAvatarControl(cell.ch)) {
        out += static_cast<char>(kRepeat);
        out += static_cast<char>(glyph);
        out += static_cast<char>(run);
      } else {
        run = 1;
        out += static_cast<char>(glyph);
      }
      // The cell that began the run was counted above, so only the others are added here.
      if (art.iceColours && blink) bright += run - 1;
      col += run;
    }
    afterFullRow = length == art.width;
    // Drawing the last column has already moved the reader to the next row, so a line end here
    // would skip one.
    if (afterFullRow && row + 1 < art.height) continue;
    out += "\r\n";
  }
  blanked.Warn(file.warnings, "glyphs Avatar takes as controls are written as blanks");
  WarnBrightShownDark(bright, "Avatar", file.warnings);
  AppendSauce(out, CharacterSauce(art.credits, kSauceAvatarFile, art.width, art.height),
              art.credits.comments);
  return file;
}

// The cursor of a DOS screen, which wraps as soon as the last column is drawn.
class AvatarReader::Screen {
 public:
  explicit Screen(std::size_t width) : grid_(width) {}

  void Draw(std::uint8_t glyph) {
    // A tab can leave the cursor at the width itself without wrapping, and the next glyph then
    // starts a new row.
    if (col_ >= grid_.width()) NextLine();
    grid_.Put(row_, col_++, {glyph, attr_});
    if (col_ == grid_.width()) NextLine();
  }
  void NextLine() {
    col_ = 0;
    ++row_;
  }
  // Reads what it can of `bytes` and returns how many it took; short of
  // `last`, a code they end inside waits for more.
  std::size_t Read(std::string_view bytes, bool last);
  bool ended() const { return ended_; }
  std::size_t laterCodes() const { return laterCodes_; }
  Art TakeArt() { return grid_.TakeArt(); }

 private:
  // A command after ^V; returns the bytes it took after its code.
  std::size_t Command(std::string_view bytes, std::size_t at);

  CellGrid grid_;
  std::size_t row_ = 0;
  std::size_t col_ = 0;
  std::uint8_t attr_ = kAvatarDefaultAttribute;
  std::size_t laterCodes_ = 0;
  bool ended_ = false;
};

// `at` stands on the command code, which must be there. Read lets a command through short of its
// parameters only at the end of the file, and then the bytes left are taken without effect.
std::size_t AvatarReader::Screen::Command(std::string_view bytes, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(bytes[at + i]); };
  const std::size_t left = bytes.size() - at;
  switch (byte(0)) {
    case kSetAttribute:
      if (left < 2) return left;
      attr_ = static_cast<std::uint8_t>(byte(1) & ~kBlinkBit);
      return 2;
    case kBlinkOn:
      attr_ |= kBlinkBit;
      return 1;
    case kUp:
      if (row_ > 0) --row_;
      return 1;
    case kDown:
      ++row_;
      return 1;
    case kLeft:
      // From just past the last column, where a tab may stop, the cursor goes to the last one: 80
      // becomes 79 on 80 columns.
      if (col_ > 0) col_ = std::min(col_, grid_.width()) - 1;
      return 1;
    case kRight:
      if (col_ + 1 < grid_.width()) ++col_;
      return 1;
    case kClearToEnd:
      grid_.ClearRowFrom(row_, std::min(col_, grid_.width()), attr_);
      return 1;
    case kPosition:
      if (left < 3) return left;
      // Positions count from 1, and 0 is taken as 1. Row 25, column 200 on 80 columns becomes row_
      // 24, col_ 79.
      row_ = byte(1) > 0 ? byte(1) - 1u : 0;
      col_ = std::min<std::size_t>(byte(2) > 0 ? byte(2) - 1u : 0, grid_.width() - 1);
      return 3;
    default:
      ++laterCodes_;
      return 1;
  }
}

std::size_t AvatarReader::Screen::Read(std::string_view bytes, bool last) {
  for (std::size_t at = 0; at < bytes.size();) {
    // Returning `start` hands an unfinished code back from its first byte. Nothing has been drawn
    // or moved for it by then, so it can be read again in full.
    const std::size_t start = at;
    const auto c = static_cast<std::uint8_t>(bytes[at++]);
    const std::size_t left = bytes.size() - at;
    switch (c) {
      case kEnd:
        ended_ = true;
        // Claims the bytes after the end as well, so that Feed holds none of them.
        return bytes.size();
      case kCarriageReturn:
        col_ = 0;
        break;
      case kLineFeed:
        NextLine();
        break;
      case kBackspace:
        if (col_ > 0) --col_;
        break;
      case kTab:
        // Column 3 goes to 8 and 8 to 16; on 80 columns, 75 goes to 80, the edge.
        col_ = std::min(grid_.width(), (col_ / kTabStop + 1) * kTabStop);
        break;
      case kClearScreen:
        grid_.Clear();
        row_ = 0;
        col_ = 0;
        attr_ = kAvatarDefaultAttribute;
        break;
      case kRepeat:
        if (left < 2) {
          if (!last) return start;
          // A repeat cut by the file's end ends the art.
          ended_ = true;
          return bytes.size();
        }
        // The glyph goes straight to Draw, so a byte that is a control elsewhere is drawn here; a
        // count of 0 draws nothing.
        for (std::size_t i = 0; i < static_cast<std::uint8_t>(bytes[at + 1]); ++i)
          Draw(static_cast<std::uint8_t>(bytes[at]));
        at += 2;
        break;
      case kCommand: {
        if (left == 0) {
          if (!last) return start;
          ended_ = true;
          return bytes.size();
        }
        const auto code = static_cast<std::uint8_t>(bytes[at]);
        // Lengths include the command code but not the ^V before it.
        const std::size_t length = code == kSetAttribute ? 2 : code == kPosition ? 3 : 1;
        if (left < length && !last) return start;
        at += Command(bytes, at);
        break;
      }
      default:
        Draw(c);
        break;
    }
  }
  return bytes.size();
}

AvatarReader::AvatarReader(const std::optional<FoundSauce>& sauce, std::optional<std::size_t> width)
    : sauce_(sauce), screen_(std::make_unique<Screen>(CharacterColumns(sauce, width))) {}

AvatarReader::~AvatarReader() = default;

bool AvatarReader::ended() const {
  return screen_->ended();
}

void AvatarReader::Feed(std::string_view bytes) {
  if (ended()) return;
  // Most pieces end between codes and are read where they stand; only one
  // that ends inside a code is joined to the next.
  if (held_.empty()) {
    held_.assign(bytes.substr(screen_->Read(bytes, false)));
  } else {
    // At most three bytes wait here, such as ^V, 8 and a row whose column opens the next piece.
    held_ += bytes;
    held_.erase(0, screen_->Read(held_, false));
  }
}

ReadArt AvatarReader::Finish() {
  // With `last` set, a cut repeat or a lone ^V ends the art instead of waiting for more.
  if (!ended()) screen_->Read(held_, true);
  held_.clear();
  ReadArt read;
  read.art = screen_->TakeArt();
  if (sauce_) {
    read.art.hasSauce = true;
    read.art.credits = CreditsFromSauce(*sauce_);
  }
  if (screen_->laterCodes() > 0) {
    read.warnings.push_back(Counted(screen_->laterCodes(), "code", "codes") +
                            " of Avatar's later levels (^V and a code past 8) are skipped");
  }
  return read;
}

ReadArt ReadAvatar(std::string_view file, std::optional<std::size_t> width) {
  const std::optional<FoundSauce> sauce = FindSauce(file);
  AvatarReader reader(sauce, width);
  reader.Feed(sauce ? file.substr(0, sauce->artLength) : file);
  return reader.Finish();
}

}  // namespace glyphsmith::art
