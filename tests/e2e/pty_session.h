#pragma once

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// A program running in a pseudo-terminal whose output is read through a real
// terminal emulator (libvterm), so tests see the screen a user would see.
//
// Coordinates are 1-based, row before column, like the program's own. Colours
// are given in the PC numbering (0 black, 1 blue, 2 green, 3 cyan, 4 red,
// 5 magenta, 6 brown, 7 white, 8-15 the bright forms); a colour the emulator
// holds that has no PC number (256-colour index above 15, direct RGB) reads
// as -1.

struct VTerm;
struct VTermScreen;

namespace glyphsmith::e2e {

using Millis = std::chrono::milliseconds;

// Start-up may be slow when the program runs under AddressSanitizer.
inline constexpr Millis kStartTimeout{10000};
inline constexpr Millis kDefaultTimeout{5000};

// Key presses as an xterm-compatible terminal sends them.
struct Key {
  static constexpr std::string_view kEsc = "\x1b";
  static constexpr std::string_view kEnter = "\r";
  static constexpr std::string_view kTab = "\t";
  static constexpr std::string_view kBackspace = "\x7f";

  static constexpr std::string_view kUp = "\x1b[A";
  static constexpr std::string_view kDown = "\x1b[B";
  static constexpr std::string_view kRight = "\x1b[C";
  static constexpr std::string_view kLeft = "\x1b[D";
  static constexpr std::string_view kHome = "\x1b[H";
  static constexpr std::string_view kEnd = "\x1b[F";
  // The same keys in application cursor mode (DECCKM set).
  static constexpr std::string_view kUpApp = "\x1bOA";
  static constexpr std::string_view kDownApp = "\x1bOB";
  static constexpr std::string_view kRightApp = "\x1bOC";
  static constexpr std::string_view kLeftApp = "\x1bOD";

  static constexpr std::string_view kInsert = "\x1b[2~";
  static constexpr std::string_view kDelete = "\x1b[3~";
  static constexpr std::string_view kPageUp = "\x1b[5~";
  static constexpr std::string_view kPageDown = "\x1b[6~";

  static constexpr std::string_view kF1 = "\x1bOP";
  static constexpr std::string_view kF2 = "\x1bOQ";
  static constexpr std::string_view kF3 = "\x1bOR";
  static constexpr std::string_view kF4 = "\x1bOS";
  static constexpr std::string_view kF5 = "\x1b[15~";
  static constexpr std::string_view kF6 = "\x1b[17~";
  static constexpr std::string_view kF7 = "\x1b[18~";
  static constexpr std::string_view kF8 = "\x1b[19~";
  static constexpr std::string_view kF9 = "\x1b[20~";
  static constexpr std::string_view kF10 = "\x1b[21~";
  static constexpr std::string_view kF11 = "\x1b[23~";
  static constexpr std::string_view kF12 = "\x1b[24~";
  // F1 to F4 as VT220-style terminals send them (rxvt, PuTTY, screen and tmux
  // under some TERM settings).
  static constexpr std::string_view kF1Vt = "\x1b[11~";
  static constexpr std::string_view kF2Vt = "\x1b[12~";
  static constexpr std::string_view kF3Vt = "\x1b[13~";
  static constexpr std::string_view kF4Vt = "\x1b[14~";
  // F1 to F4 as the Linux console sends them.
  static constexpr std::string_view kF1Linux = "\x1b[[A";
  static constexpr std::string_view kF2Linux = "\x1b[[B";
  static constexpr std::string_view kF3Linux = "\x1b[[C";
  static constexpr std::string_view kF4Linux = "\x1b[[D";

  // Modifier bits; xterm sends 1 + their sum as the modifier parameter.
  enum Modifier : int { kShift = 1, kAlt = 2, kCtrl = 4 };

  // The xterm form of `key` with modifiers: "\x1bOP" becomes "\x1b[1;2P" for
  // Shift, "\x1b[A" becomes "\x1b[1;5A" for Ctrl, "\x1b[15~" becomes
  // "\x1b[15;3~" for Alt. A plain character with only kAlt becomes Esc and the
  // character.
  static std::string With(int modifiers, std::string_view key);
};

struct ScreenCell {
  std::string glyph;  // UTF-8; a blank for an empty cell, "" right of a wide character
  int fg = 7;
  int bg = 0;
  bool blink = false;
  bool bold = false;
  bool reverse = false;
};

struct ScreenPos {
  int row = 0;
  int col = 0;
  friend bool operator==(const ScreenPos&, const ScreenPos&) = default;
};
std::ostream& operator<<(std::ostream& out, const ScreenPos& pos);

struct ExitStatus {
  bool exited = false;  // ended by exit(); otherwise killed by `signal`
  int code = 0;
  int signal = 0;

  bool ExitedWith(int status) const { return exited && code == status; }
  bool KilledBy(int sig) const { return !exited && signal == sig; }
};
std::ostream& operator<<(std::ostream& out, const ExitStatus& status);

struct PtyOptions {
  std::string program = GLYPHSMITH_BINARY;
  std::vector<std::string> args;  // without the program name
  int rows = 25;
  int cols = 80;
  std::string term = "xterm-256color";
  // Bytes fed to the emulator before the program starts, as if an earlier
  // program had printed them (use "\r\n" for a line end). The cursor is left
  // where they leave it.
  std::string earlierContent;
  // Further NAME=value entries for the program's otherwise clean environment;
  // an entry replaces the session's own of the same name (HOME below).
  std::vector<std::string> extraEnv;
  // The program's home: HOME names it and XDG_STATE_HOME its "state" folder,
  // so that nothing the program keeps lands in the home of whoever runs the
  // tests. Empty: a fresh folder of the session's own, removed with it.
  std::string home;
  // The program starts with SIGHUP ignored, as under nohup.
  bool ignoreHangUp = false;
  // Runs the program as this user (and group of the same number), for cases
  // that need permission bits to count while the tests run as root.
  std::optional<uid_t> runAsUser;
  // Resource limits the program starts under, soft and hard alike, as
  // `ulimit` sets them in a shell: {RLIMIT_FSIZE, bytes}, {RLIMIT_AS, bytes}.
  std::vector<std::pair<int, std::uint64_t>> limits;
  // The program's working directory; empty for the test's own.
  std::string workDir;
  // Runs the program as a job of a session leader that stays alive, as a
  // shell with job control would: its process group is then not orphaned, so
  // the kernel really stops it on SIGTSTP. Like a shell, the leader takes the
  // terminal's foreground while the job is stopped, and gives it back with a
  // SIGCONT on Resume. The leader ends as the program did.
  bool asJob = false;
};

class PtySession {
 public:
  explicit PtySession(PtyOptions options = {});
  // Convenience: the built program with these arguments and default options.
  explicit PtySession(std::vector<std::string> args);
  // Kills the program's whole process group if anything of it is still alive
  // and reaps the program.
  ~PtySession();

  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  // Writes bytes to the program's terminal input as they are.
  void Send(std::string_view bytes);
  // The same for input larger than the terminal buffers: the program's output
  // is read while the bytes go in, so neither side waits for the other.
  // Returns whether all of it went in within `timeout`.
  bool SendPumping(std::string_view bytes, Millis timeout = kDefaultTimeout);
  // Resizes the terminal, as a user dragging the window would: the emulator
  // takes the new size and the program is told with SIGWINCH.
  void Resize(int rows, int cols);
  // Sends each key with its own write, pumping output for `gap` in between, so
  // that a program that separates keys by timing sees separate presses.
  void SendKeys(std::initializer_list<std::string_view> keys, Millis gap = Millis{100});

  // Reads the program's output into the emulator until `done` holds on the
  // screen or `timeout` passes. Returns whether it holds. Once the program's
  // side of the terminal is closed the screen cannot change, and the answer is
  // given at once.
  bool WaitFor(const std::function<bool(const PtySession&)>& done,
               Millis timeout = kDefaultTimeout);
  bool WaitForText(int row, int col, std::string_view text, Millis timeout = kDefaultTimeout);
  // Waits until no output has arrived for `quiet`.
  bool WaitForScreenStable(Millis quiet = Millis{300}, Millis timeout = kDefaultTimeout);
  // Reads whatever output arrives within `duration`.
  void PumpFor(Millis duration);

  ScreenCell Cell(int row, int col) const;
  // The glyphs of `count` cells from (row, col).
  std::string Text(int row, int col, int count) const;
  // The whole row with trailing blanks removed.
  std::string RowText(int row) const;
  // Every row with its number, the cursor and the modes, for failure messages.
  std::string ScreenDump() const;
  // Every cell's glyph, colours and blink, for comparing whole screens.
  std::string Snapshot() const;

  ScreenPos CursorPos() const;
  bool CursorVisible() const { return cursorVisible_; }
  int CursorShape() const { return cursorShape_; }  // VTERM_PROP_CURSORSHAPE_*, 0 if never set
  bool AltScreen() const { return altScreen_; }
  // The terminal's line discipline as the program has set it (readable as
  // long as the session has not hung up): whether input is raw, that is
  // neither line-buffered nor echoed, and whether every mode is back as the
  // program found it.
  bool KeyboardRaw() const;
  bool ModesAsFound() const;
  bool AltScreenEverUsed() const { return altScreenEverUsed_; }
  int Bells() const { return bells_; }
  // Every byte the program wrote to the terminal so far.
  const std::string& Transcript() const { return transcript_; }

  // The peak resident memory of the program in KiB, as its reaping reported
  // it (ru_maxrss); nothing before then. Linux keeps in it the high-water mark
  // of the forked copy of this process from before the program started, so it
  // only bounds the program's own peak from above; /proc/<pid>/status VmHWM,
  // read while the program runs, is the program's alone.
  std::optional<long> MaxResidentKiB() const { return maxResidentKiB_; }

  // The program's home (PtyOptions::home, or the session's own).
  const std::string& home() const { return home_; }

  int rows() const { return rows_; }
  int cols() const { return cols_; }
  // The program's process (under asJob, the job's, not its leader's).
  pid_t pid() const { return programPid_; }

  // Delivers `sig` to the program.
  void Kill(int sig);
  // Under asJob: whether the leader has taken the terminal's foreground, as a
  // shell does once its job has stopped.
  bool LeaderInForeground() const;
  // Under asJob, the shell's `fg`: the leader gives the job the foreground
  // again, then continues it.
  void Resume();
  // Closes the terminal's master side: the program sees a hang-up. The screen
  // stays as it was last read.
  void HangUp();
  // Waits for the program to end and reaps it, reading its last output first.
  std::optional<ExitStatus> WaitForExit(Millis timeout = kDefaultTimeout);
  bool Running();
  // True once the program has been reaped and nothing else is left in its
  // process group. Whatever the program leaves behind is reaped by this test
  // process (it makes itself the subreaper of the programs it starts).
  bool NoProcessLeft();

 private:
  void Start(const PtyOptions& options);
  // Waits up to `wait` for output and feeds what arrives to the emulator.
  // Returns whether any arrived.
  bool Pump(Millis wait);
  void Feed(const char* bytes, std::size_t length);
  void Reap(bool block);

  friend struct EmulatorCallbacks;

  int rows_ = 25;
  int cols_ = 80;
  std::string home_;
  bool ownsHome_ = false;
  VTerm* vterm_ = nullptr;
  VTermScreen* screen_ = nullptr;
  int master_ = -1;
  pid_t pid_ = -1;         // the process this session reaps
  pid_t programPid_ = -1;  // the program itself: pid_, or the job under asJob
  bool eof_ = false;
  termios foundModes_{};
  std::optional<ExitStatus> exitStatus_;
  std::optional<long> maxResidentKiB_;
  std::chrono::steady_clock::time_point lastOutput_;

  bool cursorVisible_ = true;
  int cursorShape_ = 0;
  bool altScreen_ = false;
  bool altScreenEverUsed_ = false;
  int bells_ = 0;
  std::string transcript_;
};

}  // namespace glyphsmith::e2e
