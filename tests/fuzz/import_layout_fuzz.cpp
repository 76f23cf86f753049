// Built and run by scripts/run-fuzzers.sh.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/screen_pages.h"
#include "editor/canvas.h"
#include "editor/editor.h"
#include "errors/failure.h"
#include "errors/step.h"
#include "files/host_file.h"
#include "files/text_import.h"
#include "support/fake_terminal.h"

namespace {

using glyphsmith::Fail;
using glyphsmith::FailureCode;
namespace console = glyphsmith::console;

constexpr auto kCells = static_cast<std::size_t>(glyphsmith::kCanvasCells);

// Nothing can fail on a file held in memory: any failure is a fault.
class NoFailures final : public glyphsmith::FailureHandler {
 public:
  void HandleFailure(int) override { std::abort(); }
};

// The input as a file opened for raw access. At the close, while the layout
// page is still the one written, it keeps what the pages hold.
class MemoryFile final : public glyphsmith::HostFile {
 public:
  MemoryFile(std::string_view bytes, const console::Console& con) : bytes_(bytes), console_(con) {}

  console::PageCells shownAtClose{};
  int activeAtClose = -1;
  int visualAtClose = -1;
  std::size_t largestRead = 0;

  void OpenForWriting(std::string_view, glyphsmith::WriteMode, std::int64_t) override {
    std::abort();
  }
  void OpenForReading(std::string_view) override { std::abort(); }
  void OpenForRawAccess(std::string_view) override { open_ = true; }
  void Write(std::string_view) override { std::abort(); }
  std::string ReadLine() override { std::abort(); }
  std::int32_t Length() override {
    if (!open_) Fail(FailureCode::kBadFileNameOrNumber);
    return static_cast<std::int32_t>(bytes_.size());
  }
  std::string ReadBytes(std::int64_t offset, std::size_t count) override {
    if (!open_ || offset != 0) std::abort();
    largestRead = std::max(largestRead, count);
    return std::string(bytes_.substr(0, count));
  }
  void Close() override {
    shownAtClose = console_.screen().page(console::kShownPage);
    activeAtClose = console_.screen().activePage();
    visualAtClose = console_.screen().visualPage();
    open_ = false;
  }
  void Abandon() noexcept override { open_ = false; }
  bool IsOpen() const override { return open_; }

 private:
  std::string_view bytes_;
  const console::Console& console_;
  bool open_ = false;
};

void Check(bool holds) {
  if (!holds) std::abort();
}

bool IsGlyphOrLineEnd(unsigned char c) {
  switch (c) {
    case 7:
    case 9:
    case 11:
    case 12:
    case 28:
    case 29:
    case 30:
    case 31:
      return false;
    default:
      return true;
  }
}

// Imports `bytes` on a fresh editor and checks what must hold for any file;
// returns the glyph layer.
std::string ImportAndCheck(std::string_view bytes) {
  glyphsmith::testing::FakeTerminal terminal;
  console::Console con(terminal);
  glyphsmith::Editor editor(con);
  glyphsmith::ResetCanvas(editor.state.canvas);
  con.MoveCursor(7, 11);
  con.SetCursorShape(1, 7, 8);
  MemoryFile file(bytes, con);
  terminal.Type("f");
  terminal.Press(glyphsmith::testing::key::kEnter);
  glyphsmith::ImportText(editor, file);

  const glyphsmith::Canvas& canvas = editor.state.canvas;
  Check(canvas.glyphs.size() == kCells);
  Check(canvas.foreCodes == std::string(kCells, static_cast<char>(107)));
  Check(canvas.backCodes == std::string(kCells, static_cast<char>(100)));
  Check(editor.state.pen.foreground == 7 && editor.state.pen.background == 0);
  Check(file.largestRead <= kCells);

  // The layout went to page 1 alone: page 0 is the prompt's last frame with
  // "Importing..." over its first twelve cells.
  Check(file.activeAtClose == console::kDialogPage && file.visualAtClose == console::kShownPage);
  console::PageCells want = terminal.shownCells();
  const std::string_view progress = "Importing...";
  for (std::size_t i = 0; i < progress.size(); ++i)
    want[i] = {static_cast<std::uint8_t>(progress[i]), 14};
  Check(file.shownAtClose == want);
  Check(con.screen().activePage() == console::kShownPage);
  Check(con.CursorRow() == 7 && con.CursorCol() == 11);
  Check(editor.state.activityLabel == "UNKNOWN");
  return canvas.glyphs;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  NoFailures noFailures;
  glyphsmith::ScopedFailureHandler handler(noFailures);
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::string layer = ImportAndCheck(bytes);

  // With no code that moves the cursor on its own and no lone carriage
  // return, cursor and counter stay in step: every row ends in column 80 and
  // the last cell comes from the padding.
  const std::string_view read = bytes.substr(0, kCells);
  bool inStep = std::all_of(read.begin(), read.end(),
                            [](char c) { return IsGlyphOrLineEnd(static_cast<unsigned char>(c)); });
  for (std::size_t p = 0; p < read.size(); ++p) {
    if (read[p] == '\r' && (p + 1 >= read.size() || read[p + 1] != '\n')) inStep = false;
  }
  if (inStep) {
    Check(layer.back() == ' ');
    for (std::size_t i = 0; i < kCells; ++i) {
      if (layer[i] == '\n') Check(i % 80 == 79);
    }
  }

  // An imported layer holds no carriage return directly before a line feed,
  // and every line feed in it was reached with the page-1 cursor on column 80,
  // so importing it again (as its export would be) gives it back.
  Check(layer.find("\r\n") == std::string::npos);
  const std::string again = ImportAndCheck(layer);
  Check(again.compare(0, kCells - 1, layer, 0, kCells - 1) == 0);
  Check(again.back() == ' ');
  return 0;
}
