// Built and run by scripts/run-fuzzers.sh.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "console/utf8.h"
#include "convert/file_info.h"

using glyphsmith::console::DecodeUtf8;
using glyphsmith::console::Utf8Status;
using glyphsmith::convert::DescribeFile;
using glyphsmith::convert::FileInfoText;

namespace {

constexpr std::array<std::string_view, 4> kNames = {"art.ans", "art.bin", "art.xb", "art"};

}  // namespace

// Whatever the file, its description is UTF-8 text with no control but the
// line feed, so it can go to a terminal.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view name = kNames[data[0] % kNames.size()];
  const std::string_view file(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::string_view text;
  const std::string described = FileInfoText(DescribeFile(name, file));
  text = described;
  while (!text.empty()) {
    const auto ch = DecodeUtf8(text);
    if (ch.status != Utf8Status::kValid) std::abort();
    if ((ch.codePoint < 0x20 && ch.codePoint != '\n') || ch.codePoint == 0x7F) std::abort();
    text.remove_prefix(ch.length);
  }
  return 0;
}
