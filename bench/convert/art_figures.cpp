// Time and peak resident memory of the built glyphsmith-convert on ANSI art
// of 25, 1,000 and 100,000 rows and on the same art as XBin: to-png beside
// the reference renderer (the ansilove command) drawing the same file, as
// ratios, and the conversions to XBin, to ANSI art and to a picture. Each run
// is the real program in a child process, its peak from wait4's rusage. Not
// a test: the times depend on the machine.
//
//   build/release/bench/convert/glyphsmith_art_figures [--program PATH] [--ansilove PATH]
// The art is written in a temporary directory under $TMPDIR (or /tmp) and
// removed at the end.

#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "measured_run.h"

namespace {

namespace fs = std::filesystem;
using glyphsmith::bench::Measure;
using glyphsmith::bench::Run;

// ANSI art as the scene draws it: 80 columns of shades and blocks whose
// colours change every few cells, full rows without line ends between rows
// ended by CR LF, and a SAUCE record, so that it reads the same wherever it
// is cut.
std::string AnsiArt(std::size_t rows) {
  static constexpr const char* kGlyphs = "\xb0\xb1\xb2\xdb\xdc\xdf ";
  std::string art = "\x1b[0m";
  unsigned seed = 7;
  for (std::size_t row = 0; row < rows; ++row) {
    const std::size_t length = row % 3 == 0 ? 80 : 40 + row % 40;
    for (std::size_t col = 0; col < length; ++col) {
      seed = seed * 1103515245 + 12345;
      if (col % 6 == 0) {
        art += "\x1b[0;" + std::to_string(30 + (seed >> 8) % 8) + ";" +
               std::to_string(40 + (seed >> 12) % 8) + ((seed >> 16) % 2 != 0 ? ";1m" : "m");
      }
      art += kGlyphs[(seed >> 20) % 7];
    }
    if (length < 80) art += "\x1b[0m\r\n";
  }
  // The record: 80 columns, the height, a font; no comments, no flags.
  std::string sauce = "SAUCE00" + std::string(35 + 20 + 20, ' ') + "20260101";
  const auto size = static_cast<std::uint32_t>(art.size());
  for (int i = 0; i < 4; ++i)
    sauce += static_cast<char>((size >> (8 * i)) & 0xFF);
  sauce += std::string("\x01\x01\x50\x00", 4);
  sauce += static_cast<char>(rows & 0xFF);
  sauce += static_cast<char>((rows >> 8) & 0xFF);
  sauce += std::string(6, '\0');
  sauce += std::string("IBM VGA") + std::string(15, '\0');
  return art + "\x1a" + sauce;
}

void Write(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

void Print(const std::string& what, const Run& run) {
  std::printf("  %-44s %8.3f s %8.1f MiB  exit %d  %s\n", what.c_str(), run.seconds, run.peakMiB,
              run.status, run.message.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  std::string program = GLYPHSMITH_CONVERT_BINARY;
  std::string ansilove = "/usr/bin/ansilove";
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    if (option == "--program") program = argv[i + 1];
    if (option == "--ansilove") ansilove = argv[i + 1];
  }
  std::string dirName = (fs::temp_directory_path() / "glyphsmith-art-figures-XXXXXX").string();
  if (::mkdtemp(dirName.data()) == nullptr) {
    std::perror("mkdtemp");
    return 2;
  }
  const fs::path dir = dirName;
  const bool haveReference = fs::exists(ansilove);
  std::printf(
      "glyphsmith-convert on 80-column ANSI art, the same art as XBin, and the XBin in the "
      "scene's other formats\n");
  for (const std::size_t rows : {std::size_t{25}, std::size_t{1000}, std::size_t{100000}}) {
    const fs::path ans = dir / ("art" + std::to_string(rows) + ".ans");
    const fs::path xb = dir / ("art" + std::to_string(rows) + ".xb");
    Write(ans, AnsiArt(rows));
    // XBin holds at most 65535 rows: the largest art is as tall as it can be.
    const Run made = Measure(program,
                             {"--rows", "1-" + std::to_string(std::min<std::size_t>(rows, 65535)),
                              ans.string(), xb.string()},
                             "/dev/null");
    if (made.status != 0) {
      std::printf("%zu rows: the XBin could not be made: %s\n", rows, made.message.c_str());
      continue;
    }
    std::printf("%zu rows: ANSI %ju bytes, XBin (at most 65535 rows) %ju bytes\n", rows,
                static_cast<std::uintmax_t>(fs::file_size(ans)),
                static_cast<std::uintmax_t>(fs::file_size(xb)));
    for (const auto& [name, input, type] :
         std::vector<std::tuple<std::string, fs::path, std::string>>{{"ANSI", ans, "ans"},
                                                                     {"XBin", xb, "xb"}}) {
      const std::string out = (dir / "out").string();
      if (rows <= 1000) {
        const Run ours = Measure(program, {"to-png", input.string(), out + ".png"}, "/dev/null");
        Print(name + " to-png", ours);
        if (haveReference) {
          const Run reference = Measure(
              ansilove, {"-q", "-t", type, "-o", out + "-ref.png", input.string()}, "/dev/null");
          Print(name + " reference renderer, same file", reference);
          std::printf("  %-44s %8.2f x %8.2f x  (time, peak: ours / reference)\n",
                      (name + " to-png beside the reference").c_str(),
                      ours.seconds / reference.seconds, ours.peakMiB / reference.peakMiB);
        }
      }
      Print(name + " to .xb", Measure(program, {input.string(), out + ".xb"}, "/dev/null"));
      Print(name + " to .ans", Measure(program, {input.string(), out + ".ans"}, "/dev/null"));
      Print(name + " to a picture (.gsm)",
            Measure(program, {input.string(), out + ".gsm"}, "/dev/null"));
    }
    // The scene's other formats, each written from the XBin and read back.
    for (const std::string extension : {"adf", "idf", "tnd", "pcb", "avt", "txt"}) {
      const std::string written = (dir / ("art." + extension)).string();
      Print("XBin to ." + extension, Measure(program, {xb.string(), written}, "/dev/null"));
      Print("." + extension + " to .xb",
            Measure(program, {written, (dir / "back.xb").string()}, "/dev/null"));
    }
  }
  if (!haveReference) std::printf("(%s not found: no reference figures)\n", ansilove.c_str());
  fs::remove_all(dir);
  return 0;
}
