// Peak resident memory and time of the built glyphsmith-convert on inputs
// without bound: a large regular file with no line end (1 GiB by default) and
// /dev/zero as standard input, for every command that reads. Each run is the
// real program in a child process, its peak taken from wait4's rusage. The
// target is under 16 MiB whatever the input; a run above it makes the exit
// status 1. Not a test: the times depend on the machine.
//
// Build and run (a Release build without sanitizers, or the figures mean little):
//   cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release
//   cmake --build build/release --target glyphsmith_convert_figures
//   build/release/bench/convert/glyphsmith_convert_figures [--mib N] [--program PATH]
// The large file is written in a temporary directory under $TMPDIR (or /tmp)
// and removed at the end.

#include <fcntl.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "measured_run.h"

namespace {

namespace fs = std::filesystem;
using glyphsmith::bench::Measure;
using glyphsmith::bench::Run;

constexpr double kTargetMiB = 16.0;

bool WriteLargeFile(const std::string& path, std::size_t mib) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd < 0) return false;
  const std::string block(std::size_t{1} << 20, 'A');
  bool ok = true;
  for (std::size_t i = 0; ok && i < mib; ++i) {
    ok = ::write(fd, block.data(), block.size()) == static_cast<ssize_t>(block.size());
  }
  return ::close(fd) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  std::string program = GLYPHSMITH_CONVERT_BINARY;
  std::size_t mib = 1024;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    if (option == "--mib") mib = std::stoul(argv[i + 1]);
    if (option == "--program") program = argv[i + 1];
  }
  std::string dirName = (fs::temp_directory_path() / "glyphsmith-convert-figures-XXXXXX").string();
  if (::mkdtemp(dirName.data()) == nullptr) {
    std::perror("mkdtemp");
    return 2;
  }
  const fs::path dir = dirName;
  const std::string large = (dir / "large").string();
  if (!WriteLargeFile(large, mib)) {
    std::fprintf(stderr, "cannot write %zu MiB at %s\n", mib, large.c_str());
    fs::remove_all(dir);
    return 2;
  }
  const std::string out = (dir / "out").string();

  struct Input {
    std::string what;
    std::string operand;  // the file given, or "-"
    std::string stdinFrom;
  };
  const std::string largeName = std::to_string(mib) + " MiB file, no line end";
  const std::vector<Input> inputs{
      {largeName, large, "/dev/null"},
      {"/dev/zero on standard input", "-", "/dev/zero"},
  };
  const std::vector<std::vector<std::string>> commands{
      {"show"},    {"to-ans"},   {"to-png"},   {"to-bin"},    {"to-xbin"},
      {"to-html"}, {"from-ans"}, {"from-bin"}, {"from-xbin"}, {"info"}};

  std::printf("glyphsmith-convert peak resident memory (target: under %.0f MiB)\n", kTargetMiB);
  const Run idle = Measure(program, {"--version"}, "/dev/null");
  std::printf("  %-10s %-32s %9.1f MiB %7.2f s  exit %d\n", "--version", "(no input)", idle.peakMiB,
              idle.seconds, idle.status);
  bool withinTarget = true;
  for (const Input& input : inputs) {
    for (const std::vector<std::string>& command : commands) {
      std::vector<std::string> args = command;
      args.push_back(input.operand);
      if (command[0] != "show" && command[0] != "info") args.push_back(out);
      const Run run = Measure(program, args, input.stdinFrom);
      withinTarget = withinTarget && run.peakMiB < kTargetMiB;
      std::printf("  %-10s %-32s %9.1f MiB %7.2f s  exit %d  %s\n", command[0].c_str(),
                  input.what.c_str(), run.peakMiB, run.seconds, run.status, run.message.c_str());
    }
  }
  // A picture the editor saved, for what drawing itself takes: the image of
  // --scale 8 is 5120 x 3072 pixels, which no bound on the input limits.
  const std::string picture = (dir / "picture").string();
  {
    std::string bytes;
    for (const char code : {'A', 'k', 'd'})
      bytes += std::string(1920, code) + "\r\n";
    const int fd = ::open(picture.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const bool written =
        fd >= 0 && ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    if (fd >= 0) ::close(fd);
    if (!written) std::fprintf(stderr, "cannot write %s\n", picture.c_str());
  }
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"show", picture}, {"to-png", picture, out}, {"to-png", "--scale", "8", picture, out}}) {
    const Run run = Measure(program, args, "/dev/null");
    const bool scaled = args.size() > 3;
    if (!scaled) withinTarget = withinTarget && run.peakMiB < kTargetMiB;
    std::printf("  %-10s %-32s %9.1f MiB %7.2f s  exit %d  %s\n", args[0].c_str(),
                scaled ? "saved picture, --scale 8" : "saved picture", run.peakMiB, run.seconds,
                run.status, run.message.c_str());
  }
  fs::remove_all(dir);
  if (!withinTarget) std::printf("a run went over the target\n");
  return withinTarget ? 0 : 1;
}
