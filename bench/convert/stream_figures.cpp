// Peak resident memory of the built glyphsmith-convert reading the formats
// that are a stream of glyphs and codes, on files large enough that holding
// the file would show beside the cells: a TundraDraw file of 6 million cells
// (60 MB, a colour command before every glyph), PCBoard of 10 million (50 MB,
// "@X" before every glyph) and Avatar of 10 million (40 MB, ^V^A before
// every glyph), each converted to BIN. The bound is 16 MiB and 4 bytes a
// cell; a run above it, or one that fails, makes the exit status 1. Each run
// is the real program in a child process, its peak from wait4's rusage. Not
// a test: the times depend on the machine.
//
// Build and run (a Release build without sanitizers, or the figures mean little):
//   cmake --build build/release --target glyphsmith_stream_figures
//   build/release/bench/convert/glyphsmith_stream_figures [--program PATH]
// The files are written in a temporary directory under $TMPDIR (or /tmp) and
// removed at the end.

#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "measured_run.h"

namespace {

namespace fs = std::filesystem;
using glyphsmith::bench::Measure;
using glyphsmith::bench::Run;

std::string BigEndian(std::uint32_t value) {
  std::string out;
  for (const int shift : {24, 16, 8, 0})
    out += static_cast<char>((value >> shift) & 0xFF);
  return out;
}

struct Generated {
  std::string what;
  std::string name;
  std::string header;
  std::string cell;  // the bytes of one cell, repeated
  std::size_t cells = 0;
};

bool Write(const std::string& path, const Generated& g) {
  std::ofstream out(path, std::ios::binary);
  out << g.header;
  // Blocks of whole cells, so the file is written fast and no cell is cut.
  std::string block;
  for (std::size_t i = 0; i < 4096; ++i)
    block += g.cell;
  std::size_t left = g.cells;
  for (; left >= 4096; left -= 4096)
    out << block;
  for (; left > 0; --left)
    out << g.cell;
  return static_cast<bool>(out.flush());
}

}  // namespace

int main(int argc, char** argv) {
  std::string program = GLYPHSMITH_CONVERT_BINARY;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::string(argv[i]) == "--program") program = argv[i + 1];
  }
  std::string dirName = (fs::temp_directory_path() / "glyphsmith-stream-figures-XXXXXX").string();
  if (::mkdtemp(dirName.data()) == nullptr) {
    std::perror("mkdtemp");
    return 2;
  }
  const fs::path dir = dirName;
  // Split literals where a hex escape is followed by a letter it would take.
  const std::vector<Generated> files{
      {"TundraDraw", "art.tnd", "\x18TUNDRA24",
       std::string("\x06") + "A" + BigEndian(0xAA0000) + BigEndian(0x0000AA), 6'000'000},
      {"PCBoard", "art.pcb", "", "@X1Fa", 10'000'000},
      {"Avatar", "art.avt", "", std::string("\x16\x01\x1f") + "a", 10'000'000},
  };
  std::printf("%-12s %10s %12s %12s %10s %8s\n", "format", "cells", "file (MB)", "peak (MiB)",
              "bound", "time");
  bool within = true;
  for (const Generated& g : files) {
    const std::string in = (dir / g.name).string();
    if (!Write(in, g)) {
      std::fprintf(stderr, "cannot write %s\n", in.c_str());
      fs::remove_all(dir);
      return 2;
    }
    const Run run = Measure(program, {in, (dir / "out.bin").string()}, "/dev/null");
    const double bound = 16.0 + 4.0 * static_cast<double>(g.cells) / (1 << 20);
    const double mb = static_cast<double>(fs::file_size(in)) / 1e6;
    std::printf("%-12s %10zu %12.1f %12.1f %10.1f %7.2fs%s%s\n", g.what.c_str(), g.cells, mb,
                run.peakMiB, bound, run.seconds,
                run.status == 0 ? "" : "  failed: ", run.message.c_str());
    if (run.status != 0 || run.peakMiB > bound) within = false;
    fs::remove(in);
  }
  fs::remove_all(dir);
  return within ? 0 : 1;
}
