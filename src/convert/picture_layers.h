#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace glyphsmith::convert {

// One layer as the converter holds it: its first bytes, as many as a picture
// shows, and the length the whole line has.
struct PictureLayer {
  std::string kept;
  std::size_t length = 0;  // bytes stored in the line, zeros not counted
};

// The first three lines of a picture file by the editor's reading rules
// (files/picture_reader.h), fed as the file is read, in memory bounded by
// `keep` a line whatever the file holds: a line is never held whole, only its
// first `keep` bytes and its length. A line that takes more than `maxLineBytes`
// bytes of the file (zeros and the zeros of the line end before it included,
// so a sparse file counts as what it is) stops the reading as too long.
class PictureLayerReader {
 public:
  PictureLayerReader(std::size_t keep, std::size_t maxLineBytes);

  // The next bytes of the file. False once nothing more is wanted: three
  // lines read, the end mark 26 met, or a line too long.
  bool Append(std::string_view bytes);
  // The file has no more bytes.
  void Finish();

  const std::vector<PictureLayer>& layers() const { return layers_; }
  // The 1-based line that was too long, or 0.
  std::size_t tooLongLine() const { return tooLongLine_; }

 private:
  bool Wanted() const;
  void ReadByRules(std::string_view bytes);
  void EndLine();

  std::size_t keep_;
  std::size_t maxLineBytes_;
  // The start of the file, until it is known not to be of the saved shape,
  // which is read by position.
  std::string head_;
  bool byRules_ = false;
  std::vector<PictureLayer> layers_;
  PictureLayer line_;
  std::size_t lineBytes_ = 0;
  bool lineStarted_ = false;
  bool afterCarriageReturn_ = false;
  bool endMarkMet_ = false;
  std::size_t tooLongLine_ = 0;
};

}  // namespace glyphsmith::convert
