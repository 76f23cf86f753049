#include <benchmark/benchmark.h>

#include <cstddef>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/key_names.h"
#include "console/terminal.h"
#include "editor/canvas.h"
#include "editor/editor.h"
#include "editor/editor_session.h"
#include "editor/key_dispatcher.h"
#include "editor/status_line.h"
#include "terminal/frame_renderer.h"
#include "terminal/terminal_caps.h"

namespace glyphsmith {

namespace {

// A terminal that never has keys and, when asked, turns each frame into the
// bytes a 256-colour xterm would be sent, keeping only their count: the
// benchmarks drive the dispatcher directly.
class BenchTerminal final : public console::Terminal {
 public:
  explicit BenchTerminal(bool render) : render_(render), renderer_(XtermCaps()) {}

  StartState Start() override { return {}; }
  void Show(const console::Frame& frame) override {
    if (!render_) return;
    out_.clear();
    renderer_.Render(frame, out_);
    lastFrameBytes_ = out_.size();
  }
  void End(const console::Frame&) override {}
  void TakeKeys(std::vector<std::string>&) override {}
  void AwaitKeys() override {}

  std::size_t lastFrameBytes() const { return lastFrameBytes_; }

 private:
  static terminal::TerminalCaps XtermCaps() {
    terminal::TerminalCaps caps;
    caps.colours = 256;
    caps.brightForeground = true;
    caps.blink = true;
    caps.unicode = true;
    return caps;
  }

  bool render_;
  terminal::FrameRenderer renderer_;
  std::string out_;
  std::size_t lastFrameBytes_ = 0;
};

// The editor as start-up leaves it: blank canvas, cleared screen, status line,
// cursor on (1, 1) in the pen colours.
struct BenchEditor {
  BenchTerminal terminal;
  console::Console console{terminal};
  Editor editor{console};

  explicit BenchEditor(bool render = false) : terminal(render) {
    ResetCanvas(editor.state.canvas);
    console.SetColors(1, 0);
    console.ClearScreen();
    DrawStatusLine(console, editor.state.pen);
    console.MoveCursor(1, 1);
    console.SetCursorShape(1, 7, 8);
    console.SetColors(editor.state.pen.foreground, editor.state.pen.background);
  }

  // What the terminal is sent for the screen as it now stands: the console
  // shows the frame when the program polls for a key.
  std::size_t PresentBytes() {
    console.PollKey();
    return terminal.lastFrameBytes();
  }
};

// Every cell different from its neighbours: glyphs cycling through printable
// bytes, all 32 foregrounds and 8 backgrounds, so each cell changes colour.
void FillVariedPicture(Canvas& canvas) {
  for (std::size_t i = 0; i < canvas.glyphs.size(); ++i) {
    canvas.glyphs[i] = static_cast<char>(32 + (i * 7) % 224);
    canvas.foreCodes[i] = static_cast<char>(kColourCodeBase + static_cast<int>((i * 5) % 32));
    canvas.backCodes[i] = static_cast<char>(kColourCodeBase + static_cast<int>((i * 3) % 8));
  }
}

// One "a" stamp in the middle of the picture: the cursor is put back on the
// same cell first so that every iteration does the same work.
void BM_DispatchStamp(benchmark::State& state) {
  BenchEditor bench;
  bench.editor.state.lastKey.assign(1, 'a');
  for (auto _ : state) {
    bench.console.MoveCursor(12, 40);
    DispatchKey(bench.editor);
  }
  benchmark::DoNotOptimize(bench.editor.state.canvas.glyphs.data());
}
BENCHMARK(BM_DispatchStamp);

// A stamp as the main loop handles it, the undo history taking its step: the
// stamps alternate between two glyphs so that every key changes the cell, and
// the history runs full and drops its oldest steps as it goes.
void BM_HandleStampKey(benchmark::State& state) {
  BenchEditor bench;
  bench.editor.history.Start(bench.editor.state.canvas);
  const std::string stamps[2] = {"a", "q"};
  std::size_t next = 0;
  for (auto _ : state) {
    bench.editor.state.lastKey = stamps[next];
    next ^= 1;
    bench.console.MoveCursor(12, 40);
    HandleKey(bench.editor);
  }
  benchmark::DoNotOptimize(bench.editor.state.canvas.glyphs.data());
  state.counters["steps_kept"] = static_cast<double>(bench.editor.history.undoSteps());
}
BENCHMARK(BM_HandleStampKey);

// Undo and redo of one stamp, each redrawing the whole picture as a load does.
void BM_UndoRedoStamp(benchmark::State& state) {
  BenchEditor bench;
  FillVariedPicture(bench.editor.state.canvas);
  bench.editor.history.Start(bench.editor.state.canvas);
  bench.editor.state.lastKey = "a";
  bench.console.MoveCursor(12, 40);
  HandleKey(bench.editor);
  const std::string keys[2] = {std::string(console::keys::kAltZ),
                               std::string(console::keys::kAltY)};
  std::size_t next = 0;
  for (auto _ : state) {
    bench.editor.state.lastKey = keys[next];
    next ^= 1;
    HandleKey(bench.editor);
  }
  benchmark::DoNotOptimize(bench.console.CellChar(12, 40));
}
BENCHMARK(BM_UndoRedoStamp);

// The redraw of a whole varied picture that load and import make.
void BM_DrawCanvasVaried(benchmark::State& state) {
  BenchEditor bench;
  FillVariedPicture(bench.editor.state.canvas);
  for (auto _ : state) {
    bench.console.MoveCursor(1, 1);
    DrawCanvas(bench.console, bench.editor.state.canvas);
  }
  benchmark::DoNotOptimize(bench.console.CellChar(24, 80));
}
BENCHMARK(BM_DrawCanvasVaried);

// Terminal output for one stamp: the first full frame has been sent, then one
// cell changes. Stamps alternate between two glyphs so that every frame has a
// changed cell.
void BM_StampFrameBytes(benchmark::State& state) {
  BenchEditor bench(/*render=*/true);
  bench.PresentBytes();
  const std::string stamps[2] = {"a", "q"};
  std::size_t bytes = 0;
  std::size_t next = 0;
  for (auto _ : state) {
    bench.editor.state.lastKey = stamps[next];
    next ^= 1;
    bench.console.MoveCursor(12, 40);
    DispatchKey(bench.editor);
    bytes = bench.PresentBytes();
  }
  state.counters["bytes_per_frame"] = static_cast<double>(bytes);
}
BENCHMARK(BM_StampFrameBytes);

// Terminal output for a varied picture drawn over the start-up screen, as a
// load makes it: the start-up frame has been sent, then DrawCanvas and the
// next frame. The start-up screen is put back, untimed, before each round.
void BM_DrawCanvasFrameBytes(benchmark::State& state) {
  BenchEditor bench(/*render=*/true);
  FillVariedPicture(bench.editor.state.canvas);
  std::size_t bytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    bench.console.SetColors(1, 0);
    bench.console.ClearScreen();
    DrawStatusLine(bench.console, bench.editor.state.pen);
    bench.console.MoveCursor(1, 1);
    bench.PresentBytes();
    state.ResumeTiming();
    DrawCanvas(bench.console, bench.editor.state.canvas);
    bytes = bench.PresentBytes();
  }
  state.counters["bytes_per_frame"] = static_cast<double>(bytes);
}
BENCHMARK(BM_DrawCanvasFrameBytes);

}  // namespace

}  // namespace glyphsmith
