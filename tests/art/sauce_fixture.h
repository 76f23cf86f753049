#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace glyphsmith::art {

// A SAUCE record spelt out field by field, apart from the code that writes
// and finds them, for fixtures.
struct SauceFields {
  std::string title = "";
  std::string author = "";
  std::string group = "";
  std::string date = "20240229";
  std::uint32_t fileSize = 0;
  std::uint8_t dataType = 0;
  std::uint8_t fileType = 0;
  std::uint16_t tInfo1 = 0;
  std::uint16_t tInfo2 = 0;
  std::uint8_t flags = 0;
  std::string font = "";
  std::vector<std::string> comments = {};  // each padded to 64 in the block before the record
};

inline std::string Padded(std::string text, std::size_t length, char pad) {
  text.resize(length, pad);
  return text;
}

inline std::string LittleEndian(std::uint32_t value, int bytes) {
  std::string out;
  for (int i = 0; i < bytes; ++i)
    out += static_cast<char>((value >> (8 * i)) & 0xFF);
  return out;
}

// The end-of-file byte, the comment block if any, and the 128-byte record.
inline std::string SauceTail(const SauceFields& f) {
  std::string out = "\x1a";
  if (!f.comments.empty()) {
    out += "COMNT";
    for (const std::string& line : f.comments)
      out += Padded(line, 64, ' ');
  }
  out += "SAUCE00";
  out += Padded(f.title, 35, ' ') + Padded(f.author, 20, ' ') + Padded(f.group, 20, ' ');
  out += Padded(f.date, 8, ' ');
  out += LittleEndian(f.fileSize, 4);
  out += static_cast<char>(f.dataType);
  out += static_cast<char>(f.fileType);
  out += LittleEndian(f.tInfo1, 2) + LittleEndian(f.tInfo2, 2) + std::string(4, '\0');
  out += static_cast<char>(f.comments.size());
  out += static_cast<char>(f.flags);
  out += Padded(f.font, 22, '\0');
  return out;
}

}  // namespace glyphsmith::art
