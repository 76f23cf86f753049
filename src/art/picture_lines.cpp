#include "art/picture_lines.h"

#include <algorithm>

namespace glyphsmith::art {

namespace {

constexpr char kLineFeed = '\n';
constexpr char kEndMark = '\x1a';
constexpr std::string_view kLineStops = "\r\x1a";
constexpr std::string_view kLineEnd = "\r\n";

constexpr std::size_t LayerOffset(std::size_t layer) {
  return layer * (kPictureLayerLength + 2);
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
  bytes_.append(bytes);
}

void PictureLineReader::DropPending() {
  bytes_.clear();
  start_ = 0;
}

LineStatus PictureLineReader::Next(std::string& line) {
  if (shape_ == Shape::kUndecided) {
    // The shape is a property of the whole file, so it waits for the end
    // unless the file is already known to be longer.
    if (Pending().size() > kPictureFileLength) {
      shape_ = Shape::kLines;
    } else if (!finished_) {
      return LineStatus::kNeedMore;
    } else {
      shape_ = IsSavedPictureShape(Pending()) ? Shape::kSaved : Shape::kLines;
    }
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
  std::size_t kept = 0;
  std::size_t length = 0;
  for (const char b : part) {
    if (b == '\0') continue;
    ++length;
    if (kept < room) ++kept;
  }
  if (kept > 0) {
    std::string piece;
    piece.reserve(kept);
    for (const char b : part) {
      if (piece.size() == kept) break;
      if (b != '\0') piece += b;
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
