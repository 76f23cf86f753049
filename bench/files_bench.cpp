#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/key_names.h"
#include "console/terminal.h"
#include "dialogs/error_trap.h"
#include "editor/canvas.h"
#include "editor/editor.h"
#include "editor/editor_session.h"
#include "errors/step.h"
#include "files/file_commands.h"
#include "files/picture_file.h"
#include "files/recovery_copy.h"
#include "files/text_import.h"
#include "files/unix_host_file.h"

namespace glyphsmith {

namespace {

// A terminal whose keys are queued by the benchmark: a file name and Enter for
// a prompt, any key for an error bar. Frames are taken and dropped.
class QueuedKeysTerminal final : public console::Terminal {
 public:
  StartState Start() override { return {}; }
  void Show(const console::Frame&) override {}
  void End(const console::Frame&) override {}
  void TakeKeys(std::vector<std::string>& presses) override {
    while (!keys_.empty()) {
      presses.push_back(std::move(keys_.front()));
      keys_.pop_front();
    }
  }
  void AwaitKeys() override {}
  void Type(const std::string& text) {
    for (char c : text)
      keys_.emplace_back(1, c);
  }

 private:
  std::deque<std::string> keys_;
};

// A picture with every glyph, colour and blink state somewhere.
void VariedPicture(Canvas& canvas) {
  ResetCanvas(canvas);
  for (std::size_t i = 0; i < canvas.glyphs.size(); ++i) {
    canvas.glyphs[i] = static_cast<char>(32 + i % 200);
    canvas.foreCodes[i] = static_cast<char>(kColourCodeBase + static_cast<int>(i % 32));
    canvas.backCodes[i] = static_cast<char>(kColourCodeBase + static_cast<int>(i / 7 % 8));
  }
}

struct Bench {
  Bench() : console(terminal), editor(console) {
    std::string pattern = (std::filesystem::temp_directory_path() / "gs-bench-XXXXXX").string();
    dir = ::mkdtemp(pattern.data());
    VariedPicture(editor.state.canvas);
    console.MoveCursor(1, 1);
    DrawCanvas(console, editor.state.canvas);
  }
  ~Bench() { std::filesystem::remove_all(dir); }
  std::string Path(const char* name) const { return (dir / name).string(); }

  QueuedKeysTerminal terminal;
  console::Console console;
  Editor editor;
  UnixHostFile file;
  std::filesystem::path dir;
};

// One error bar shown and taken away again: pages, panel, text, the key, the
// screen and the pen colours back.
void BM_ErrorBarAndRestore(benchmark::State& state) {
  Bench b;
  ErrorTrap trap(b.editor);
  ArmErrorTrap(trap);
  b.editor.state.activityLabel = "drawing image from memory";
  for (auto _ : state) {
    b.terminal.Type("a");
    trap.HandleFailure(57);
    benchmark::DoNotOptimize(b.console.CellChar(24, 2));
  }
}
BENCHMARK(BM_ErrorBarAndRestore);

// The prompt, 5766 bytes written to a new file beside the old one and renamed
// over it (fsync included, which dominates on a real disk).
void BM_SavePicture(benchmark::State& state) {
  Bench b;
  const std::string name = b.Path("pic");
  for (auto _ : state) {
    b.terminal.Type(name + "\r");
    SavePicture(b.editor, b.file);
  }
}
BENCHMARK(BM_SavePicture)->Unit(benchmark::kMicrosecond);

// The prompt, three lines read, the screen and status line rebuilt.
void BM_LoadPicture(benchmark::State& state) {
  Bench b;
  const std::string name = b.Path("pic");
  b.terminal.Type(name + "\r");
  SavePicture(b.editor, b.file);
  for (auto _ : state) {
    b.terminal.Type(name + "\r");
    LoadPicture(b.editor, b.file);
  }
}
BENCHMARK(BM_LoadPicture)->Unit(benchmark::kMicrosecond);

// The prompt, 1920 bytes of text laid out on the hidden page and redrawn.
void BM_ImportText(benchmark::State& state) {
  Bench b;
  const std::string name = b.Path("text");
  b.terminal.Type(name + "\r");
  SavePicture(b.editor, b.file);
  for (auto _ : state) {
    b.terminal.Type(name + "\r");
    ImportText(b.editor, b.file);
  }
}
BENCHMARK(BM_ImportText)->Unit(benchmark::kMicrosecond);

// The first failure's moment: when the bar would come up.
class FirstFailureTime final : public FailureHandler {
 public:
  void HandleFailure(int code) override {
    if (codes.empty()) at = std::chrono::steady_clock::now();
    codes.push_back(code);
  }
  std::chrono::steady_clock::time_point at{};
  std::vector<int> codes;
};

// What one load of a huge line cost, measured in a child process of its own
// so that its peak resident memory is its own.
struct HugeLoadFigures {
  double secondsToBar = 0;
  long peakResidentKiB = 0;
  long residentBeforeKiB = 0;
  int firstCode = 0;
};

// A load of a file with no line end: the time from the start of the load to
// its first bar, and the peak resident memory of the process. Argument 0: a
// sparse 1 GiB file, all zeros, which the line drops (one empty line, then
// 62); 1: 17 MiB of letters, a line given up at the cap (14).
void BM_LoadHugeLine(benchmark::State& state) {
  Bench b;
  const std::string name = b.Path("huge");
  {
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT, 0644);
    // Written a piece at a time, so that the peak memory the child inherits
    // is not the file's.
    const std::string letters(std::size_t{1} << 20, 'a');
    bool made = fd >= 0 && (state.range(0) != 0 || ::ftruncate(fd, off_t{1} << 30) == 0);
    for (int piece = 0; made && state.range(0) != 0 && piece < 17; ++piece) {
      made = ::write(fd, letters.data(), letters.size()) == static_cast<ssize_t>(letters.size());
    }
    if (fd >= 0) ::close(fd);
    if (!made) {
      state.SkipWithError("no such file here");
      return;
    }
  }
  HugeLoadFigures last;
  for (auto _ : state) {
    int report[2];
    if (::pipe(report) != 0) {
      state.SkipWithError("no pipe");
      return;
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::close(report[0]);
      HugeLoadFigures figures;
      rusage usage{};
      ::getrusage(RUSAGE_SELF, &usage);
      figures.residentBeforeKiB = usage.ru_maxrss;
      FirstFailureTime failures;
      const ScopedFailureHandler trap(failures);
      b.terminal.Type(name + "\r");
      const auto start = std::chrono::steady_clock::now();
      LoadPicture(b.editor, b.file);
      if (!failures.codes.empty()) {
        figures.secondsToBar = std::chrono::duration<double>(failures.at - start).count();
        figures.firstCode = failures.codes.front();
      }
      (void)!::write(report[1], &figures, sizeof figures);
      ::_exit(0);
    }
    ::close(report[1]);
    HugeLoadFigures figures;
    const bool got = ::read(report[0], &figures, sizeof figures) == sizeof figures;
    ::close(report[0]);
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    if (!got) {
      state.SkipWithError("the load did not report");
      return;
    }
    figures.peakResidentKiB = usage.ru_maxrss;
    state.SetIterationTime(figures.secondsToBar);
    last = figures;
  }
  state.counters["first_code"] = last.firstCode;
  state.counters["peak_rss_MiB"] = static_cast<double>(last.peakResidentKiB) / 1024;
  state.counters["rss_before_MiB"] = static_cast<double>(last.residentBeforeKiB) / 1024;
}
BENCHMARK(BM_LoadHugeLine)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// What 40 stamps cost after a load of a malformed picture of three lines just
// under the 16 MiB line cap, each ended by a carriage return alone, measured in
// a child process of its own; its peak memory takes in the undoing of every
// stamp and the recovery copy left at the end.
struct LongLinesFigures {
  double stampsCpuMs = 0;  // the 40 stamps, through the main loop's key handling
  long peakResidentKiB = 0;
  std::size_t layersBytes = 0;
  int stampsUndone = 0;       // of the 40, those Alt+Z took back
  bool beyondUndone = false;  // whether Alt+Z went on past the stamps, into the load
  bool recoveryCopyLeft = false;
  int failures = 0;
};

double ProcessCpuSeconds() {
  timespec now{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

bool WriteLongLinesPicture(const std::string& name, std::size_t lineLength) {
  const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return false;
  bool written = true;
  for (const char code : {'#', 'k', 'd'}) {
    const std::string block(64 * 1024, code);
    for (std::size_t left = lineLength; left > 0 && written;) {
      const std::size_t n = std::min(left, block.size());
      written = ::write(fd, block.data(), n) == static_cast<ssize_t>(n);
      left -= n;
    }
    written = written && ::write(fd, "\r", 1) == 1;
  }
  return ::close(fd) == 0 && written;
}

void BM_StampsAfterLongLinesLoad(benchmark::State& state) {
  Bench b;
  const std::string name = b.Path("long");
  if (!WriteLongLinesPicture(name, (std::size_t{16} << 20) - 1)) {
    state.SkipWithError("no room for the picture");
    return;
  }
  LongLinesFigures last;
  for (auto _ : state) {
    int report[2];
    if (::pipe(report) != 0) {
      state.SkipWithError("no pipe");
      return;
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::close(report[0]);
      LongLinesFigures figures;
      FirstFailureTime failures;
      const ScopedFailureHandler trap(failures);
      Editor& editor = b.editor;
      editor.fileCommands = MakeFileCommands(b.file);
      editor.history.Start(editor.state.canvas);
      b.terminal.Type(name + "\r");
      editor.state.lastKey = "l";
      HandleKey(editor);
      const Canvas& canvas = editor.state.canvas;
      figures.layersBytes =
          canvas.glyphs.size() + canvas.foreCodes.size() + canvas.backCodes.size();
      b.console.MoveCursor(1, 1);
      const double start = ProcessCpuSeconds();
      for (int k = 0; k < 40; ++k) {
        editor.state.lastKey = "r";
        HandleKey(editor);
      }
      figures.stampsCpuMs = (ProcessCpuSeconds() - start) * 1000;
      for (int k = 40; k >= 1; --k) {
        editor.state.lastKey = std::string(console::keys::kAltZ);
        HandleKey(editor);
        if (canvas.glyphs[static_cast<std::size_t>(k - 1)] == '#') ++figures.stampsUndone;
      }
      figures.beyondUndone = editor.history.CanUndo();
      // The end of the program with one stamp done again: the picture is
      // not the one loaded, and its recovery copy is written.
      editor.state.lastKey = std::string(console::keys::kAltY);
      HandleKey(editor);
      ::setenv("XDG_STATE_HOME", b.dir.c_str(), 1);
      figures.recoveryCopyLeft = LeaveRecoveryCopy(editor.state);
      figures.failures = static_cast<int>(failures.codes.size());
      (void)!::write(report[1], &figures, sizeof figures);
      ::_exit(0);
    }
    ::close(report[1]);
    LongLinesFigures figures;
    const bool got = ::read(report[0], &figures, sizeof figures) == sizeof figures;
    ::close(report[0]);
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    if (!got) {
      state.SkipWithError("the child did not report");
      return;
    }
    figures.peakResidentKiB = usage.ru_maxrss;
    state.SetIterationTime(figures.stampsCpuMs / 1000);
    last = figures;
  }
  state.counters["stamps_cpu_ms"] = last.stampsCpuMs;
  state.counters["peak_rss_MiB"] = static_cast<double>(last.peakResidentKiB) / 1024;
  state.counters["layers_MiB"] = static_cast<double>(last.layersBytes) / (1 << 20);
  state.counters["stamps_undone"] = last.stampsUndone;
  state.counters["undo_past_stamps"] = last.beyondUndone ? 1 : 0;
  state.counters["recovery_copy"] = last.recoveryCopyLeft ? 1 : 0;
  state.counters["failures"] = last.failures;
}
BENCHMARK(BM_StampsAfterLongLinesLoad)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace glyphsmith
