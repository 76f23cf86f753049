/*
 * Splits picture bytes into lines as they arrive, after deciding once how the whole file is read.
 * Next holds back until more than 5766 bytes are pending or the input is finished, then keeps to
 * fixed positions or to the line rules for the rest of the file. The caller feeds Append whenever
 * Next answers kNeedMore, and calls Finish when the input ends.
 */
#include "files/picture_reader.h"

#include <algorithm>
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
  // searched_ counts from start_, so moving the pending bytes to the front leaves it valid.
  if (start_ > 0) {
    bytes_.erase(0, start_);
    start_ = 0;
  }
  bytes_.append(bytes);
}

void PictureReader::Consume(std::size_t count) {
  start_ += count;
  searched_ = 0;
}

LineStatus PictureReader::Next(std::string& line) {
  if (shape_ == Shape::kUndecided) {
    // The shape is a property of the whole file, so it waits for the end
    // unless the file is already known to be longer.
    if (Pending().size() > kPictureFileLength) {
      shape_ = Shape::kLines;
    } else if (!finished_) {
      return LineStatus::kNeedMore;
    } else {
      // Nothing has been consumed yet, so the pending bytes are the whole file.
      shape_ = IsSavedPictureShape(Pending()) ? Shape::kSaved : Shape::kLines;
    }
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
    // Equals rest.size() when only zeros are pending. With 0, 0, 10 it is 2 and three bytes go;
    // with 0, 65 only the zero goes.
    const std::size_t zeros = std::min(rest.find_first_not_of('\0'), rest.size());
    if (zeros == rest.size() && !finished_) return LineStatus::kNeedMore;
    const bool lineFeed = zeros < rest.size() && rest[zeros] == kLineFeed;
    Consume(zeros + (lineFeed ? 1 : 0));
    afterCarriageReturn_ = false;
  }

  const std::string_view rest = Pending();
  if (rest.empty()) return finished_ ? LineStatus::kEnd : LineStatus::kNeedMore;
  // Resumes where the last search gave up, so a long line is not rescanned after each Append.
  std::size_t stop = rest.find_first_of(kLineStops, searched_);
  if (stop == std::string_view::npos) {
    if (!finished_) {
      searched_ = rest.size();
      return LineStatus::kNeedMore;
    }
    stop = rest.size();
  }
  const bool endMark = stop < rest.size() && rest[stop] == kEndMark;
  // With 65, 26 the line "A" comes first and the next call gives kEnd; a 26 in first place gives
  // kEnd at once.
  if (endMark && stop == 0) {
    endMarkMet_ = true;
    bytes_.clear();
    start_ = 0;
    return LineStatus::kEnd;
  }

  // Built before any state changes, so running out of memory here leaves the
  // reader as it was.
  line = WithoutZeros(rest.substr(0, stop));
  if (endMark) {
    endMarkMet_ = true;
    bytes_.clear();
    start_ = 0;
  } else if (stop < rest.size()) {
    // The line is returned without waiting for a possible line feed; the next call deals with it.
    afterCarriageReturn_ = true;
    Consume(stop + 1);
  } else {
    Consume(stop);
  }
  return LineStatus::kLine;
}

}  // namespace glyphsmith
