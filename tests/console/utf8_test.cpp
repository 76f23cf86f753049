#include "console/utf8.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace glyphsmith::console {
namespace {

// Every length's first and last code point, and either side of the
// surrogates, go out and come back alike; the decoder's refusals of what no
// encoder writes are in the key decoder's tables.
TEST(Utf8Test, EncodingAndDecodingAreInverses) {
  const char32_t points[] = {0,      0x7F,   0x80,   0x7FF,   0x800,   0xD7FF,
                             0xE000, 0xFFFD, 0xFFFF, 0x10000, 0x1F600, 0x10FFFF};
  const std::size_t lengths[] = {1, 1, 2, 2, 3, 3, 3, 3, 3, 4, 4, 4};
  for (std::size_t i = 0; i < std::size(points); ++i) {
    std::string bytes;
    AppendUtf8(bytes, points[i]);
    EXPECT_EQ(bytes.size(), lengths[i]) << std::hex << static_cast<std::uint32_t>(points[i]);
    const Utf8 back = DecodeUtf8(bytes);
    EXPECT_EQ(back.status, Utf8Status::kValid) << std::hex << static_cast<std::uint32_t>(points[i]);
    EXPECT_EQ(back.length, bytes.size());
    EXPECT_EQ(static_cast<std::uint32_t>(back.codePoint), static_cast<std::uint32_t>(points[i]));
    for (std::size_t cut = 1; cut < bytes.size(); ++cut) {
      EXPECT_EQ(DecodeUtf8(bytes.substr(0, cut)).status, Utf8Status::kIncomplete);
    }
  }
}

}  // namespace
}  // namespace glyphsmith::console
