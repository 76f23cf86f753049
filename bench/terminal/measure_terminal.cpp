// Terminal figures of the built program: idle CPU, time to the first frame and
// the bytes it writes, measured on the real binary in a pseudo-terminal whose
// output is read through libvterm. Not a test: the figures depend on the
// machine, so nothing here passes or fails except a run that goes wrong.
//
// Build and run (a Release build without sanitizers, or the figures mean little):
//   cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release
//   cmake --build build/release --target glyphsmith_terminal_figures
//   build/release/bench/terminal/glyphsmith_terminal_figures [--runs N] [--program PATH]
//
// Every run starts the program at 80x25 with TERM=xterm-256color and
// LANG=C.UTF-8, waits for the first complete frame, presses the right arrow
// and "q", and ends it with Esc. The first run also sits idle for 5 s. A
// second session of each run stamps "q" and is ended by SIGTERM. Both ends
// find a picture not kept in a file, so both write a recovery copy (into the
// session's own home), and the time from the Esc or the signal to the
// program's end is the quit to the shell prompt.

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "e2e/pty_session.h"
#include "editor_screen.h"

namespace glyphsmith::e2e {
namespace {

using Clock = std::chrono::steady_clock;
using Micros = std::chrono::duration<double, std::micro>;

constexpr std::string_view kAskCursor = "\x1b[6n";
constexpr auto kIdle = std::chrono::seconds{5};
// A key's answer is complete once the program has been silent this long.
constexpr Millis kQuiet{200};

// The process's CPU time in clock ticks, utime + stime of /proc/<pid>/stat.
long CpuTicks(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat;
  std::getline(in, stat);  // one line
  // The command name (field 2) may hold blanks and parentheses; the fields
  // after it start behind the last ')', with the state as field 3.
  const std::size_t close = stat.rfind(')');
  if (close == std::string::npos) throw std::runtime_error("cannot read /proc/<pid>/stat");
  std::istringstream fields(stat.substr(close + 2));
  std::string field;
  long utime = 0;
  long stime = 0;
  for (int number = 3; number <= 15 && fields >> field; ++number) {
    if (number == 14) utime = std::stol(field);
    if (number == 15) stime = std::stol(field);
  }
  return utime + stime;
}

// The same time in nanoseconds from the scheduler's accounting, summed over
// the process's threads: a cross-check finer than the 10 ms of a tick. -1 on a
// kernel without schedstat.
double CpuNanos(pid_t pid) {
  double total = -1;
  for (const auto& task :
       std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task")) {
    std::ifstream in(task.path() / "schedstat");
    double runtime = 0;
    if (in >> runtime) total = std::max(total, 0.0) + runtime;
  }
  return total;
}

std::size_t CountOf(std::string_view haystack, std::string_view needle) {
  std::size_t count = 0;
  for (std::size_t at = haystack.find(needle); at != std::string_view::npos;
       at = haystack.find(needle, at + needle.size())) {
    ++count;
  }
  return count;
}

// Bytes split by what they do on the terminal.
struct Breakdown {
  std::size_t glyphs = 0;  // UTF-8 text and plain control bytes
  std::size_t cup = 0;     // CSI row;col H
  std::size_t sgr = 0;     // CSI ... m
  std::size_t other = 0;
  std::vector<std::string> otherSequences;  // distinct, in order of appearance
};

std::string Escaped(std::string_view bytes) {
  std::string out;
  for (char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte == 0x1b) {
      out += "\\e";
    } else if (byte < 0x20 || byte == 0x7f) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", byte);
      out += hex;
    } else {
      out += c;
    }
  }
  return out;
}

Breakdown Classify(std::string_view bytes) {
  Breakdown result;
  std::size_t i = 0;
  while (i < bytes.size()) {
    if (bytes[i] != '\x1b' || i + 1 >= bytes.size()) {
      ++result.glyphs;
      ++i;
      continue;
    }
    std::size_t end = i + 2;
    char final = bytes[i + 1];
    if (bytes[i + 1] == '[') {
      // CSI: parameter and intermediate bytes, then one final byte.
      while (end < bytes.size() && (bytes[end] < 0x40 || bytes[end] > 0x7e))
        ++end;
      final = end < bytes.size() ? bytes[end] : '\0';
      end = std::min(end + 1, bytes.size());
    } else if (bytes[i + 1] == '(' || bytes[i + 1] == ')') {
      end = std::min(i + 3, bytes.size());  // character set designation
    }
    const std::string_view sequence = bytes.substr(i, end - i);
    if (bytes[i + 1] == '[' && final == 'H') {
      result.cup += sequence.size();
    } else if (bytes[i + 1] == '[' && final == 'm') {
      result.sgr += sequence.size();
    } else {
      result.other += sequence.size();
      const std::string shown = Escaped(sequence);
      if (std::find(result.otherSequences.begin(), result.otherSequences.end(), shown) ==
          result.otherSequences.end()) {
        result.otherSequences.push_back(shown);
      }
    }
    i = end;
  }
  return result;
}

struct KeyAnswer {
  std::string bytes;
  ScreenPos cursor;
};

// Presses `key` on a settled screen and collects what comes back until the
// program is quiet.
KeyAnswer Press(PtySession& session, std::string_view key) {
  const std::size_t mark = session.Transcript().size();
  session.Send(key);
  if (!session.WaitFor([&](const PtySession& s) { return s.Transcript().size() > mark; },
                       Millis{1000}) ||
      !session.WaitForScreenStable(kQuiet)) {
    throw std::runtime_error("no answer to key " + Escaped(key) + "\n" + session.ScreenDump());
  }
  return {session.Transcript().substr(mark), session.CursorPos()};
}

// Sends the end and waits for the program to be reaped, looking every
// millisecond. Returns the time taken, or -1 when it did not end.
double EndMicros(PtySession& session, const std::function<void()>& end, int expectedSignal) {
  const auto start = Clock::now();
  end();
  const auto deadline = start + kDefaultTimeout;
  while (session.Running()) {
    if (Clock::now() > deadline) return -1;
    session.PumpFor(Millis{1});
  }
  const double micros = Micros(Clock::now() - start).count();
  const auto status = session.WaitForExit();
  const bool asExpected =
      status && (expectedSignal == 0 ? status->ExitedWith(0) : status->KilledBy(expectedSignal));
  if (!asExpected) throw std::runtime_error("the program did not end as it should have");
  return micros;
}

// The copies the session's program left in its recovery folder.
std::size_t CopiesLeft(const PtySession& session) {
  std::error_code missing;
  std::size_t count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(
           std::filesystem::path(session.home()) / "state" / "glyphsmith", missing)) {
    if (entry.path().filename().string().starts_with("recovered-")) ++count;
  }
  return count;
}

struct Run {
  double escMicros = 0;      // Esc sent to the program reaped
  double sigtermMicros = 0;  // SIGTERM sent to the program reaped
  std::size_t copies = 0;    // recovery copies the two ends left
  double startMicros = 0;    // constructor entered to first complete frame
  double setupMicros = 0;    // constructor entered to constructor returned (fork done)
  std::string firstFrame;    // output up to the first complete frame
  std::string startUp;       // all output until the program was first quiet
  KeyAnswer right;
  KeyAnswer stamp;
  ScreenCell stamped;
  // Only for the idle run.
  long idleTicks = -1;
  double idleNanos = 0;
  double startUpNanos = 0;  // used before the idle time began
  double idleSeconds = 0;
  std::size_t idleBytes = 0;
};

Run MeasureOnce(const std::string& program, bool idle) {
  PtyOptions options;
  options.program = program;
  Run run;
  const auto start = Clock::now();
  PtySession session(options);
  run.setupMicros = Micros(Clock::now() - start).count();
  if (!session.WaitFor(FirstFrameComplete, kStartTimeout)) {
    throw std::runtime_error("no complete first frame:\n" + session.ScreenDump());
  }
  run.startMicros = Micros(Clock::now() - start).count();
  run.firstFrame = session.Transcript();
  if (!session.WaitForScreenStable(kQuiet)) throw std::runtime_error("start-up output never ends");
  run.startUp = session.Transcript();

  if (idle) {
    const std::size_t mark = session.Transcript().size();
    const long ticks = CpuTicks(session.pid());
    const double nanos = CpuNanos(session.pid());
    const auto since = Clock::now();
    session.PumpFor(kIdle);  // keeps reading, so the program could never block on output
    run.idleTicks = CpuTicks(session.pid()) - ticks;
    const double after = CpuNanos(session.pid());
    run.idleNanos = nanos < 0 || after < 0 ? -1 : after - nanos;
    run.startUpNanos = nanos;
    run.idleSeconds = std::chrono::duration<double>(Clock::now() - since).count();
    run.idleBytes = session.Transcript().size() - mark;
  }

  run.right = Press(session, Key::kRight);
  run.stamp = Press(session, "q");
  run.stamped = session.Cell(1, 2);

  run.escMicros = EndMicros(
      session, [&] { session.Send(Key::kEsc); }, 0);
  if (run.escMicros < 0) throw std::runtime_error("Esc did not end the program");
  run.copies = CopiesLeft(session);

  PtySession signalled(options);
  if (!signalled.WaitFor(FirstFrameComplete, kStartTimeout) ||
      !signalled.WaitForScreenStable(kQuiet)) {
    throw std::runtime_error("no start-up:\n" + signalled.ScreenDump());
  }
  Press(signalled, "q");
  run.sigtermMicros = EndMicros(
      signalled, [&] { signalled.Kill(SIGTERM); }, SIGTERM);
  if (run.sigtermMicros < 0) throw std::runtime_error("SIGTERM did not end the program");
  run.copies += CopiesLeft(signalled);
  return run;
}

std::string ShownMillis(double micros) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f ms", micros / 1000.0);
  return text;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// "n" when every run agrees, "min..max" when they do not.
template <typename Get>
std::string Bytes(const std::vector<Run>& runs, Get get) {
  std::size_t low = get(runs.front());
  std::size_t high = low;
  for (const Run& run : runs) {
    low = std::min(low, get(run));
    high = std::max(high, get(run));
  }
  return low == high ? std::to_string(low) + " B"
                     : std::to_string(low) + ".." + std::to_string(high) + " B";
}

void Row(std::string_view figure, std::string_view value) {
  std::printf("  %-44.*s %.*s\n", static_cast<int>(figure.size()), figure.data(),
              static_cast<int>(value.size()), value.data());
}

void Report(const std::string& program, const std::vector<Run>& runs) {
  const Run& first = runs.front();
  std::vector<double> starts;
  std::vector<double> setups;
  for (const Run& run : runs) {
    starts.push_back(run.startMicros);
    setups.push_back(run.setupMicros);
  }
  const double tick = 1.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
  char text[160];

  std::printf("%s at 80x25, TERM=xterm-256color, LANG=C.UTF-8, %zu runs\n\n", program.c_str(),
              runs.size());
  std::snprintf(text, sizeof text, "%.2f %% of one core (%ld ticks of %.0f ms in %.2f s)",
                100.0 * static_cast<double>(first.idleTicks) * tick / first.idleSeconds,
                first.idleTicks, tick * 1000, first.idleSeconds);
  Row("idle CPU, /proc stat utime+stime", text);
  if (first.idleNanos >= 0) {
    std::snprintf(text, sizeof text, "%.3f %% of one core (%.3f ms; start-up before: %.1f ms)",
                  100.0 * first.idleNanos / 1e9 / first.idleSeconds, first.idleNanos / 1e6,
                  first.startUpNanos / 1e6);
  } else {
    std::snprintf(text, sizeof text, "not available on this kernel");
  }
  Row("idle CPU, schedstat run time", text);
  Row("output while idle", std::to_string(first.idleBytes) + " B");
  Row("start to first complete frame, median", ShownMillis(Median(starts)));
  Row("start to first complete frame, min",
      ShownMillis(*std::min_element(starts.begin(), starts.end())));
  Row("  of which harness set-up and fork, median", ShownMillis(Median(setups)));
  std::vector<double> escs;
  std::vector<double> sigterms;
  std::size_t copies = 0;
  for (const Run& run : runs) {
    escs.push_back(run.escMicros);
    sigterms.push_back(run.sigtermMicros);
    copies += run.copies;
  }
  Row("Esc to the program's end, median", ShownMillis(Median(escs)));
  Row("Esc to the program's end, max", ShownMillis(*std::max_element(escs.begin(), escs.end())));
  Row("SIGTERM to the program's end, median", ShownMillis(Median(sigterms)));
  Row("SIGTERM to the program's end, max",
      ShownMillis(*std::max_element(sigterms.begin(), sigterms.end())));
  Row("recovery copies left by those ends",
      std::to_string(copies) + " of " + std::to_string(2 * runs.size()));

  const auto withoutQuery = [](const std::string& bytes) {
    return bytes.size() - kAskCursor.size() * CountOf(bytes, kAskCursor);
  };
  Row("first frame, without the cursor query",
      Bytes(runs, [&](const Run& r) { return withoutQuery(r.firstFrame); }));
  Row("start-up output until quiet, without query",
      Bytes(runs, [&](const Run& r) { return withoutQuery(r.startUp); }));
  Row("cursor move (right arrow)", Bytes(runs, [](const Run& r) { return r.right.bytes.size(); }));
  Row("stamp (\"q\")", Bytes(runs, [](const Run& r) { return r.stamp.bytes.size(); }));

  std::string frame = first.firstFrame;
  for (std::size_t at = frame.find(kAskCursor); at != std::string::npos;
       at = frame.find(kAskCursor))
    frame.erase(at, kAskCursor.size());
  const Breakdown parts = Classify(frame);
  std::printf("\nfirst frame of run 1 (%zu cursor queries of %zu B taken out):\n",
              CountOf(first.firstFrame, kAskCursor), kAskCursor.size());
  std::printf("  glyph bytes %zu, cursor addressing (CUP) %zu, colours (SGR) %zu, other %zu\n",
              parts.glyphs, parts.cup, parts.sgr, parts.other);
  std::printf("  other sequences:");
  for (const std::string& sequence : parts.otherSequences)
    std::printf(" %s", sequence.c_str());
  std::printf("\n  after the frame until quiet: \"%s\"\n",
              Escaped(std::string_view(first.startUp).substr(first.firstFrame.size())).c_str());
  std::printf("right arrow answer: \"%s\", cursor then at (%d, %d)\n",
              Escaped(first.right.bytes).c_str(), first.right.cursor.row, first.right.cursor.col);
  std::printf("\"q\" answer: \"%s\", cell (1, 2) then \"%s\", cursor at (%d, %d)\n",
              Escaped(first.stamp.bytes).c_str(), first.stamped.glyph.c_str(),
              first.stamp.cursor.row, first.stamp.cursor.col);
}

int Main(int argc, char** argv) {
  std::string program = GLYPHSMITH_BINARY;
  int runs = 10;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--runs" && i + 1 < argc) {
      runs = std::max(1, std::atoi(argv[++i]));
    } else if (arg == "--program" && i + 1 < argc) {
      program = argv[++i];
    } else {
      std::fprintf(stderr, "usage: %s [--runs N] [--program PATH]\n", argv[0]);
      return 2;
    }
  }
  std::vector<Run> results;
  for (int i = 0; i < runs; ++i)
    results.push_back(MeasureOnce(program, i == 0));
  Report(program, results);
  return 0;
}

}  // namespace
}  // namespace glyphsmith::e2e

int main(int argc, char** argv) {
  try {
    return glyphsmith::e2e::Main(argc, argv);
  } catch (const std::exception& error) {
    std::cerr << "glyphsmith_terminal_figures: " << error.what() << "\n";
    return 1;
  }
}
