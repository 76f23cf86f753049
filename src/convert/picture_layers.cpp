#include "convert/picture_layers.h"

#include <algorithm>

#include "files/picture_reader.h"

namespace glyphsmith::convert {

namespace {

constexpr char kCarriageReturn = '\r';
constexpr char kLineFeed = '\n';
constexpr char kEndMark = '\x1a';

}  // namespace

PictureLayerReader::PictureLayerReader(std::size_t keep, std::size_t maxLineBytes)
    : keep_(keep), maxLineBytes_(maxLineBytes) {}

bool PictureLayerReader::Wanted() const {
  return layers_.size() < kPictureLayerCount && !endMarkMet_ && tooLongLine_ == 0;
}

bool PictureLayerReader::Append(std::string_view bytes) {
  if (!Wanted()) return false;
  if (!byRules_) {
    // The saved shape is a property of the whole file: held until the file
    // is known to be longer than it.
    const std::size_t room = kPictureFileLength + 1 - head_.size();
    head_.append(bytes.substr(0, room));
    bytes.remove_prefix(std::min(room, bytes.size()));
    if (head_.size() <= kPictureFileLength) return true;
    byRules_ = true;
    std::string head;
    head.swap(head_);
    ReadByRules(head);
  }
  ReadByRules(bytes);
  return Wanted();
}

void PictureLayerReader::Finish() {
  if (!byRules_) {
    byRules_ = true;
    if (IsSavedPictureShape(head_)) {
      for (std::size_t layer = 0; layer < kPictureLayerCount; ++layer) {
        const std::string_view bytes = SavedPictureLayer(head_, layer);
        layers_.push_back({std::string(bytes.substr(0, keep_)), bytes.size()});
      }
      return;
    }
    std::string head;
    head.swap(head_);
    ReadByRules(head);
  }
  if (Wanted() && lineStarted_) EndLine();
}

void PictureLayerReader::EndLine() {
  layers_.push_back(std::move(line_));
  line_ = PictureLayer{};
  lineBytes_ = 0;
  lineStarted_ = false;
}

void PictureLayerReader::ReadByRules(std::string_view bytes) {
  for (const char b : bytes) {
    if (!Wanted()) return;
    if (++lineBytes_ > maxLineBytes_) {
      tooLongLine_ = layers_.size() + 1;
      return;
    }
    if (afterCarriageReturn_) {
      // Zeros after a carriage return, and a line feed after them, belong to
      // the line end.
      if (b == '\0') continue;
      afterCarriageReturn_ = false;
      if (b == kLineFeed) continue;
    }
    if (b == kEndMark) {
      // A line the mark interrupts ends there, and with it the file.
      if (lineStarted_) EndLine();
      endMarkMet_ = true;
      return;
    }
    if (b == kCarriageReturn) {
      EndLine();
      afterCarriageReturn_ = true;
      continue;
    }
    lineStarted_ = true;
    if (b == '\0') continue;
    if (line_.kept.size() < keep_) line_.kept += b;
    ++line_.length;
  }
}

}  // namespace glyphsmith::convert
