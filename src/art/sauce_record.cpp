/*
 * Builds, appends and parses the SAUCE record, the fixed-length block at the end of an art file
 * that holds its credits and type. Writers turn ArtCredits into a record with CharacterSauce or
 * UntypedSauce, then AppendSauce fills in the size and comment count and puts it after the art.
 * Readers call FindSauce on a whole file, then take the width from CharacterColumns and the
 * credits from CreditsFromSauce. SauceBytes writes the fields in the same order as the offsets
 * FindSauce reads, so the two must change together.
 */
#include "art/sauce_record.h"

#include <algorithm>
#include <cstdint>

#include "art/format_error.h"

namespace glyphsmith::art {

namespace {

constexpr std::string_view kSauceId = "SAUCE";
constexpr std::string_view kVersion = "00";
constexpr std::string_view kCommentId = "COMNT";
constexpr std::size_t kCommentLineLength = 64;
constexpr std::size_t kDateLength = 8;
constexpr std::size_t kFontNameLength = 22;

// Field offsets within the record.
constexpr std::size_t kTitleAt = 7;
// Each offset is the previous one plus that field's length, so a changed length moves all later
// fields; the assertion below checks that they still fill the record exactly.
constexpr std::size_t kAuthorAt = kTitleAt + kSauceTitleLength;
constexpr std::size_t kGroupAt = kAuthorAt + kSauceAuthorLength;
constexpr std::size_t kDateAt = kGroupAt + kSauceGroupLength;
constexpr std::size_t kFileSizeAt = kDateAt + kDateLength;
constexpr std::size_t kDataTypeAt = kFileSizeAt + 4;
constexpr std::size_t kFileTypeAt = kDataTypeAt + 1;
constexpr std::size_t kTInfo1At = kFileTypeAt + 1;
constexpr std::size_t kCommentsAt = kTInfo1At + 8;
constexpr std::size_t kFlagsAt = kCommentsAt + 1;
constexpr std::size_t kFontNameAt = kFlagsAt + 1;
static_assert(kFontNameAt + kFontNameLength == kSauceLength);

// Takes exactly `length` bytes whatever the text: "Moon" in a field of 20 is 4 bytes and 16 of
// padding, and longer text is cut. Fields after it depend on this to stay at their offsets.
void AppendField(std::string& out, std::string_view text, std::size_t length, char pad) {
  text = text.substr(0, length);
  out.append(text);
  out.append(length - text.size(), pad);
}

// Lowest byte first: 300 in two bytes is 0x2C, 0x01. Bits above `bytes` bytes are dropped.
void AppendNumber(std::string& out, std::uint32_t value, std::size_t bytes) {
  for (std::size_t i = 0; i < bytes; ++i) {
    out += static_cast<char>((value >> (8 * i)) & 0xFFu);
  }
}

// The reverse of AppendNumber, from the highest byte down: 0x2C, 0x01 gives 1, then 1 * 256 + 44 =
// 300. The caller makes sure the bytes lie inside the record.
std::uint32_t NumberAt(std::string_view record, std::size_t at, std::size_t bytes) {
  std::uint32_t value = 0;
  for (std::size_t i = bytes; i-- > 0;) {
    value = (value << 8) | static_cast<unsigned char>(record[at + i]);
  }
  return value;
}

// A text field without its padding: trailing blanks and zeros.
std::string TextAt(std::string_view record, std::size_t at, std::size_t length) {
  std::string_view text = record.substr(at, length);
  // The length 2 is given because the literal would otherwise end at its zero. A field of nothing
  // but padding finds no position and gives an empty string.
  const std::size_t end = text.find_last_not_of(std::string_view(" \0", 2));
  return std::string(text.substr(0, end == std::string_view::npos ? 0 : end + 1));
}

}  // namespace

std::string SauceBytes(const SauceRecord& record) {
  std::string out;
  out.reserve(kSauceLength);
  out.append(kSauceId).append(kVersion);
  AppendField(out, record.title, kSauceTitleLength, ' ');
  AppendField(out, record.author, kSauceAuthorLength, ' ');
  AppendField(out, record.group, kSauceGroupLength, ' ');
  AppendField(out, record.date, kDateLength, ' ');
  AppendNumber(out, record.fileSize, 4);
  AppendNumber(out, record.dataType, 1);
  AppendNumber(out, record.fileType, 1);
  for (std::uint16_t info : {record.tInfo1, record.tInfo2, record.tInfo3, record.tInfo4}) {
    AppendNumber(out, info, 2);
  }
  AppendNumber(out, record.comments, 1);
  AppendNumber(out, record.flags, 1);
  // The font name is padded with zeros, unlike the text fields above, which are padded with
  // blanks.
  AppendField(out, record.fontName, kFontNameLength, '\0');
  return out;
}

// The part shared by the typed and untyped records; data type, file type and sizes are left to the
// callers.
SauceRecord CreditedSauce(const ArtCredits& credits, std::string_view defaultFont) {
  SauceRecord record;
  record.title = credits.title;
  record.author = credits.author;
  record.group = credits.group;
  record.date = credits.date;
  record.fontName = credits.fontName.empty() ? std::string(defaultFont) : credits.fontName;
  // The mask keeps the spacing in its two bits, so a larger value cannot spill into other flags.
  record.flags = static_cast<std::uint8_t>((credits.letterSpacing & 3) << kSauceLetterSpacingShift);
  return record;
}

// The width is narrowed without a check, so 65536 would be stored as 0: callers must refuse wider
// art first, as WritePlainText does. A height above 65535 is stored as 0 instead of a wrapped
// number.
SauceRecord CharacterSauce(const ArtCredits& credits, std::uint8_t fileType, std::size_t width,
                           std::size_t height) {
  SauceRecord record = CreditedSauce(credits, kSauceVgaFont);
  record.fileType = fileType;
  record.tInfo1 = static_cast<std::uint16_t>(width);
  record.tInfo2 = height > UINT16_MAX ? 0 : static_cast<std::uint16_t>(height);
  return record;
}

// The last source that applies wins: with a record of 132 columns and a `width` of 100 the result
// is 100. A record's 0 is passed over and leaves 80, but a `width` of 0 throws.
std::size_t CharacterColumns(const std::optional<FoundSauce>& sauce,
                             std::optional<std::size_t> width) {
  std::size_t cols = 80;
  if (sauce && sauce->record.dataType == kSauceCharacterData && sauce->record.tInfo1 > 0)
    cols = sauce->record.tInfo1;
  if (width) cols = *width;
  if (cols == 0) throw FormatError("the art cannot be 0 columns wide");
  return cols;
}

// CreditedSauce may have set letter spacing and a font from the credits; both are cleared again,
// so only title, author, group and date are carried over.
SauceRecord UntypedSauce(const ArtCredits& credits) {
  SauceRecord record = CreditedSauce(credits, "");
  record.dataType = 0;
  record.fileType = 0;
  record.flags = 0;
  record.fontName.clear();
  return record;
}

// `art` must hold the finished art and nothing after it, since its size is taken before the
// end-of-file byte is added. `fileSize` and `comments` in the record passed in are overwritten.
void AppendSauce(std::string& art, SauceRecord record, const std::vector<std::string>& comments) {
  record.fileSize = static_cast<std::uint32_t>(art.size());
  art += kEndOfFile;
  // The count is stored in one byte, so lines after the 255th are dropped. With no lines the
  // block's id is left out too.
  const std::size_t lines = std::min<std::size_t>(comments.size(), 255);
  if (lines > 0) {
    art += kCommentId;
    for (std::size_t line = 0; line < lines; ++line)
      AppendField(art, comments[line], kCommentLineLength, ' ');
  }
  record.comments = static_cast<std::uint8_t>(lines);
  art += SauceBytes(record);
}

ArtCredits CreditsFromSauce(const FoundSauce& sauce) {
  const SauceRecord& r = sauce.record;
  ArtCredits credits;
  credits.title = r.title;
  credits.author = r.author;
  credits.group = r.group;
  credits.date = r.date;
  credits.comments = sauce.commentLines;
  credits.fontName = r.fontName;
  // Letter spacing is read from the flags only for these two data types; for others it keeps its
  // default.
  const bool textual = r.dataType == kSauceCharacterData || r.dataType == kSauceBinaryText;
  if (textual)
    credits.letterSpacing = static_cast<std::uint8_t>((r.flags >> kSauceLetterSpacingShift) & 3);
  return credits;
}

// Only the id at the fixed distance from the end is tested. The stored file size is returned but
// not used to find where the art ends.
std::optional<FoundSauce> FindSauce(std::string_view file) {
  if (file.size() < kSauceLength) return std::nullopt;
  const std::size_t at = file.size() - kSauceLength;
  const std::string_view record = file.substr(at);
  if (!record.starts_with(kSauceId)) return std::nullopt;

  FoundSauce found;
  SauceRecord& r = found.record;
  r.title = TextAt(record, kTitleAt, kSauceTitleLength);
  r.author = TextAt(record, kAuthorAt, kSauceAuthorLength);
  r.group = TextAt(record, kGroupAt, kSauceGroupLength);
  r.date = TextAt(record, kDateAt, kDateLength);
  r.fileSize = NumberAt(record, kFileSizeAt, 4);
  r.dataType = static_cast<std::uint8_t>(NumberAt(record, kDataTypeAt, 1));
  r.fileType = static_cast<std::uint8_t>(NumberAt(record, kFileTypeAt, 1));
  r.tInfo1 = static_cast<std::uint16_t>(NumberAt(record, kTInfo1At, 2));
  r.tInfo2 = static_cast<std::uint16_t>(NumberAt(record, kTInfo1At + 2, 2));
  r.tInfo3 = static_cast<std::uint16_t>(NumberAt(record, kTInfo1At + 4, 2));
  r.tInfo4 = static_cast<std::uint16_t>(NumberAt(record, kTInfo1At + 6, 2));
  r.comments = static_cast<std::uint8_t>(NumberAt(record, kCommentsAt, 1));
  r.flags = static_cast<std::uint8_t>(NumberAt(record, kFlagsAt, 1));
  r.fontName = TextAt(record, kFontNameAt, kFontNameLength);

  // The comment block counts only where it really stands before the record.
  found.artLength = at;
  // Two comment lines make a block of 5 + 2 * 64 = 133 bytes. Testing that it fits before `at`
  // keeps the subtraction from wrapping. If the id is not there, `commentLines` stays empty while
  // the record keeps its count.
  const std::size_t block = kCommentId.size() + kCommentLineLength * r.comments;
  if (r.comments > 0 && block <= at && file.substr(at - block).starts_with(kCommentId)) {
    // An end-of-file byte written before the block or the record is still inside `artLength`, so
    // readers of the art meet it.
    found.artLength = at - block;
    for (std::size_t line = 0; line < r.comments; ++line) {
      found.commentLines.push_back(
          TextAt(file, found.artLength + kCommentId.size() + line * kCommentLineLength,
                 kCommentLineLength));
    }
  }
  return found;
}

}  // namespace glyphsmith::art
