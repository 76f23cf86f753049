#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace glyphsmith {

// The layout of a picture file as the program saves it: three layers of
// kPictureLayerLength bytes, each followed by 13, 10.
inline constexpr std::size_t kPictureLayerLength = 1920;
inline constexpr std::size_t kPictureLayerCount = 3;
inline constexpr std::size_t kPictureFileLength = kPictureLayerCount * (kPictureLayerLength + 2);

// True when `file` (a whole file) has exactly the shape the program saves:
// kPictureFileLength bytes with 13, 10 after each layer. Such a file is read by
// position, so that layers holding 0, 13 or 26 load back as they were saved.
bool IsSavedPictureShape(std::string_view file);

// Layer 0, 1 or 2 of a file for which IsSavedPictureShape holds.
std::string_view SavedPictureLayer(std::string_view file, std::size_t layer);

// What PictureReader::Next found.
enum class LineStatus {
  kLine,      // the next line was stored
  kNeedMore,  // the bytes so far do not decide it: Append more, or Finish
  kEnd,       // no byte is left for a line
};

// Splits the bytes of a picture file into lines, fed as they are read, so a
// huge file never has to be held whole: only the line being read and the
// bytes after it that came with the same Append. Once the file is known to be
// longer than a saved picture, a run of zeros is held as one zero, so what is
// held follows the bytes the lines keep, not the bytes read.
//
// A file of the saved shape gives its three layers by position. Any other
// file is read by the line rules:
// - a carriage return (13) ends a line; a line feed (10) after it, with only
//   zeros between, belongs to that line end, and so do those zeros;
// - a line feed anywhere else is an ordinary byte of the line;
// - a 0 is dropped from the line;
// - a 26 marks the end of the file: nothing from it on is ever read;
// - the end of the file ends a last line that has no line end;
// - a read that finds no byte at all before the end gives kEnd. A read that
//   finds only zeros gives an empty line, since it found bytes.
// Nothing is consumed until a line is returned, so a reader that could not
// get more bytes can be asked again.
class PictureReader {
 public:
  // The next bytes of the file. Bytes after a 26 already met are ignored.
  void Append(std::string_view bytes);
  // As many bytes of value 0, however many: a hole of a sparse file.
  void AppendZeros(std::uint64_t count);
  // The file has no more bytes.
  void Finish() { finished_ = true; }

  // Stores the next line in `line` on kLine; leaves it alone otherwise.
  LineStatus Next(std::string& line);

  // After kNeedMore: how many bytes the line being read keeps so far.
  std::size_t HeldLineLength() const { return keptHeld_; }

 private:
  enum class Shape { kUndecided, kSaved, kLines };

  LineStatus NextSavedLayer(std::string& line);
  LineStatus NextRuleLine(std::string& line);
  std::string_view Pending() const { return std::string_view(bytes_).substr(start_); }
  void AppendCollapsingZeros(std::string_view bytes);
  void Consume(std::size_t count);
  void DropAll();

  // bytes_[0, start_) are consumed; they are erased only when more bytes
  // arrive, so long files are read in linear time.
  std::string bytes_;
  std::size_t start_ = 0;
  // Pending bytes already searched for a line end without finding one.
  std::size_t searched_ = 0;
  // The pending bytes that are not 0.
  std::size_t keptHeld_ = 0;
  Shape shape_ = Shape::kUndecided;
  std::size_t nextLayer_ = 0;
  bool finished_ = false;
  bool endMarkMet_ = false;
  // The last line ended in a carriage return whose line feed may still come.
  bool afterCarriageReturn_ = false;
};

}  // namespace glyphsmith
