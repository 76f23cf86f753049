#include "e2e/pty_session.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace glyphsmith::e2e {

namespace {

using Clock = std::chrono::steady_clock;

// ANSI colour order (black, red, green, yellow, blue, magenta, cyan, white)
// to the PC order (black, blue, green, cyan, red, magenta, brown, white).
constexpr std::array<int, 8> kAnsiToPc = {0, 4, 2, 6, 1, 5, 3, 7};

// The PC number of an emulator colour. A bold foreground in one of the eight
// base colours is shown bright, as terminals traditionally do.
int PcColour(const VTermColor& colour, bool foreground, bool bold) {
  const bool isDefault =
      foreground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour);
  int pc = -1;
  if (isDefault) {
    pc = foreground ? 7 : 0;
  } else if (VTERM_COLOR_IS_INDEXED(&colour)) {
    const int index = colour.indexed.idx;
    if (index < 8) {
      pc = kAnsiToPc[static_cast<std::size_t>(index)];
    } else if (index < 16) {
      pc = kAnsiToPc[static_cast<std::size_t>(index - 8)] + 8;
    }
  }
  if (foreground && bold && pc >= 0 && pc < 8) pc += 8;
  return pc;
}

void AppendUtf8(std::string& out, std::uint32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

void WriteAll(int fd, const char* bytes, std::size_t length) {
  while (length > 0) {
    const ssize_t written = ::write(fd, bytes, length);
    if (written > 0) {
      bytes += written;
      length -= static_cast<std::size_t>(written);
    } else if (written < 0 && errno == EAGAIN) {
      pollfd pfd{fd, POLLOUT, 0};
      ::poll(&pfd, 1, 100);
    } else if (written < 0 && errno == EINTR) {
      continue;
    } else {
      return;  // the program's side is gone; nothing can read the bytes
    }
  }
}

std::vector<std::string> CleanEnvironment(const PtyOptions& options, const std::string& home) {
  std::vector<std::string> env = {"TERM=" + options.term, "LANG=C.UTF-8",
                                  "LC_ALL=C.UTF-8",       "PATH=/usr/local/bin:/usr/bin:/bin",
                                  "HOME=" + home,         "XDG_STATE_HOME=" + home + "/state"};
  // The sanitizer runtime's settings change how a fault is reported, never
  // what the program does, so a developer's choice is kept.
  for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
    if (const char* value = std::getenv(name)) env.push_back(std::string(name) + "=" + value);
  }
  // getenv takes the first entry of a name, so a replaced one goes.
  for (const std::string& extra : options.extraEnv) {
    const std::string name = extra.substr(0, extra.find('=') + 1);
    std::erase_if(env, [&](const std::string& entry) { return entry.starts_with(name); });
  }
  env.insert(env.end(), options.extraEnv.begin(), options.extraEnv.end());
  return env;
}

}  // namespace

// The emulator's callbacks, with access to the session they report to.
struct EmulatorCallbacks {
  static int SetTermProp(VTermProp prop, VTermValue* value, void* user) {
    auto* session = static_cast<PtySession*>(user);
    switch (prop) {
      case VTERM_PROP_CURSORVISIBLE:
        session->cursorVisible_ = value->boolean != 0;
        break;
      case VTERM_PROP_ALTSCREEN:
        session->altScreen_ = value->boolean != 0;
        session->altScreenEverUsed_ = session->altScreenEverUsed_ || session->altScreen_;
        break;
      case VTERM_PROP_CURSORSHAPE:
        session->cursorShape_ = value->number;
        break;
      default:
        break;
    }
    return 1;
  }

  static int Bell(void* user) {
    ++static_cast<PtySession*>(user)->bells_;
    return 1;
  }

  // What the emulator answers to the program's queries (cursor position,
  // device attributes) goes back as terminal input, as from a real terminal.
  static void Output(const char* bytes, std::size_t length, void* user) {
    auto* session = static_cast<PtySession*>(user);
    if (session->master_ >= 0) WriteAll(session->master_, bytes, length);
  }
};

std::string Key::With(int modifiers, std::string_view key) {
  const std::string parameter = std::to_string(1 + modifiers);
  if (key.size() == 3 && key[0] == '\x1b' && (key[1] == 'O' || key[1] == '[')) {
    return "\x1b[1;" + parameter + key[2];
  }
  if (key.size() >= 4 && key.substr(0, 2) == "\x1b[" && key.back() == '~') {
    return std::string(key.substr(0, key.size() - 1)) + ";" + parameter + "~";
  }
  if (key.size() == 1 && key[0] != '\x1b' && modifiers == kAlt) {
    return "\x1b" + std::string(key);
  }
  throw std::invalid_argument("Key::With: no modified form for this key");
}

std::ostream& operator<<(std::ostream& out, const ScreenPos& pos) {
  return out << "(" << pos.row << ", " << pos.col << ")";
}

std::ostream& operator<<(std::ostream& out, const ExitStatus& status) {
  if (status.exited) return out << "exit status " << status.code;
  return out << "killed by signal " << status.signal << " (" << ::strsignal(status.signal) << ")";
}

PtySession::PtySession(PtyOptions options) {
  Start(options);
}

PtySession::PtySession(std::vector<std::string> args) {
  PtyOptions options;
  options.args = std::move(args);
  Start(options);
}

PtySession::~PtySession() {
  if (pid_ > 0) {
    Reap(false);
    // While the program is unreaped its pid cannot be reused, and while its
    // group has members the group id cannot, so the signal reaches only what
    // this session started.
    if (!exitStatus_ || !NoProcessLeft()) {
      ::kill(-pid_, SIGKILL);
      if (programPid_ != pid_) ::kill(-programPid_, SIGKILL);
    }
    Reap(true);
    while (::waitpid(-pid_, nullptr, 0) > 0 || errno == EINTR) {
    }
  }
  if (master_ >= 0) ::close(master_);
  if (vterm_ != nullptr) vterm_free(vterm_);
  if (ownsHome_) {
    std::error_code ignored;
    std::filesystem::remove_all(home_, ignored);
  }
}

void PtySession::Start(const PtyOptions& options) {
  rows_ = options.rows;
  cols_ = options.cols;
  home_ = options.home;
  if (home_.empty()) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "glyphsmith-home-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
      throw std::runtime_error(std::string("mkdtemp: ") + std::strerror(errno));
    }
    home_ = pattern;
    ownsHome_ = true;
  }
  // Orphans of the program come to this process instead of the system's init,
  // so they can be seen and reaped without depending on how init behaves.
  [[maybe_unused]] static const bool subreaper = ::prctl(PR_SET_CHILD_SUBREAPER, 1) == 0;

  vterm_ = vterm_new(rows_, cols_);
  vterm_set_utf8(vterm_, 1);
  vterm_output_set_callback(vterm_, &EmulatorCallbacks::Output, this);
  screen_ = vterm_obtain_screen(vterm_);
  static const VTermScreenCallbacks kScreenCallbacks = {
      .damage = nullptr,
      .moverect = nullptr,
      .movecursor = nullptr,
      .settermprop = &EmulatorCallbacks::SetTermProp,
      .bell = &EmulatorCallbacks::Bell,
      .resize = nullptr,
      .sb_pushline = nullptr,
      .sb_popline = nullptr,
  };
  vterm_screen_set_callbacks(screen_, &kScreenCallbacks, this);
  vterm_screen_enable_altscreen(screen_, 1);
  vterm_screen_reset(screen_, 1);
  if (!options.earlierContent.empty()) {
    vterm_input_write(vterm_, options.earlierContent.data(), options.earlierContent.size());
  }

  // Everything the child needs is built before the fork: after it, only
  // async-signal-safe calls are allowed.
  std::vector<std::string> argStrings;
  argStrings.push_back(options.program);
  argStrings.insert(argStrings.end(), options.args.begin(), options.args.end());
  std::vector<char*> argv;
  for (std::string& arg : argStrings)
    argv.push_back(arg.data());
  argv.push_back(nullptr);
  std::vector<std::string> envStrings = CleanEnvironment(options, home_);
  std::vector<char*> envp;
  for (std::string& entry : envStrings)
    envp.push_back(entry.data());
  envp.push_back(nullptr);

  // The kernel's defaults for a new terminal, made explicit so that they are
  // known exactly however soon the program changes them.
  {
    int probeMaster = -1;
    int probeSlave = -1;
    if (::openpty(&probeMaster, &probeSlave, nullptr, nullptr, nullptr) != 0) {
      throw std::runtime_error(std::string("openpty: ") + std::strerror(errno));
    }
    ::tcgetattr(probeSlave, &foundModes_);
    ::close(probeSlave);
    ::close(probeMaster);
  }
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows_);
  size.ws_col = static_cast<unsigned short>(cols_);
  pid_ = ::forkpty(&master_, nullptr, &foundModes_, &size);
  if (pid_ < 0) throw std::runtime_error(std::string("forkpty: ") + std::strerror(errno));
  if (pid_ == 0) {
    // Ignored signals and the signal mask survive exec; the program starts
    // with neither.
    struct sigaction dflt {};
    dflt.sa_handler = SIG_DFL;
    for (int sig = 1; sig < NSIG; ++sig)
      ::sigaction(sig, &dflt, nullptr);
    sigset_t none;
    ::sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    if (options.ignoreHangUp) ::signal(SIGHUP, SIG_IGN);
    // The signals whose default action dumps core leave no core file behind.
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    for (const auto& [resource, value] : options.limits) {
      const rlimit limit{static_cast<rlim_t>(value), static_cast<rlim_t>(value)};
      if (::setrlimit(static_cast<decltype(RLIMIT_AS)>(resource), &limit) != 0) ::_exit(123);
    }
    if (options.runAsUser) {
      const uid_t user = *options.runAsUser;
      if (::setgroups(0, nullptr) != 0 || ::setgid(user) != 0 || ::setuid(user) != 0) {
        ::_exit(124);
      }
    }
    if (!options.workDir.empty() && ::chdir(options.workDir.c_str()) != 0) ::_exit(126);
    if (options.asJob) {
      // The job takes the foreground itself as well as being given it, so it
      // holds it before the program runs whichever process gets there first.
      const pid_t job = ::fork();
      if (job == 0) {
        ::setpgid(0, 0);
        sigset_t ttou;
        ::sigemptyset(&ttou);
        ::sigaddset(&ttou, SIGTTOU);
        ::sigprocmask(SIG_BLOCK, &ttou, nullptr);
        ::tcsetpgrp(STDIN_FILENO, ::getpid());
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
      }
      if (job < 0) ::_exit(125);
      ::setpgid(job, job);
      // The leader runs in the background while the job has the terminal, so
      // its own tcsetpgrp calls would stop it by SIGTTOU. SIGUSR1 is the
      // test's `fg`, taken with sigwait.
      sigset_t held;
      ::sigemptyset(&held);
      ::sigaddset(&held, SIGTTOU);
      ::sigaddset(&held, SIGUSR1);
      ::sigprocmask(SIG_BLOCK, &held, nullptr);
      sigset_t resume;
      ::sigemptyset(&resume);
      ::sigaddset(&resume, SIGUSR1);
      ::tcsetpgrp(STDIN_FILENO, job);
      int status = 0;
      for (;;) {
        if (::waitpid(job, &status, WUNTRACED) < 0) {
          if (errno == EINTR) continue;
          ::_exit(125);
        }
        if (!WIFSTOPPED(status)) break;
        ::tcsetpgrp(STDIN_FILENO, ::getpgrp());
        int sig = 0;
        ::sigwait(&resume, &sig);
        ::tcsetpgrp(STDIN_FILENO, job);
        ::kill(-job, SIGCONT);
      }
      if (WIFEXITED(status)) ::_exit(WEXITSTATUS(status));
      // Ended by a signal: the leader ends by the same one.
      ::kill(::getpid(), WTERMSIG(status));
      ::_exit(128 + WTERMSIG(status));
    }
    ::execve(argv[0], argv.data(), envp.data());
    static constexpr char kFailed[] = "pty_session: execve failed\r\n";
    [[maybe_unused]] ssize_t ignored = ::write(STDERR_FILENO, kFailed, sizeof kFailed - 1);
    ::_exit(127);
  }
  // Non-blocking for the pump; close-on-exec so that programs started by later
  // sessions do not hold this terminal open and hide a hang-up.
  ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
  ::fcntl(master_, F_SETFD, FD_CLOEXEC);
  lastOutput_ = Clock::now();
  programPid_ = pid_;
  if (options.asJob) {
    // The job is the terminal's foreground group once it has started.
    const auto deadline = Clock::now() + kStartTimeout;
    for (;;) {
      const pid_t foreground = ::tcgetpgrp(master_);
      if (foreground > 0 && foreground != pid_) {
        programPid_ = foreground;
        break;
      }
      if (Clock::now() >= deadline) throw std::runtime_error("the job never took the terminal");
      std::this_thread::sleep_for(Millis{1});
    }
  }
}

void PtySession::Send(std::string_view bytes) {
  if (master_ < 0) throw std::logic_error("PtySession::Send after hang-up");
  WriteAll(master_, bytes.data(), bytes.size());
}

bool PtySession::SendPumping(std::string_view bytes, Millis timeout) {
  if (master_ < 0) throw std::logic_error("PtySession::SendPumping after hang-up");
  const auto deadline = Clock::now() + timeout;
  while (!bytes.empty()) {
    const ssize_t written = ::write(master_, bytes.data(), bytes.size());
    if (written > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
    } else if (written < 0 && errno == EINTR) {
      continue;
    } else if (written < 0 && errno == EAGAIN) {
      if (Clock::now() >= deadline) return false;
      pollfd pfd{master_, POLLIN | POLLOUT, 0};
      ::poll(&pfd, 1, 100);
      if ((pfd.revents & POLLIN) != 0) Pump(Millis{0});
    } else {
      return false;
    }
  }
  return true;
}

void PtySession::SendKeys(std::initializer_list<std::string_view> keys, Millis gap) {
  for (std::string_view key : keys) {
    Send(key);
    PumpFor(gap);
  }
}

bool PtySession::Pump(Millis wait) {
  if (eof_ || master_ < 0) {
    std::this_thread::sleep_for(wait);
    return false;
  }
  pollfd pfd{master_, POLLIN, 0};
  const int ready = ::poll(&pfd, 1, static_cast<int>(wait.count()));
  if (ready <= 0) return false;
  bool any = false;
  std::array<char, 4096> buffer{};
  for (;;) {
    const ssize_t got = ::read(master_, buffer.data(), buffer.size());
    if (got > 0) {
      Feed(buffer.data(), static_cast<std::size_t>(got));
      any = true;
    } else if (got < 0 && errno == EINTR) {
      continue;
    } else if (got < 0 && errno == EAGAIN) {
      break;
    } else {
      // Linux answers EIO once every slave descriptor is closed.
      eof_ = true;
      break;
    }
  }
  return any;
}

void PtySession::Feed(const char* bytes, std::size_t length) {
  transcript_.append(bytes, length);
  vterm_input_write(vterm_, bytes, length);
  lastOutput_ = Clock::now();
}

void PtySession::PumpFor(Millis duration) {
  const auto deadline = Clock::now() + duration;
  for (auto now = Clock::now(); now < deadline; now = Clock::now()) {
    Pump(std::chrono::duration_cast<Millis>(deadline - now) + Millis{1});
  }
}

bool PtySession::WaitFor(const std::function<bool(const PtySession&)>& done, Millis timeout) {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    if (done(*this)) return true;
    if (eof_ || Clock::now() >= deadline) return false;
    Pump(Millis{20});
  }
}

bool PtySession::WaitForText(int row, int col, std::string_view text, Millis timeout) {
  return WaitFor(
      [&](const PtySession& session) {
        std::string shown;
        for (int c = col; c <= session.cols() && shown.size() < text.size(); ++c) {
          shown += session.Cell(row, c).glyph;
        }
        return shown == text;
      },
      timeout);
}

bool PtySession::WaitForScreenStable(Millis quiet, Millis timeout) {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    if (Clock::now() - lastOutput_ >= quiet) return true;
    if (Clock::now() >= deadline) return false;
    Pump(Millis{20});
  }
}

ScreenCell PtySession::Cell(int row, int col) const {
  if (row < 1 || row > rows_ || col < 1 || col > cols_) {
    throw std::out_of_range("PtySession::Cell(" + std::to_string(row) + ", " + std::to_string(col) +
                            ")");
  }
  VTermScreenCell cell{};
  vterm_screen_get_cell(screen_, VTermPos{row - 1, col - 1}, &cell);
  ScreenCell result;
  if (cell.chars[0] == 0) {
    result.glyph = " ";
  } else if (cell.chars[0] != static_cast<std::uint32_t>(-1)) {
    for (std::uint32_t code : cell.chars) {
      if (code == 0) break;
      AppendUtf8(result.glyph, code);
    }
  }
  result.bold = cell.attrs.bold != 0;
  result.blink = cell.attrs.blink != 0;
  result.reverse = cell.attrs.reverse != 0;
  result.fg = PcColour(cell.fg, true, result.bold);
  result.bg = PcColour(cell.bg, false, false);
  return result;
}

std::string PtySession::Text(int row, int col, int count) const {
  std::string text;
  for (int c = col; c < col + count; ++c)
    text += Cell(row, c).glyph;
  return text;
}

std::string PtySession::RowText(int row) const {
  std::string text = Text(row, 1, cols_);
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

void PtySession::Resize(int rows, int cols) {
  rows_ = rows;
  cols_ = cols;
  vterm_set_size(vterm_, rows_, cols_);
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows_);
  size.ws_col = static_cast<unsigned short>(cols_);
  // The kernel sends SIGWINCH to the terminal's foreground process group.
  if (::ioctl(master_, TIOCSWINSZ, &size) != 0) {
    throw std::runtime_error(std::string("TIOCSWINSZ: ") + std::strerror(errno));
  }
}

std::string PtySession::Snapshot() const {
  std::string out;
  for (int row = 1; row <= rows(); ++row) {
    for (int col = 1; col <= cols(); ++col) {
      const ScreenCell cell = Cell(row, col);
      out += cell.glyph + "/" + std::to_string(cell.fg) + "/" + std::to_string(cell.bg) +
             (cell.blink ? "b " : " ");
    }
    out += "\n";
  }
  return out;
}

std::string PtySession::ScreenDump() const {
  std::ostringstream out;
  for (int row = 1; row <= rows_; ++row) {
    out << (row < 10 ? " " : "") << row << "|" << RowText(row) << "\n";
  }
  out << "cursor " << CursorPos() << (cursorVisible_ ? " visible" : " hidden")
      << (altScreen_ ? ", alternate screen" : ", normal screen") << ", bells " << bells_;
  if (exitStatus_) out << ", " << *exitStatus_;
  out << "\n";
  return out.str();
}

ScreenPos PtySession::CursorPos() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &pos);
  return {pos.row + 1, pos.col + 1};
}

bool PtySession::KeyboardRaw() const {
  termios modes{};
  // On Linux the master side reports the modes set on the program's side.
  if (master_ < 0 || ::tcgetattr(master_, &modes) != 0) return false;
  return (modes.c_lflag & (ICANON | ECHO)) == 0;
}

bool PtySession::ModesAsFound() const {
  termios modes{};
  if (master_ < 0 || ::tcgetattr(master_, &modes) != 0) return false;
  return modes.c_iflag == foundModes_.c_iflag && modes.c_oflag == foundModes_.c_oflag &&
         modes.c_cflag == foundModes_.c_cflag && modes.c_lflag == foundModes_.c_lflag &&
         std::equal(std::begin(modes.c_cc), std::end(modes.c_cc), std::begin(foundModes_.c_cc));
}

void PtySession::Kill(int sig) {
  if (exitStatus_) throw std::logic_error("PtySession::Kill after the program was reaped");
  ::kill(programPid_, sig);
}

bool PtySession::LeaderInForeground() const {
  return master_ >= 0 && programPid_ != pid_ && ::tcgetpgrp(master_) == pid_;
}

void PtySession::Resume() {
  if (programPid_ == pid_) throw std::logic_error("PtySession::Resume without asJob");
  ::kill(pid_, SIGUSR1);
}

void PtySession::HangUp() {
  if (master_ < 0) return;
  ::close(master_);
  master_ = -1;
  eof_ = true;
}

void PtySession::Reap(bool block) {
  if (exitStatus_ || pid_ <= 0) return;
  int status = 0;
  rusage usage{};
  pid_t got;
  do {
    got = ::wait4(pid_, &status, block ? 0 : WNOHANG, &usage);
  } while (got < 0 && errno == EINTR);
  if (got != pid_) return;
  // Linux counts ru_maxrss in KiB; under asJob it covers the job the leader reaped.
  maxResidentKiB_ = usage.ru_maxrss;
  ExitStatus result;
  if (WIFEXITED(status)) {
    result.exited = true;
    result.code = WEXITSTATUS(status);
  } else {
    result.signal = WTERMSIG(status);
  }
  exitStatus_ = result;
}

std::optional<ExitStatus> PtySession::WaitForExit(Millis timeout) {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    Reap(false);
    if (exitStatus_) break;
    if (Clock::now() >= deadline) return std::nullopt;
    Pump(Millis{20});
  }
  // The last output may still sit in the terminal; it ends at the hang-up,
  // or, if something else still holds the terminal open, once it goes quiet.
  const auto drainDeadline = Clock::now() + Millis{2000};
  while (!eof_ && Clock::now() < drainDeadline) {
    if (!Pump(Millis{100})) break;
  }
  return exitStatus_;
}

bool PtySession::Running() {
  Reap(false);
  return !exitStatus_;
}

bool PtySession::NoProcessLeft() {
  Reap(false);
  if (!exitStatus_) return false;
  while (::waitpid(-pid_, nullptr, WNOHANG) > 0) {
  }
  const auto groupGone = [](pid_t group) { return ::kill(-group, 0) == -1 && errno == ESRCH; };
  return groupGone(pid_) && (programPid_ == pid_ || groupGone(programPid_));
}

}  // namespace glyphsmith::e2e
