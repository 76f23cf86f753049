#include "console/cp437.h"

#include <algorithm>
#include <utility>

#include "console/utf8.h"

namespace glyphsmith::console {

namespace {

// The reverse of the table, sorted by code point, for typed characters. Codes
// 0 and 32 both show as a blank; a typed blank is 32.
struct ReverseTable {
  std::array<std::pair<char32_t, std::uint8_t>, 255> entries{};
  ReverseTable() {
    std::size_t n = 0;
    for (int code = 1; code < 256; ++code) {
      entries[n++] = {kCp437ToUnicode[static_cast<std::size_t>(code)],
                      static_cast<std::uint8_t>(code)};
    }
    std::sort(entries.begin(), entries.end());
  }
};

const ReverseTable& Reverse() {
  static const ReverseTable table;
  return table;
}

}  // namespace

std::string GlyphUtf8(std::uint8_t code) {
  std::string out;
  AppendUtf8(out, kCp437ToUnicode[code]);
  return out;
}

std::optional<std::uint8_t> Cp437FromUnicode(char32_t ch) {
  const auto& entries = Reverse().entries;
  auto it =
      std::lower_bound(entries.begin(), entries.end(), std::pair<char32_t, std::uint8_t>{ch, 0});
  if (it == entries.end() || it->first != ch) return std::nullopt;
  return it->second;
}

}  // namespace glyphsmith::console
