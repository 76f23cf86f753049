/*
 * Works out what kind of art a file holds, how large it is and what its SAUCE record states, and
 * sets the findings out as text. DescribeFile looks for the SAUCE record first, because KindOf may
 * decide by it; the kind then picks the reader with which Measure finds the size. What cannot be
 * found stays unset in FileInfo rather than becoming an error. FileInfoText works from the
 * finished FileInfo alone and chooses its lines by which values are set.
 */
#include "convert/file_info.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "art/ansi_reader.h"
#include "art/artworx_format.h"
#include "art/avatar_format.h"
#include "art/bin_format.h"
#include "art/format_error.h"
#include "art/icedraw_format.h"
#include "art/pcboard_format.h"
#include "art/picture_cells.h"
#include "art/picture_lines.h"
#include "art/tundra_format.h"
#include "art/xbin_format.h"
#include "console/cp437.h"
#include "convert/png_renderer.h"

namespace glyphsmith::convert {

using namespace art;

namespace {

// The index is the record's DataType number, so the order must not change. FileInfoText checks a
// number against the length before it looks it up.
constexpr std::array<std::string_view, 9> kDataTypes = {
    "None", "Character", "Bitmap", "Vector", "Audio", "BinaryText", "XBin", "Archive", "Executable",
};

// The cast to unsigned char keeps bytes above 127 from turning negative where char is signed. A
// byte below kPictureColourBase gives a negative colour and fails.
bool CodesWithin(std::string_view layer, int highest) {
  return std::all_of(layer.begin(), layer.end(), [&](char c) {
    const int colour = static_cast<unsigned char>(c) - kPictureColourBase;
    return colour >= 0 && colour <= highest;
  });
}

// A picture as the editor saves it, and nothing else of that size.
bool HasPictureShape(std::string_view file) {
  // The shape is tested first, so layers are taken only from a file that has passed it. One code
  // out of range in either layer is enough to turn the file down.
  return IsSavedPictureShape(file) && CodesWithin(SavedPictureLayer(file, 1), 31) &&
         CodesWithin(SavedPictureLayer(file, 2), 7);
}

// Only the part after the last slash counts: "art.d/readme" has no extension, nor has a name such
// as ".ans" whose only dot comes first. "a.b.ANS" gives "ans".
std::string LowerExtension(std::string_view name) {
  const std::size_t slash = name.rfind('/');
  const std::string_view base = slash == std::string_view::npos ? name : name.substr(slash + 1);
  const std::size_t dot = base.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return "";
  std::string extension(base.substr(dot + 1));
  // Changes A to Z only, whatever the locale; 'A' is 65 and 65 + 32 is 'a'.
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; });
  return extension;
}

// The size of art read whole, and its palette and font.
template <typename Read>
void MeasureRead(Read read, FileInfo& info) {
  // Nothing in info changes until read() has returned, so a FormatError leaves whatever the caller
  // had already set. Other exceptions pass through.
  try {
    const ReadArt art = read();
    info.width = art.art.width;
    info.height = art.art.height;
    info.palette = art.art.palette;
    // The formats that must hold a font often hold the PC's own.
    const bool own = !art.art.font.empty() && art.art.font != PcFont();
    // A height of 0 stands for "no font of its own"; FileInfoText tests for that.
    info.fontHeight = own ? art.art.fontHeight : 0;
  } catch (const FormatError&) {
    // A file that cannot be read has no size to tell.
  }
}

// Needs info.kind, and for .bin files info.sauce too, to be filled in already.
void Measure(std::string_view file, FileInfo& info) {
  switch (info.kind) {
    case FileKind::kXBin:
      // The header's size is set before the whole file is read, so a file with a good header but
      // unreadable contents still has a size. Without a header the size stays unset, which can
      // happen when the kind came from the SAUCE record or the extension.
      if (const std::optional<XBinHeader> header = ReadXBinHeader(file)) {
        info.width = header->width;
        info.height = header->height;
        MeasureRead([&] { return ReadXBin(file); }, info);
      }
      break;
    case FileKind::kArtworx:
      MeasureRead([&] { return ReadArtworx(file); }, info);
      break;
    case FileKind::kIceDraw:
      MeasureRead([&] { return ReadIceDraw(file); }, info);
      break;
    case FileKind::kTundra:
      MeasureRead([&] { return ReadTundra(file); }, info);
      break;
    case FileKind::kPcBoard:
      MeasureRead([&] { return ReadPcBoard(file); }, info);
      break;
    case FileKind::kAvatar:
      MeasureRead([&] { return ReadAvatar(file); }, info);
      break;
    case FileKind::kBin: {
      // Only the size is wanted: what the cells would be is not made.
      std::string_view data = info.sauce ? file.substr(0, info.sauce->artLength) : file;
      // Must follow the cut to artLength: only then is the end-of-file mark the last byte, and it
      // is no part of a cell.
      if (info.sauce && data.ends_with(kEndOfFile)) data.remove_suffix(1);
      // BinaryText keeps half the width in FileType, so 80 there means 160 columns. A FileType of
      // 0 falls back to 80 columns, which also keeps the division below from dividing by zero.
      const std::size_t width = info.sauce && info.sauce->record.dataType == kSauceBinaryText &&
                                        info.sauce->record.fileType > 0
                                    ? 2 * std::size_t{info.sauce->record.fileType}
                                    : 80;
      info.width = width;
      // A cell takes two bytes. At 80 columns a row is 160 bytes, so 4000 bytes make 25 rows; an
      // unfinished last row is not counted.
      info.height = data.size() / (2 * width);
      break;
    }
    case FileKind::kAnsiArt:
    case FileKind::kText:
      try {
        // The art has to be drawn to learn its size, as the file's length does not tell it. Plain
        // text goes the same way.
        const ReadArt read = ReadAnsiArt(file);
        info.width = read.art.width;
        info.height = read.art.height;
      } catch (const FormatError&) {
        // Art too large to read has no size to tell.
      }
      break;
    case FileKind::kPicture:
      // The size is fixed for this kind, so the bytes are not looked at.
      info.width = kPictureCols;
      info.height = kPictureRows;
      break;
    case FileKind::kUnknown:
      break;
  }
}

// Turns each code page 437 byte into UTF-8, so the result can be longer in bytes than the field it
// came from.
std::string Shown(std::string_view cp437) {
  std::string text;
  for (char c : cp437)
    text += console::GlyphUtf8(static_cast<std::uint8_t>(c));
  return text;
}

// There is no default label, so a compiler that checks switches over enums can point out a kind
// added without a name here.
std::string_view KindName(FileKind kind) {
  switch (kind) {
    case FileKind::kXBin:
      return "XBin";
    case FileKind::kAnsiArt:
      return "ANSI art";
    case FileKind::kBin:
      return ".bin";
    case FileKind::kPicture:
      return "Glyphsmith picture";
    case FileKind::kArtworx:
      return "Artworx";
    case FileKind::kIceDraw:
      return "iCE Draw";
    case FileKind::kTundra:
      return "TundraDraw";
    case FileKind::kPcBoard:
      return "PCBoard";
    case FileKind::kAvatar:
      return "Avatar";
    case FileKind::kText:
      return "plain text";
    case FileKind::kUnknown:
      break;
  }
  return "unknown";
}

// The leading space belongs to the text, since FileInfoText joins it straight to the kind's name.
// kNothing adds nothing, which leaves "unknown" alone.
std::string_view KnownByName(KnownBy by) {
  switch (by) {
    case KnownBy::kXBinHeader:
      return " (by its XBin header)";
    case KnownBy::kHeader:
      return " (by its header)";
    case KnownBy::kSauceDataType:
      return " (by its SAUCE record's DataType)";
    case KnownBy::kShape:
      return " (by its shape)";
    case KnownBy::kExtension:
      return " (by its extension)";
    case KnownBy::kNothing:
      break;
  }
  return "";
}

// Values line up after 17 characters: "Kind" takes 4, the colon 1 and the padding 12. A name of 16
// or more characters still gets one space, and an empty value leaves no trailing spaces.
void Line(std::string& out, std::string_view name, const std::string& value) {
  out += name;
  out += ':';
  if (!value.empty()) out.append(name.size() < 16 ? 16 - name.size() : 1, ' ');
  out += value;
  out += '\n';
}

// The kinds of character data a SAUCE FileType names.
FileKind CharacterKind(std::uint8_t fileType) {
  // Any FileType not listed counts as ANSI art, so character data never comes out as kUnknown.
  switch (fileType) {
    case 4:
      return FileKind::kPcBoard;
    case 5:
      return FileKind::kAvatar;
    case 8:
      return FileKind::kTundra;
    default:
      return FileKind::kAnsiArt;
  }
}

// For these kinds FileInfoText says outright when the palette or font is the PC's; for others it
// leaves the line out.
bool CarriesLooks(FileKind kind) {
  return kind == FileKind::kXBin || kind == FileKind::kArtworx || kind == FileKind::kIceDraw;
}

std::string Hex(std::uint32_t colour) {
  // Holds '#', six digits and the closing null exactly. The mask keeps it to six digits:
  // 0x01FF8000 gives "#FF8000".
  char text[8];
  std::snprintf(text, sizeof text, "#%06X", colour & 0xFFFFFFu);
  return text;
}

}  // namespace

// Upper and lower case are alike here. A name without an extension matches nothing and gives
// kUnknown.
FileKind KindOfExtension(std::string_view name) {
  const std::string extension = LowerExtension(name);
  for (const std::string_view text : {"ans", "ansi", "asc", "nfo", "diz"}) {
    if (extension == text) return FileKind::kAnsiArt;
  }
  if (extension == "bin") return FileKind::kBin;
  if (extension == "xb" || extension == "xbin") return FileKind::kXBin;
  if (extension == "gsm") return FileKind::kPicture;
  if (extension == "adf") return FileKind::kArtworx;
  if (extension == "idf") return FileKind::kIceDraw;
  if (extension == "tnd") return FileKind::kTundra;
  if (extension == "pcb") return FileKind::kPcBoard;
  if (extension == "avt") return FileKind::kAvatar;
  if (extension == "txt") return FileKind::kText;
  return FileKind::kUnknown;
}

// The order is the rule: headers come before the SAUCE record, the record before the shape, and
// the extension last. A file named "x.ans" that starts with an XBin header is therefore XBin. The
// full size is passed apart from `head`, and knownBy may be null.
FileKind KindOf(std::string_view name, std::string_view head, std::uint64_t size,
                const std::optional<FoundSauce>& sauce, KnownBy* knownBy) {
  KnownBy by = KnownBy::kNothing;
  FileKind kind = FileKind::kUnknown;
  if (ReadXBinHeader(head)) {
    kind = FileKind::kXBin;
    by = KnownBy::kXBinHeader;
  } else if (head.starts_with(kIceDrawMagic) || head.starts_with(kTundraMagic)) {
    kind = head.starts_with(kIceDrawMagic) ? FileKind::kIceDraw : FileKind::kTundra;
    by = KnownBy::kHeader;
  } else if (sauce &&
             (sauce->record.dataType == kSauceCharacterData ||
              sauce->record.dataType == kSauceBinaryText || sauce->record.dataType == kSauceXBin)) {
    // Only these three DataTypes settle the kind. A record with another one, such as Bitmap,
    // leaves it to the shape and the extension.
    const std::uint8_t type = sauce->record.dataType;
    kind = type == kSauceBinaryText ? FileKind::kBin
           : type == kSauceXBin     ? FileKind::kXBin
                                    : CharacterKind(sauce->record.fileType);
    by = KnownBy::kSauceDataType;
  } else if (size == kPictureFileLength && HasPictureShape(head.substr(0, kPictureFileLength))) {
    kind = FileKind::kPicture;
    by = KnownBy::kShape;
  } else {
    kind = KindOfExtension(name);
    // Keeps the two results in step: kUnknown goes with kNothing and with no other reason.
    if (kind != FileKind::kUnknown) by = KnownBy::kExtension;
  }
  if (knownBy != nullptr) *knownBy = by;
  return kind;
}

FileInfo DescribeFile(std::string_view name, std::string_view file) {
  FileInfo info;
  info.bytes = file.size();
  info.sauce = FindSauce(file);
  info.kind = KindOf(name, file, file.size(), info.sauce, &info.knownBy);
  Measure(file, info);
  if (info.sauce) {
    const SauceRecord& r = info.sauce->record;
    // The stated size is kept apart from the measured one, so that FileInfoText can show both when
    // they differ.
    if (r.dataType == kSauceCharacterData || r.dataType == kSauceXBin) {
      info.sauceWidth = r.tInfo1;
      info.sauceHeight = r.tInfo2;
    } else if (r.dataType == kSauceBinaryText) {
      // BinaryText states no height, so sauceHeight stays unset and a FileType of 80 is shown as
      // "160 columns".
      info.sauceWidth = 2 * std::size_t{r.fileType};
    }
  }
  return info;
}

std::string FileInfoText(const FileInfo& info) {
  std::string out;
  Line(out, "Kind", std::string(KindName(info.kind)) + std::string(KnownByName(info.knownBy)));
  if (info.width && info.height) {
    // "(as drawn)" is added only when a stated size follows, to tell the two apart.
    Line(out, "Size",
         std::to_string(*info.width) + " x " + std::to_string(*info.height) + " cells" +
             (info.sauceWidth ? " (as drawn)" : ""));
  } else if (info.kind == FileKind::kXBin) {
    // Only XBin gets a reason; other kinds without a size have no Size line.
    Line(out, "Size", "unknown: the file has no XBin header");
  }
  if (info.sauceWidth) {
    Line(out, "SAUCE size",
         info.sauceHeight ? std::to_string(*info.sauceWidth) + " x " +
                                std::to_string(*info.sauceHeight) + " cells (as stated)"
                          : std::to_string(*info.sauceWidth) + " columns (as stated)");
  }
  if (info.palette) {
    std::string colours;
    for (const std::uint32_t colour : *info.palette)
      colours += (colours.empty() ? "" : " ") + Hex(colour);
    Line(out, "Palette", "its own: " + colours);
  } else if (info.width && CarriesLooks(info.kind)) {
    Line(out, "Palette", "the PC's");
  }
  if (info.fontHeight > 0) {
    Line(out, "Font", "its own, 8 x " + std::to_string(info.fontHeight) + ", 256 glyphs");
  } else if (info.width && CarriesLooks(info.kind)) {
    Line(out, "Font", "none of its own (code page 437)");
  }
  Line(out, "Bytes", std::to_string(info.bytes));
  // Everything below reads the record, so a file without one must end here.
  if (!info.sauce) {
    Line(out, "SAUCE", "none");
    return out;
  }
  const SauceRecord& r = info.sauce->record;
  // A known type is shown with its name, as in "5 (BinaryText)"; a number past the end of
  // kDataTypes stands alone.
  const std::string dataType =
      std::to_string(r.dataType) +
      (r.dataType < kDataTypes.size() ? " (" + std::string(kDataTypes[r.dataType]) + ")" : "");
  char flags[8];
  std::snprintf(flags, sizeof flags, "0x%02X", r.flags);
  const bool textual = r.dataType == kSauceCharacterData || r.dataType == kSauceBinaryText;
  // The iCE colours bit is given its meaning only for character data and BinaryText; for other
  // types the flags appear as a bare number.
  const bool ice = textual && (r.flags & kSauceIceColours) != 0;
  Line(out, "SAUCE Title", Shown(r.title));
  Line(out, "SAUCE Author", Shown(r.author));
  Line(out, "SAUCE Group", Shown(r.group));
  Line(out, "SAUCE Date", Shown(r.date));
  Line(out, "SAUCE FileSize", std::to_string(r.fileSize));
  Line(out, "SAUCE DataType", dataType);
  Line(out, "SAUCE FileType", std::to_string(r.fileType));
  Line(out, "SAUCE TInfo1", std::to_string(r.tInfo1));
  Line(out, "SAUCE TInfo2", std::to_string(r.tInfo2));
  Line(out, "SAUCE TInfo3", std::to_string(r.tInfo3));
  Line(out, "SAUCE TInfo4", std::to_string(r.tInfo4));
  // This is the record's own count. The comment lines at the end come from commentLines, not from
  // this number.
  Line(out, "SAUCE Comments", std::to_string(r.comments));
  Line(out, "SAUCE TFlags", std::string(flags) + (ice ? " (iCE colours)" : ""));
  Line(out, "SAUCE TInfoS", Shown(r.fontName));
  for (const std::string& comment : info.sauce->commentLines)
    Line(out, "SAUCE Comment", Shown(comment));
  return out;
}

}  // namespace glyphsmith::convert
