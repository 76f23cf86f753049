/*
 * Gives the art readers one way to take a file or a pipe, with the SAUCE record already found. The
 * constructor puts the input in one of two states: a seekable file stays where it is with only its
 * tail read, anything else sits in held_. The later methods branch on seekable() to pick their
 * source, and dataLength_ less dataRead_ bounds ReadData, so that the record is not handed out as
 * art.
 */
#include "convert/art_input.h"

#include <algorithm>

#include "convert/convert_failure.h"

namespace glyphsmith::convert {

using namespace art;

namespace {

constexpr std::size_t kReadChunk = 64 * 1024;
// A record with the longest comment block: "COMNT" and 255 lines of 64.
constexpr std::size_t kLongestSauceTail = kSauceLength + 5 + 64 * 255;

}  // namespace

ArtInput::ArtInput(const std::string& path, bool pictureOnOverflow) : file_(path) {
  if (file_.seekable()) {
    fileSize_ = file_.size();
    const std::uint64_t tailLength = std::min<std::uint64_t>(fileSize_, kLongestSauceTail);
    const std::uint64_t tailAt = fileSize_ - tailLength;
    const std::string tail = file_.ReadAt(tailAt, static_cast<std::size_t>(tailLength));
    sauce_ = FindSauce(tail);
    // FindSauce measures artLength from the start of the tail, so the tail's offset is added: a
    // tail that begins at 1000 with 200 bytes of art before the record gives 1200.
    dataLength_ = sauce_ ? tailAt + sauce_->artLength : fileSize_;
    if (sauce_) sauce_->artLength = static_cast<std::size_t>(dataLength_);
    return;
  }
  // Reserved whole, so the bytes are never copied as they grow; only the
  // pages written become resident.
  held_.reserve(kMaxHeldInput + 1);
  // One byte past the limit is asked for, so that exactly 8 MiB passes and anything longer shows
  // as too much.
  while (held_.size() <= kMaxHeldInput &&
         file_.ReadMore(held_, std::min(kReadChunk, kMaxHeldInput + 1 - held_.size()))) {
  }
  if (held_.size() > kMaxHeldInput && pictureOnOverflow) {
    overflowed_ = true;
    return;
  }
  if (held_.size() > kMaxHeldInput) {
    throw ConvertFailure(name() + ": more than " + std::to_string(kMaxHeldInput >> 20) +
                         " MiB from a pipe or a device, which is held whole to find its "
                         "SAUCE record; give it as a file");
  }
  fileSize_ = held_.size();
  sauce_ = FindSauce(held_);
  dataLength_ = sauce_ ? sauce_->artLength : fileSize_;
}

bool ArtInput::ReadData(std::string& bytes, std::size_t count) {
  const std::uint64_t left = dataLength_ - dataRead_;
  if (left == 0) return false;
  count = static_cast<std::size_t>(std::min<std::uint64_t>(count, left));
  if (!file_.seekable()) {
    bytes.append(held_, static_cast<std::size_t>(dataRead_), count);
    dataRead_ += count;
    return true;
  }
  const std::size_t before = bytes.size();
  // A file that shrank under the reader simply ends early.
  if (!file_.ReadMore(bytes, count)) return false;
  dataRead_ += bytes.size() - before;
  return true;
}

std::string ArtInput::Head(std::size_t count) {
  if (!file_.seekable()) return held_.substr(0, count);
  return file_.ReadAt(0, static_cast<std::size_t>(std::min<std::uint64_t>(count, fileSize_)));
}

std::string ArtInput::TakeWhole(std::uint64_t limit) {
  // The held bytes are moved out without a look at `limit`, so held_ must not be used after this.
  if (!file_.seekable()) return std::move(held_);
  if (fileSize_ > limit) {
    throw ConvertFailure(name() + ": more than " + std::to_string(limit >> 20) +
                         " MiB, more than this format is read from");
  }
  return file_.ReadAt(0, static_cast<std::size_t>(fileSize_));
}

}  // namespace glyphsmith::convert
