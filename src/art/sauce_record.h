#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "art/art.h"

namespace glyphsmith::art {

// The SAUCE record that ends an ANSI-art file: 128 bytes, little-endian
// numbers, preceded in the file by the end-of-file byte 26 (and by an optional
// comment block, "COMNT" and 64 bytes a line).
inline constexpr std::size_t kSauceLength = 128;
inline constexpr std::size_t kSauceTitleLength = 35;
inline constexpr std::size_t kSauceAuthorLength = 20;
inline constexpr std::size_t kSauceGroupLength = 20;
inline constexpr char kEndOfFile = '\x1a';
// The font this program's records name: the PC's own, in which it draws.
inline constexpr std::string_view kSauceVgaFont = "IBM VGA";

// DataType 1, Character; its FileType 1, ANSi.
inline constexpr std::uint8_t kSauceCharacterData = 1;
inline constexpr std::uint8_t kSauceAnsiFile = 1;
// ANSiFlags bit 0: the blink attribute selects bright backgrounds (iCE colours).
inline constexpr std::uint8_t kSauceIceColours = 1;
// DataType 5, BinaryText, whose FileType is half the width; DataType 6, XBin.
inline constexpr std::uint8_t kSauceBinaryText = 5;
inline constexpr std::uint8_t kSauceXBin = 6;

struct SauceRecord {
  // Code page 437 text; title, author and group are padded with blanks, the
  // font name with zeros.
  std::string title;
  std::string author;
  std::string group;
  std::string date;            // CCYYMMDD
  std::uint32_t fileSize = 0;  // the bytes before the end-of-file byte
  std::uint8_t dataType = kSauceCharacterData;
  std::uint8_t fileType = kSauceAnsiFile;
  std::uint16_t tInfo1 = 0;  // for character data, the width in columns
  std::uint16_t tInfo2 = 0;  // and the height in lines
  std::uint16_t tInfo3 = 0;
  std::uint16_t tInfo4 = 0;
  std::uint8_t comments = 0;  // lines in the comment block
  std::uint8_t flags = 0;
  std::string fontName;  // TInfoS
};

// The 128 bytes of the record. Text longer than its field is cut to it.
std::string SauceBytes(const SauceRecord& record);

// ANSiFlags bits 1-2, the letter spacing.
inline constexpr int kSauceLetterSpacingShift = 1;

// A record holding the art's credits (title, author, group, date, font name
// and letter spacing); the rest as SauceRecord starts it, the font name
// `defaultFont` where the art names none.
SauceRecord CreditedSauce(const ArtCredits& credits, std::string_view defaultFont);

// A character-data record of `fileType` for art of width x height cells in
// the PC's own font: TInfo2 is 0 where the height does not fit its 16 bits.
SauceRecord CharacterSauce(const ArtCredits& credits, std::uint8_t fileType, std::size_t width,
                           std::size_t height);

// For a format SAUCE has no type of its own for (Artworx, iCE Draw): the
// credits alone, DataType and FileType 0, no flags and no font name, since
// the file carries its own font.
SauceRecord UntypedSauce(const ArtCredits& credits);

// Ends `art` with the end-of-file byte, the comment block of `comments` (the
// first 255, each cut to 64 characters) and `record`, whose FileSize becomes
// the length of the art before them and whose Comments their count.
void AppendSauce(std::string& art, SauceRecord record,
                 const std::vector<std::string>& comments = {});

// A file's SAUCE record and where the art before it ends.
struct FoundSauce {
  SauceRecord record;
  std::size_t artLength = 0;  // bytes before the record and its comment block
  // The comment block's lines, without their padding; empty when the record
  // counts lines the file does not hold.
  std::vector<std::string> commentLines;
};

// The record in the last 128 bytes of `file`, if they start with "SAUCE".
std::optional<FoundSauce> FindSauce(std::string_view file);

// What of a record belongs to the art, for its next format.
ArtCredits CreditsFromSauce(const FoundSauce& sauce);

// The columns character art is read at: `width` when given, else the
// record's TInfo1 when it is character data and says one, else 80. Throws
// FormatError for 0.
std::size_t CharacterColumns(const std::optional<FoundSauce>& sauce,
                             std::optional<std::size_t> width);

}  // namespace glyphsmith::art
