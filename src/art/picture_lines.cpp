#include "art/picture_lines.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace glyphsmith::art {

namespace {

constexpr char kLineFeed = '\n';
constexpr char kEndMark = '\x1a';
constexpr std::string_view kLineStops = "\r\x1a";
constexpr std::string_view kLineEnd = "\r\n";

constexpr std::size_t LayerOffset(std::size_t layer) {
  return layer * (kPictureLayerLength + 2);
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
    if (file.substr(LayerOffset(layer) + kPictureLayerLength, 2) != kLineEnd) return false;
  }
  return true;
}

std::string_view SavedPictureLayer(std::string_view file, std::size_t layer) {
  return file.substr(LayerOffset(layer), kPictureLayerLength);
}

std::string PictureFileLine(std::string_view layer) {
  std::string line;
  line.reserve(layer.size() + kLineEnd.size());
  line.append(layer).append(kLineEnd);
  return line;
}

std::string PictureFileBytes(std::string_view glyphs, std::string_view foreCodes,
                             std::string_view backCodes) {
  std::string file;
  file.reserve(glyphs.size() + foreCodes.size() + backCodes.size() + 3 * kLineEnd.size());
  for (const std::string_view layer : {glyphs, foreCodes, backCodes})
    file.append(layer).append(kLineEnd);
  return file;
}

void PictureLineReader::Append(std::string_view bytes) {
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
    AppendCollapsingZeros(held);
  }
  if (shape_ == Shape::kLines) {
    AppendCollapsingZeros(bytes);
    return;
  }
  bytes_.append(bytes);
}

void PictureLineReader::AppendZeros(std::uint64_t count) {
  // Enough to tell the file from the saved shape; past that, a run of zeros
  // is held as one, so one zero stands for the rest.
  static const std::string kZeros(kPictureFileLength + 1, '\0');
  const std::uint64_t enough = shape_ == Shape::kLines ? 1 : kZeros.size();
  Append(std::string_view(kZeros).substr(0, std::min(count, enough)));
}

// To the line rules a run of zeros only tells that bytes were found, before a
// 26 or the end, or that a line feed after a carriage return still belongs to
// it, whatever the run's length; a line's length does not count them. So one
// zero stands for the run, and a run that goes on from a zero already held
// adds nothing.
void PictureLineReader::AppendCollapsingZeros(std::string_view bytes) {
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
    at = end;
  }
}

void PictureLineReader::DropPending() {
  bytes_.clear();
  start_ = 0;
}

LineStatus PictureLineReader::Next(std::string& line) {
  if (shape_ == Shape::kUndecided) {
    // The shape is a property of the whole file, so it waits for the end;
    // Append decides it sooner for a file known to be longer.
    if (!finished_) return LineStatus::kNeedMore;
    shape_ = IsSavedPictureShape(Pending()) ? Shape::kSaved : Shape::kLines;
  }
  return shape_ == Shape::kSaved ? NextSavedLayer(line) : NextRuleLine(line);
}

LineStatus PictureLineReader::NextSavedLayer(std::string& line) {
  if (nextLayer_ == kPictureLayerCount) return LineStatus::kEnd;
  line = SavedPictureLayer(bytes_, nextLayer_).substr(0, keep_);
  lastLength_ = kPictureLayerLength;
  ++nextLayer_;
  return LineStatus::kLine;
}

LineStatus PictureLineReader::GiveLine(std::string& line) {
  line.swap(line_);
  line_.clear();
  lastLength_ = lineLength_;
  lineLength_ = 0;
  lineStarted_ = false;
  return LineStatus::kLine;
}

LineStatus PictureLineReader::NextRuleLine(std::string& line) {
  if (endMarkMet_) return LineStatus::kEnd;
  if (afterCarriageReturn_) {
    // A 0 is dropped before the look-ahead, so 13, 0, 10 is still one line end.
    const std::string_view rest = Pending();
    const std::size_t zeros = std::min(rest.find_first_not_of('\0'), rest.size());
    start_ += zeros;
    if (zeros == rest.size() && !finished_) return LineStatus::kNeedMore;
    if (zeros < rest.size() && rest[zeros] == kLineFeed) ++start_;
    afterCarriageReturn_ = false;
  }

  const std::string_view rest = Pending();
  const std::size_t found = rest.find_first_of(kLineStops);
  const std::size_t stop = std::min(found, rest.size());
  // What the line keeps is stored before the bytes count as read, so running
  // out of memory here loses nothing.
  const std::string_view part = rest.substr(0, stop);
  const std::size_t room = keep_ - std::min(keep_, line_.size());
  const std::size_t length =
      part.size() - static_cast<std::size_t>(std::count(part.begin(), part.end(), '\0'));
  const std::size_t kept = std::min(length, room);
  if (kept > 0) {
    std::string piece;
    piece.reserve(kept);
    // The bytes between zeros, a run at a time.
    for (std::size_t at = 0; piece.size() < kept;) {
      const void* zero = std::memchr(part.data() + at, '\0', part.size() - at);
      const std::size_t end =
          zero == nullptr ? part.size()
                          : static_cast<std::size_t>(static_cast<const char*>(zero) - part.data());
      piece.append(part.substr(at, std::min(end - at, kept - piece.size())));
      at = end + 1;
    }
    line_ += piece;
  }
  lineLength_ += length;
  lineStarted_ = lineStarted_ || !part.empty();
  start_ += stop;

  if (found == std::string_view::npos) {
    if (!finished_) return LineStatus::kNeedMore;
    return lineStarted_ ? GiveLine(line) : LineStatus::kEnd;
  }
  if (rest[stop] == kEndMark) {
    endMarkMet_ = true;
    DropPending();
    return lineStarted_ ? GiveLine(line) : LineStatus::kEnd;
  }
  ++start_;
  afterCarriageReturn_ = true;
  return GiveLine(line);
}

}  // namespace glyphsmith::art
