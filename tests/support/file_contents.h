#pragma once

#include <cstdio>
#include <filesystem>
#include <string>

namespace glyphsmith::testing {

// The whole content of a file, "" when it cannot be read. Plain stdio: the
// stream-iterator form trips GCC 12's null-dereference warning at -O2.
inline std::string FileContents(const std::filesystem::path& path) {
  std::string content;
  if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
    char buffer[65536];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
      content.append(buffer, n);
    std::fclose(f);
  }
  return content;
}

}  // namespace glyphsmith::testing
