#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/terminal.h"
#include "dialogs/error_trap.h"
#include "editor/canvas.h"
#include "editor/editor.h"
#include "errors/step.h"
#include "files/picture_file.h"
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

}  // namespace

}  // namespace glyphsmith
