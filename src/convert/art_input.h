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
  // With `pictureOnOverflow`, an input that cannot seek and brings more than
  // kMaxHeldInput is not refused: overflowed() tells it, and the rest is
  // read on with ReadOn, as a picture is (its lines are bounded).
  explicit ArtInput(const std::string& path, bool pictureOnOverflow = false);

  const std::optional<art::FoundSauce>& sauce() const { return sauce_; }

  // Appends up to `count` bytes of the data that follow those already read;
  // false once the data is used up. No more than kMaxInputBytes are read.
  bool ReadData(std::string& bytes, std::size_t count);

  const std::string& name() const { return file_.name(); }

  // Whether the input is a regular file, read where it stands; anything else
  // is held whole.
  bool seekable() const { return file_.seekable(); }
  // The input's size, record included.
  std::uint64_t size() const { return fileSize_; }
  // Its first `count` bytes, without taking them, to tell its format by.
  std::string Head(std::size_t count);

  // The whole input, record included, for the readers that take a file at
  // once: a file of up to `limit` bytes (an input that cannot seek is held
  // up to kMaxHeldInput in any case); a larger one is refused rather than
  // read into memory. Call before ReadData, and once.
  std::string TakeWhole(std::uint64_t limit = kMaxHeldInput);

  bool overflowed() const { return overflowed_; }
  // What was held of an input that overflowed, then the bytes after it.
  const std::string& held() const { return held_; }
  bool ReadOn(std::string& bytes, std::size_t count) { return file_.ReadMore(bytes, count); }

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
  bool overflowed_ = false;
};

}  // namespace glyphsmith::convert
