#include "files/picture_reader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>

namespace glyphsmith {

namespace {

constexpr char kLineFeed = '\n';
constexpr char kEndMark = '\x1a';
constexpr std::string_view kLineStops = "\r\x1a";

// Each layer takes 1920 + 2 bytes, so they start at 0, 1922 and 3844.
constexpr std::size_t LayerOffset(std::size_t layer) {
  return layer * (kPictureLayerLength + 2);
}

// The line as stored: every 0 dropped.
std::string WithoutZeros(std::string_view bytes) {
  std::string line;
  line.reserve(bytes.size());
  std::copy_if(bytes.begin(), bytes.end(), std::back_inserter(line),
               [](char b) { return b != '\0'; });
  return line;
}

std::size_t KeptCount(std::string_view bytes) {
  return bytes.size() - static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\0'));
}

// How many bytes `bytes` starts with that are 0. Word by word first: a sparse
// file is mostly zeros.
std::size_t LeadingZeros(std::string_view bytes) {
  std::size_t n = 0;
  for (std::uint64_t word = 0; n + sizeof word <= bytes.size(); n += sizeof word) {
    std::memcpy(&word, bytes.data() + n, sizeof word);
    if (word != 0) break;
  }
  while (n < bytes.size() && bytes[n] == '\0')
    ++n;
  return n;
}

}  // namespace

bool IsSavedPictureShape(std::string_view file) {
  if (file.size() != kPictureFileLength) return false;
  for (std::size_t layer = 0; layer < kPictureLayerCount; ++layer) {
    if (file.substr(LayerOffset(layer) + kPictureLayerLength, 2) != "\r\n") return false;
  }
  return true;
}

std::string_view SavedPictureLayer(std::string_view file, std::size_t layer) {
  return file.substr(LayerOffset(layer), kPictureLayerLength);
}

void PictureReader::Append(std::string_view bytes) {
  if (endMarkMet_) return;
  if (start_ > 0) {
    bytes_.erase(0, start_);
    start_ = 0;
  }
  if (shape_ == Shape::kUndecided && bytes_.size() + bytes.size() > kPictureFileLength) {
    // Too long for the saved shape. Built aside, so that running out of memory
    // leaves the reader as it was.
    std::string held;
    held.reserve(bytes_.size() + bytes.size());
    held.swap(bytes_);
    shape_ = Shape::kLines;
    keptHeld_ = 0;
    AppendCollapsingZeros(held);
  }
  if (shape_ == Shape::kLines) {
    AppendCollapsingZeros(bytes);
    return;
  }
  bytes_.append(bytes);
  keptHeld_ += KeptCount(bytes);
}

void PictureReader::AppendZeros(std::uint64_t count) {
  // Enough to tell the file from the saved shape; past that, a run of zeros
  // is held as one.
  static const std::string kZeros(kPictureFileLength + 1, '\0');
  Append(std::string_view(kZeros).substr(0, std::min<std::uint64_t>(count, kZeros.size())));
}

// To the line rules a run of zeros only tells that bytes were found, before a
// 26 or the end, or that a line feed after a carriage return still belongs to
// it, whatever the run's length. So one zero stands for the run, and a run
// that goes on from a zero already held adds nothing.
void PictureReader::AppendCollapsingZeros(std::string_view bytes) {
  // The one allocation, before anything changes.
  bytes_.reserve(bytes_.size() + bytes.size());
  std::size_t at = 0;
  while (at < bytes.size()) {
    if (bytes[at] == '\0') {
      if (bytes_.empty() || bytes_.back() != '\0') bytes_ += '\0';
      at += LeadingZeros(bytes.substr(at));
      continue;
    }
    const void* zero = std::memchr(bytes.data() + at, '\0', bytes.size() - at);
    const std::size_t end =
        zero == nullptr ? bytes.size()
                        : static_cast<std::size_t>(static_cast<const char*>(zero) - bytes.data());
    bytes_.append(bytes.substr(at, end - at));
    keptHeld_ += end - at;
    at = end;
  }
}

void PictureReader::Consume(std::size_t count) {
  keptHeld_ -= KeptCount(Pending().substr(0, count));
  start_ += count;
  searched_ = 0;
}

void PictureReader::DropAll() {
  bytes_.clear();
  start_ = 0;
  searched_ = 0;
  keptHeld_ = 0;
}

LineStatus PictureReader::Next(std::string& line) {
  if (shape_ == Shape::kUndecided) {
    // The shape is a property of the whole file, so it waits for the end;
    // Append decides it sooner for a file known to be longer.
    if (!finished_) return LineStatus::kNeedMore;
    shape_ = IsSavedPictureShape(Pending()) ? Shape::kSaved : Shape::kLines;
  }
  return shape_ == Shape::kSaved ? NextSavedLayer(line) : NextRuleLine(line);
}

LineStatus PictureReader::NextSavedLayer(std::string& line) {
  if (nextLayer_ == kPictureLayerCount) return LineStatus::kEnd;
  // This path never calls Consume, so offsets into bytes_ are offsets into the file.
  line = SavedPictureLayer(bytes_, nextLayer_);
  ++nextLayer_;
  return LineStatus::kLine;
}

LineStatus PictureReader::NextRuleLine(std::string& line) {
  if (endMarkMet_) return LineStatus::kEnd;
  if (afterCarriageReturn_) {
    // A 0 is dropped before the look-ahead, so 13, 0, 10 is still one line end.
    const std::string_view rest = Pending();
    const std::size_t zeros = std::min(rest.find_first_not_of('\0'), rest.size());
    if (zeros == rest.size() && !finished_) return LineStatus::kNeedMore;
    const bool lineFeed = zeros < rest.size() && rest[zeros] == kLineFeed;
    Consume(zeros + (lineFeed ? 1 : 0));
    afterCarriageReturn_ = false;
  }

  const std::string_view rest = Pending();
  if (rest.empty()) return finished_ ? LineStatus::kEnd : LineStatus::kNeedMore;
  std::size_t stop = rest.find_first_of(kLineStops, searched_);
  if (stop == std::string_view::npos) {
    if (!finished_) {
      searched_ = rest.size();
      return LineStatus::kNeedMore;
    }
    stop = rest.size();
  }
  const bool endMark = stop < rest.size() && rest[stop] == kEndMark;
  if (endMark && stop == 0) {
    endMarkMet_ = true;
    DropAll();
    return LineStatus::kEnd;
  }

  // Built before any state changes, so running out of memory here leaves the
  // reader as it was.
  line = WithoutZeros(rest.substr(0, stop));
  if (endMark) {
    endMarkMet_ = true;
    DropAll();
  } else if (stop < rest.size()) {
    afterCarriageReturn_ = true;
    Consume(stop + 1);
  } else {
    Consume(stop);
  }
  return LineStatus::kLine;
}

}  // namespace glyphsmith
