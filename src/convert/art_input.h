#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "art/sauce_record.h"
#include "convert/input_file.h"

namespace glyphsmith::convert {

// Input that cannot seek (a pipe, a device) is held up to this much, so that
// the SAUCE record at its end can be found before the art is read.
inline constexpr std::size_t kMaxHeldInput = std::size_t{8} << 20;

// An art file (ANSI and the other formats that end in a SAUCE record) open
// for reading, with its record read first, since a reader needs the width and
// the flags before the first byte of art. A regular file is read at its end
// for the record and then from its start; any other input is held whole, up
// to kMaxHeldInput, and refused past it. Failures throw ConvertFailure naming
// the file.
class ArtInput {
 public:
  explicit ArtInput(const std::string& path);

  const std::optional<art::FoundSauce>& sauce() const { return sauce_; }

  // Appends up to `count` bytes of the data that follow those already read;
  // false once the data is used up. No more than kMaxInputBytes are read.
  bool ReadData(std::string& bytes, std::size_t count);

  const std::string& name() const { return file_.name(); }

  // The whole input, record included, for the readers that take a file at
  // once. Only as much as an input that cannot seek may hold is taken, so a
  // larger file is refused rather than read into memory. Call before
  // ReadData, and once.
  std::string TakeWhole();

 private:
  InputFile file_;
  std::optional<art::FoundSauce> sauce_;
  std::uint64_t fileSize_ = 0;
  // The bytes before the SAUCE record and its comment block (the whole file
  // without a record).
  std::uint64_t dataLength_ = 0;
  std::uint64_t dataRead_ = 0;
  // The whole of an input that cannot seek.
  std::string held_;
};

}  // namespace glyphsmith::convert
