#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

namespace glyphsmith::art {

// The layout of a picture file as the editor saves it: three layers of
// kPictureLayerLength bytes, each followed by 13, 10.
inline constexpr std::size_t kPictureLayerLength = 1920;
inline constexpr std::size_t kPictureLayerCount = 3;
inline constexpr std::size_t kPictureFileLength = kPictureLayerCount * (kPictureLayerLength + 2);

// True when `file` (a whole file) has exactly the shape the editor saves:
// kPictureFileLength bytes with 13, 10 after each layer. Such a file is read by
// position, so that layers holding 0, 13 or 26 load back as they were saved.
bool IsSavedPictureShape(std::string_view file);

// Layer 0, 1 or 2 of a file for which IsSavedPictureShape holds.
std::string_view SavedPictureLayer(std::string_view file, std::size_t layer);

// One layer as its line of a picture file: the bytes as held, whatever their
// length, then 13, 10.
std::string PictureFileLine(std::string_view layer);

// The bytes of a picture file: each layer as held, followed by 13, 10 (5766
// bytes for layers of 1920).
std::string PictureFileBytes(std::string_view glyphs, std::string_view foreCodes,
                             std::string_view backCodes);

// What PictureLineReader::Next found.
enum class LineStatus {
  kLine,      // the next line was stored
  kNeedMore,  // the bytes so far do not decide it: Append more, or Finish
  kEnd,       // no byte is left for a line
};

// Splits the bytes of a picture file into lines, fed as they are read, so a
// huge file never has to be held whole: only the kept part of the line being
// read and the bytes of the last Append not yet read. Once the file is known
// to be longer than a saved picture, a run of zeros is held as one zero, so
// what is held follows the bytes the lines keep, not the bytes read.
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
// A line keeps at most `keep` bytes; lineLength() tells how long it was. A
// read that gives no line leaves its destination alone, and a read that ran
// out of memory can be asked again: nothing it had not stored is lost.
class PictureLineReader {
 public:
  explicit PictureLineReader(std::size_t keep = std::numeric_limits<std::size_t>::max())
      : keep_(keep) {}

  // The next bytes of the file. Bytes after a 26 already met are ignored.
  void Append(std::string_view bytes);
  // As many bytes of value 0, however many: a hole of a sparse file.
  void AppendZeros(std::uint64_t count);
  // The file has no more bytes.
  void Finish() { finished_ = true; }

  // Stores the next line in `line` on kLine; leaves it alone otherwise.
  LineStatus Next(std::string& line);

  // The whole length of the last line given, zeros not counted.
  std::size_t lineLength() const { return lastLength_; }
  // After kNeedMore: the bytes kept so far of the line being read, which is
  // what a cap on a line's memory counts.
  std::size_t keptOfLine() const { return line_.size(); }

 private:
  enum class Shape { kUndecided, kSaved, kLines };

  LineStatus NextSavedLayer(std::string& line);
  LineStatus NextRuleLine(std::string& line);
  LineStatus GiveLine(std::string& line);
  std::string_view Pending() const { return std::string_view(bytes_).substr(start_); }
  void AppendCollapsingZeros(std::string_view bytes);
  void DropPending();

  std::size_t keep_;
  // bytes_[0, start_) are read; they are erased only when more bytes arrive,
  // so long files are read in linear time.
  std::string bytes_;
  std::size_t start_ = 0;
  Shape shape_ = Shape::kUndecided;
  std::size_t nextLayer_ = 0;
  // The line being read: what is kept of it, its length, and whether any byte
  // of the file went into it (zeros too).
  std::string line_;
  std::size_t lineLength_ = 0;
  bool lineStarted_ = false;
  std::size_t lastLength_ = 0;
  bool finished_ = false;
  bool endMarkMet_ = false;
  // The last line ended in a carriage return whose line feed may still come.
  bool afterCarriageReturn_ = false;
};

}  // namespace glyphsmith::art
