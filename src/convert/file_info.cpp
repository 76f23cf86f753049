#include "convert/file_info.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "art/ansi_reader.h"
#include "art/bin_format.h"
#include "art/picture_lines.h"
#include "art/xbin_format.h"
#include "console/cp437.h"

namespace glyphsmith::convert {

using namespace art;

namespace {

constexpr std::array<std::string_view, 9> kDataTypes = {
    "None", "Character", "Bitmap", "Vector", "Audio", "BinaryText", "XBin", "Archive", "Executable",
};

bool CodesWithin(std::string_view layer, int highest) {
  return std::all_of(layer.begin(), layer.end(), [&](char c) {
    const int colour = static_cast<unsigned char>(c) - kPictureColourBase;
    return colour >= 0 && colour <= highest;
  });
}

// A picture as the editor saves it, and nothing else of that size.
bool HasPictureShape(std::string_view file) {
  return IsSavedPictureShape(file) && CodesWithin(SavedPictureLayer(file, 1), 31) &&
         CodesWithin(SavedPictureLayer(file, 2), 7);
}

std::string LowerExtension(std::string_view name) {
  const std::size_t slash = name.rfind('/');
  const std::string_view base = slash == std::string_view::npos ? name : name.substr(slash + 1);
  const std::size_t dot = base.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return "";
  std::string extension(base.substr(dot + 1));
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; });
  return extension;
}

// ANSI art is as tall as the lowest row it draws on; its width is its wrap.
void MeasureAnsiArt(std::string_view file, FileInfo& info) {
  const AnsiArt art = ReadAnsiArt(file);
  std::size_t height = static_cast<std::size_t>(std::max<std::int64_t>(art.lastCutRow, 0));
  if (height == 0) {
    for (std::size_t row = kPictureRows; row > 0 && height == 0; --row) {
      for (std::size_t col = 0; col < static_cast<std::size_t>(kPictureCols); ++col) {
        if (art.cells[(row - 1) * kPictureCols + col] != kBlankCell) {
          height = row;
          break;
        }
      }
    }
  }
  info.width = static_cast<std::size_t>(art.width);
  info.height = height;
}

void Measure(std::string_view file, FileInfo& info) {
  switch (info.kind) {
    case FileKind::kXBin:
      if (const std::optional<XBinHeader> header = ReadXBinHeader(file)) {
        info.width = header->width;
        info.height = header->height;
      }
      break;
    case FileKind::kBin: {
      const BinArt bin = ReadBin(file);
      info.width = bin.art.width;
      info.height = bin.art.height;
      break;
    }
    case FileKind::kAnsiArt:
      MeasureAnsiArt(file, info);
      break;
    case FileKind::kPicture:
      info.width = kPictureCols;
      info.height = kPictureRows;
      break;
    case FileKind::kUnknown:
      break;
  }
}

std::string Shown(std::string_view cp437) {
  std::string text;
  for (char c : cp437)
    text += console::GlyphUtf8(static_cast<std::uint8_t>(c));
  return text;
}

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
    case FileKind::kUnknown:
      break;
  }
  return "unknown";
}

std::string_view KnownByName(KnownBy by) {
  switch (by) {
    case KnownBy::kXBinHeader:
      return " (by its XBin header)";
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

void Line(std::string& out, std::string_view name, const std::string& value) {
  out += name;
  out += ':';
  if (!value.empty()) out.append(name.size() < 16 ? 16 - name.size() : 1, ' ');
  out += value;
  out += '\n';
}

}  // namespace

FileInfo DescribeFile(std::string_view name, std::string_view file) {
  FileInfo info;
  info.bytes = file.size();
  info.sauce = FindSauce(file);
  const std::string extension = LowerExtension(name);
  if (ReadXBinHeader(file)) {
    info.kind = FileKind::kXBin;
    info.knownBy = KnownBy::kXBinHeader;
  } else if (info.sauce && (info.sauce->record.dataType == kSauceCharacterData ||
                            info.sauce->record.dataType == kSauceBinaryText ||
                            info.sauce->record.dataType == kSauceXBin)) {
    const std::uint8_t type = info.sauce->record.dataType;
    info.kind = type == kSauceCharacterData ? FileKind::kAnsiArt
                : type == kSauceBinaryText  ? FileKind::kBin
                                            : FileKind::kXBin;
    info.knownBy = KnownBy::kSauceDataType;
  } else if (HasPictureShape(file)) {
    info.kind = FileKind::kPicture;
    info.knownBy = KnownBy::kShape;
  } else if (extension == "ans" || extension == "asc") {
    info.kind = FileKind::kAnsiArt;
    info.knownBy = KnownBy::kExtension;
  } else if (extension == "bin") {
    info.kind = FileKind::kBin;
    info.knownBy = KnownBy::kExtension;
  }
  Measure(file, info);
  return info;
}

std::string FileInfoText(const FileInfo& info) {
  std::string out;
  Line(out, "Kind", std::string(KindName(info.kind)) + std::string(KnownByName(info.knownBy)));
  if (info.width && info.height) {
    Line(out, "Size",
         std::to_string(*info.width) + " x " + std::to_string(*info.height) + " cells");
  } else if (info.kind == FileKind::kXBin) {
    Line(out, "Size", "unknown: the file has no XBin header");
  }
  Line(out, "Bytes", std::to_string(info.bytes));
  if (!info.sauce) {
    Line(out, "SAUCE", "none");
    return out;
  }
  const SauceRecord& r = info.sauce->record;
  const std::string dataType =
      std::to_string(r.dataType) +
      (r.dataType < kDataTypes.size() ? " (" + std::string(kDataTypes[r.dataType]) + ")" : "");
  char flags[8];
  std::snprintf(flags, sizeof flags, "0x%02X", r.flags);
  const bool textual = r.dataType == kSauceCharacterData || r.dataType == kSauceBinaryText;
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
  Line(out, "SAUCE Comments", std::to_string(r.comments));
  Line(out, "SAUCE TFlags", std::string(flags) + (ice ? " (iCE colours)" : ""));
  Line(out, "SAUCE TInfoS", Shown(r.fontName));
  for (const std::string& comment : info.sauce->commentLines)
    Line(out, "SAUCE Comment", Shown(comment));
  return out;
}

}  // namespace glyphsmith::convert
