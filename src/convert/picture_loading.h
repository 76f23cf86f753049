#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "art/picture_cells.h"

namespace glyphsmith::convert {

// A picture file as the editor's load leaves the canvas, and what of it could
// not be shown as stored.
struct LoadedPicture {
  art::PictureCells cells;
  std::vector<std::string> warnings;  // each names the file
};

// No line of a picture is read past this: a file without line ends (or a
// device) is not a picture.
inline constexpr std::size_t kMaxPictureLineBytes = std::size_t{16} << 20;

// Reads the file's first three lines into the three layers by the editor's
// rules (art/picture_lines.h), over a canvas as the editor starts it, so a
// line the file does not have leaves its layer blank in 7 on 0. "-" is
// standard input; a pipe or a device is read too, in bounded memory, and no
// further than the third line. Throws ConvertFailure when the file cannot be
// read or a line is longer than kMaxPictureLineBytes.
LoadedPicture LoadPicture(const std::string& path);

// The same for a picture already held whole, named `name` in warnings.
LoadedPicture ReadPictureBytes(const std::string& name, std::string_view bytes);

// The same for a picture whose bytes `more` appends, a piece a call, until it
// is false.
LoadedPicture ReadPictureFrom(const std::string& name,
                              const std::function<bool(std::string&)>& more);

// The warnings for layers that depart from the picture format, `layersRead`
// being how many lines the file gave.
std::vector<std::string> DefectWarnings(const std::string& path, const art::LayerDefects& defects,
                                        int layersRead);

}  // namespace glyphsmith::convert
