#include "dialogs/error_trap.h"

#include <new>
#include <string>

#include "console/cell.h"
#include "console/key_names.h"
#include "console/screen_pages.h"
#include "dialogs/framed_panel.h"
#include "editor/status_line.h"
#include "errors/failure.h"

namespace glyphsmith {

namespace {

constexpr int kBarForeground = 7;
constexpr int kBarBackground = 0;

}  // namespace

ErrorTrap::~ErrorTrap() {
  if (armed_) InstallFailureHandler(previous_);
}

void ArmErrorTrap(ErrorTrap& trap) {
  if (trap.armed_) return;
  trap.previous_ = InstallFailureHandler(&trap);
  trap.armed_ = true;
}

void ErrorTrap::HandleFailure(int code) {
  // One bar at a time: a failure met while the bar is up is not trapped.
  if (handling_) throw UntrappedFailure{code};
  try {
    ShowBar(code);
  } catch (const Failure& failure) {
    throw UntrappedFailure{failure.code()};
  } catch (const std::bad_alloc&) {
    throw UntrappedFailure{CodeNumber(FailureCode::kOutOfMemory)};
  }
}

// The steps are not wrapped in RunStep: a failure here has no bar to go to.
void ErrorTrap::ShowBar(int code) {
  console::Console& con = editor_.console;
  EditorState& st = editor_.state;

  // 1.
  handling_ = true;
  code_ = code;
  const int row = con.CursorRow();
  const int col = con.CursorCol();
  // A failure while a hidden page is written (the import lays its text out on
  // one) would put the bar where nobody sees it: it goes on the page shown,
  // and the hidden page is taken up again before the cursor is put back.
  const int writtenPage = con.screen().activePage();
  const int shownPage = con.screen().visualPage();
  if (writtenPage != shownPage) con.SelectPages(shownPage, shownPage);
  // 2.
  con.CopyPage(console::kShownPage, console::kErrorBarPage);
  // 3.
  con.SetColors(kBarForeground, kBarBackground);
  // 4.
  DrawPanel(con, 23, 1, 25, 80, kDoubleLine);
  // 5.
  con.MoveCursor(24, 2);
  con.PutText("An error occured while ");
  con.PutText(st.activityLabel);
  con.PutText(". Any key returns, Esc exits.");
  // 6. The key lands in lastKey, where the interrupted work's later tests see it.
  do {
    st.lastKey = con.PollKey();
  } while (st.lastKey.empty());
  // 7. Only the one-byte Esc quits; extended keys start with 0 and go on.
  if (st.lastKey == console::keys::kEsc) Quit();
  // 8.
  con.CopyPage(console::kErrorBarPage, console::kShownPage);
  // 9. Only a colour picked from a malformed picture can leave the pen outside
  // the console's ranges; it would stop the program here and lose the picture,
  // so such a pen becomes 7 on 0 first and the swatch says so.
  if (!console::ColoursInRange(st.pen.foreground, st.pen.background)) {
    st.pen.foreground = 7;
    st.pen.background = 0;
    ShowSwatch(con, st.pen);
  }
  con.SetColors(st.pen.foreground, st.pen.background);
  if (writtenPage != shownPage) con.SelectPages(writtenPage, shownPage);
  // 10.
  con.MoveCursor(row, col);
  // 11.
  handling_ = false;
  code_ = 0;
}

void ErrorTrap::Quit() {
  console::Console& con = editor_.console;
  // 1. The cursor stays where the bar's text ended, so the report below starts
  // on a fresh line and scrolls the start screen up.
  con.CopyPage(console::kStartScreenPage, console::kShownPage);
  // 2.
  con.PutText("Glyphsmith encountered errors. Code:");
  // 3.
  con.PutLine(" " + std::to_string(code_) + " ");
  // 4.
  con.PutLine("");
  // 5. The code is the exit status, so scripts see that the program failed.
  throw ProgramEnd{code_};
}

}  // namespace glyphsmith
