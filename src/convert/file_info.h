#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "art/sauce_record.h"

namespace glyphsmith::convert {

enum class FileKind {
  kXBin,
  kAnsiArt,
  kBin,
  kPicture,
  kArtworx,
  kIceDraw,
  kTundra,
  kPcBoard,
  kAvatar,
  kText,
  kUnknown
};

enum class KnownBy { kNothing, kXBinHeader, kHeader, kSauceDataType, kShape, kExtension };

struct FileInfo {
  FileKind kind = FileKind::kUnknown;
  KnownBy knownBy = KnownBy::kNothing;
  std::size_t bytes = 0;
  // The size of the art in cells as it draws, where the kind tells it.
  std::optional<std::size_t> width;
  std::optional<std::size_t> height;
  // The size its SAUCE record states, where the record's kind has one.
  std::optional<std::size_t> sauceWidth;
  std::optional<std::size_t> sauceHeight;
  std::optional<art::FoundSauce> sauce;
  // The art's own palette and font, for the formats that carry them.
  std::optional<std::array<std::uint32_t, 16>> palette;
  std::size_t fontHeight = 0;  // 0 without a font of its own
};

// What a file is, asked in this order: the XBin, iCE Draw or TundraDraw
// header; a SAUCE record's DataType (1 ANSI art, or with FileType 4 PCBoard,
// 5 Avatar, 8 TundraDraw; 5 .bin, 6 XBin); the exact shape of a picture the
// editor saved (5766 bytes, CR LF after each layer, colour codes in range);
// the name's extension (.ans, .ansi, .asc, .nfo and .diz ANSI or text art,
// .bin, .xb, .gsm, .adf, .idf, .tnd, .pcb, .avt, .txt). `head` is the file's start (at least its
// first 5767 bytes where it has them), `size` its length; `name` is only looked at for its
// extension.
FileKind KindOf(std::string_view name, std::string_view head, std::uint64_t size,
                const std::optional<art::FoundSauce>& sauce, KnownBy* knownBy = nullptr);

// The kind a name's extension tells, or kUnknown.
FileKind KindOfExtension(std::string_view name);

// The whole file described: its kind and the size of its art, as drawn and as
// its SAUCE record states it.
FileInfo DescribeFile(std::string_view name, std::string_view file);

// The description as UTF-8 lines for the terminal: the kind and how it was
// known, the size, and every field of the SAUCE record with its comment lines.
// Text from the file is shown through the code page 437 table, so none of its
// bytes reaches the terminal as a control.
std::string FileInfoText(const FileInfo& info);

}  // namespace glyphsmith::convert
