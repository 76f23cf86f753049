// Input figures of the built program, each beside the floor of a raw-mode echo
// (glyphsmith_raw_echo) measured in the same run: start-up to the first
// complete frame, key-to-screen time, system calls per key, and the peak memory
// and time of absorbing a large paste. Not a test: the figures depend on the
// machine, so nothing here passes or fails except a run that goes wrong.
//
// Build and run (a Release build without sanitizers, or the figures mean little):
//   cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release
//   cmake --build build/release --target glyphsmith_input_figures
//   build/release/bench/terminal/glyphsmith_input_figures [--runs N] [--keys N]
//       [--burst-mb N] [--only start|keys|syscalls|burst] [--program PATH]
//
// Key-to-screen is the time from writing a key to the terminal until the
// first byte of the answer is read back, with the program idle before each
// key; the editor's keys cycle through a stamp ("q"), a blank stamp and the
// left arrow after each, so every key changes the screen. System calls per key are
// counted by strace -f -c over two runs with different numbers of keys; the
// difference divided by the difference in keys leaves start-up and exit out.

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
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

struct Options {
  std::string program = GLYPHSMITH_BINARY;
  std::string floor = GLYPHSMITH_FLOOR;
  int runs = 10;
  int keys = 300;
  int burstMb = 20;
  std::string only;
};

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double Percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  const auto at = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1));
  return values[at];
}

void Row(std::string_view figure, const std::string& value) {
  std::printf("  %-46.*s %s\n", static_cast<int>(figure.size()), figure.data(), value.c_str());
}

std::string Shown(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// Keys sent to an editor that does not take them as meant (an older build
// before pastes were bracketed, say) can run file commands: the editor works
// in the temporary directory, never in the tree.
PtyOptions EditorOptions(const Options& options) {
  PtyOptions pty;
  pty.program = options.program;
  pty.workDir = std::filesystem::temp_directory_path().string();
  return pty;
}

PtyOptions FloorOptions(const Options& options) {
  PtyOptions pty;
  pty.program = options.floor;
  return pty;
}

void StartEditor(PtySession& session) {
  if (!session.WaitFor(FirstFrameComplete, kStartTimeout) || !session.WaitForScreenStable()) {
    throw std::runtime_error("the editor did not start:\n" + session.ScreenDump());
  }
}

void StartFloor(PtySession& session) {
  if (!session.WaitFor([](const PtySession& s) { return !s.Transcript().empty(); },
                       kStartTimeout)) {
    throw std::runtime_error("the floor did not start");
  }
}

void EndWithEsc(PtySession& session) {
  session.Send(Key::kEsc);
  const auto status = session.WaitForExit(Millis{60000});
  if (!status || !status->ExitedWith(0)) {
    throw std::runtime_error("Esc did not end the program with status 0:\n" + session.ScreenDump());
  }
}

// Writes `key` and returns the time until the first byte of the answer, then
// waits for `settled` so that the next key finds the program idle again.
double Answer(PtySession& session, std::string_view key,
              const std::function<bool(const PtySession&)>& settled) {
  const std::size_t mark = session.Transcript().size();
  const auto start = Clock::now();
  session.Send(key);
  if (!session.WaitFor([&](const PtySession& s) { return s.Transcript().size() > mark; })) {
    throw std::runtime_error("no answer to a key:\n" + session.ScreenDump());
  }
  const double micros = Micros(Clock::now() - start).count();
  if (!session.WaitFor(settled)) {
    throw std::runtime_error("the answer never settled:\n" + session.ScreenDump());
  }
  session.PumpFor(Millis{3});
  return micros;
}

// The editor's keys for the figures, each of which changes the screen: a
// stamp ("q") and a blank stamp in (1, 1), each moving the cursor on to
// (1, 2), and the left arrow back after each.
struct EditorKeys {
  int step = 0;

  // Presses the next key and returns its key-to-screen time.
  double Press(PtySession& session) {
    switch (step++ % 4) {
      case 0:
        return Answer(session, "q", [](const PtySession& s) {
          return s.Cell(1, 1).glyph == "\u2591" && s.CursorPos() == ScreenPos{1, 2};
        });
      case 2:
        return Answer(session, " ", [](const PtySession& s) {
          return s.Cell(1, 1).glyph == " " && s.CursorPos() == ScreenPos{1, 2};
        });
      default:
        return Answer(session, Key::kLeft, [](const PtySession& s) {
          return s.CursorPos() == ScreenPos{1, 1};
        });
    }
  }
};

// The floor answers every key at once; "q" shows in (1, 2).
double PressFloor(PtySession& session) {
  return Answer(session, "q", [](const PtySession& s) { return s.Cell(1, 2).glyph == "q"; });
}

void MeasureStart(const Options& options) {
  std::vector<double> editor;
  std::vector<double> floor;
  for (int i = 0; i < options.runs; ++i) {
    {
      const auto start = Clock::now();
      PtySession session(FloorOptions(options));
      StartFloor(session);
      floor.push_back(Micros(Clock::now() - start).count());
      EndWithEsc(session);
    }
    {
      const auto start = Clock::now();
      PtySession session(EditorOptions(options));
      if (!session.WaitFor(FirstFrameComplete, kStartTimeout)) {
        throw std::runtime_error("no complete first frame:\n" + session.ScreenDump());
      }
      editor.push_back(Micros(Clock::now() - start).count());
      session.WaitForScreenStable();
      EndWithEsc(session);
    }
  }
  std::printf(
      "start-up, %d runs each (spawn to the first complete frame; the floor: to its "
      "first byte)\n",
      options.runs);
  Row("floor, median", Shown("%.2f ms", Median(floor) / 1000));
  Row("editor, median", Shown("%.2f ms", Median(editor) / 1000));
  Row("editor, min .. max",
      Shown("%.2f", *std::min_element(editor.begin(), editor.end()) / 1000) + " .. " +
          Shown("%.2f ms", *std::max_element(editor.begin(), editor.end()) / 1000));
  Row("editor / floor (medians)", Shown("%.2f", Median(editor) / Median(floor)));
}

void MeasureKeys(const Options& options) {
  PtySession floorSession(FloorOptions(options));
  PtySession editorSession(EditorOptions(options));
  StartFloor(floorSession);
  StartEditor(editorSession);
  EditorKeys keys;
  std::vector<double> editor;
  std::vector<double> floor;
  // Interleaved, so that a change in the machine's load falls on both alike.
  for (int i = 0; i < options.keys; ++i) {
    floor.push_back(PressFloor(floorSession));
    editor.push_back(keys.Press(editorSession));
  }
  EndWithEsc(floorSession);
  EndWithEsc(editorSession);
  std::printf("key-to-screen, %d keys each, interleaved\n", options.keys);
  Row("floor, median (p90)",
      Shown("%.1f us", Median(floor)) + Shown(" (%.1f us)", Percentile(floor, 0.9)));
  Row("editor, median (p90)",
      Shown("%.1f us", Median(editor)) + Shown(" (%.1f us)", Percentile(editor, 0.9)));
  Row("editor / floor (medians)", Shown("%.2f", Median(editor) / Median(floor)));
}

// strace -c's table: calls per system call name, and "total".
std::map<std::string, long> ReadStraceCounts(const std::string& path) {
  std::ifstream in(path);
  std::map<std::string, long> counts;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::vector<std::string> words;
    for (std::string word; fields >> word;)
      words.push_back(word);
    // "% time seconds usecs/call calls [errors] syscall"
    if (words.size() < 5 || words[0].find_first_not_of("0123456789.") != std::string::npos) {
      continue;
    }
    counts[words.back()] += std::stol(words[3]);
  }
  return counts;
}

std::map<std::string, long> CountSyscalls(const Options& options, bool floor, int keys) {
  const std::string out = (std::filesystem::temp_directory_path() /
                           ("glyphsmith-strace-" + std::to_string(::getpid()) + ".txt"))
                              .string();
  PtyOptions pty;
  pty.program = "/usr/bin/strace";
  pty.args = {"-f", "-c", "-o", out, floor ? options.floor : options.program};
  pty.workDir = std::filesystem::temp_directory_path().string();
  {
    PtySession session(pty);
    if (floor) {
      StartFloor(session);
    } else {
      StartEditor(session);
    }
    EditorKeys editorKeys;
    for (int i = 0; i < keys; ++i) {
      if (floor) {
        PressFloor(session);
      } else {
        editorKeys.Press(session);
      }
    }
    EndWithEsc(session);
  }
  auto counts = ReadStraceCounts(out);
  std::filesystem::remove(out);
  return counts;
}

void MeasureSyscalls(const Options& options) {
  constexpr int kFew = 30;
  const int many = kFew + options.keys;
  std::printf("system calls per key (strace -f -c, %d keys less %d keys)\n", many, kFew);
  for (const bool floor : {true, false}) {
    const auto few = CountSyscalls(options, floor, kFew);
    const auto lots = CountSyscalls(options, floor, many);
    std::string detail;
    for (const auto& [name, calls] : lots) {
      if (name == "total") continue;
      const auto it = few.find(name);
      const long extra = calls - (it == few.end() ? 0 : it->second);
      if (extra * 20 < options.keys) continue;  // under 0.05 per key
      detail += " " + name + Shown(" %.2f", static_cast<double>(extra) / options.keys);
    }
    const double perKey = static_cast<double>(lots.at("total") - few.at("total")) / options.keys;
    Row(floor ? "floor" : "editor", Shown("%.2f per key:", perKey) + detail);
  }
}

constexpr Millis kAnswerTimeout{120 * 1000};

// VmHWM of /proc/<pid>/status, in KiB; -1 where it cannot be read.
long PeakResidentKiB(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

struct Burst {
  const char* name;
  bool typing;     // typing mode on first ("t")
  bool bracketed;  // sent between the paste markers
  char fill;       // the byte the burst is made of, with a line end every 64
};

void MeasureBursts(const Options& options) {
  const std::size_t size = static_cast<std::size_t>(options.burstMb) * 1000 * 1000;
  const Burst bursts[] = {
      {"no burst (the program's own baseline)", false, false, 0},
      {"unbracketed \"q\" stamps", false, false, 'q'},
      {"bracketed paste, refused outside typing mode", false, true, 'x'},
      {"bracketed paste, typed in typing mode", true, true, 'x'},
  };
  std::printf("bursts of %d MB, then a key (the down arrow) that must be answered\n",
              options.burstMb);
  for (const Burst& burst : bursts) {
    PtySession session(EditorOptions(options));
    StartEditor(session);
    if (burst.typing) {
      session.Send("t");
      if (!session.WaitForText(25, 40, "T")) throw std::runtime_error("typing mode not on");
    }
    std::string bytes;
    if (burst.fill != 0) {
      bytes.reserve(size + 16);
      if (burst.bracketed) bytes += "\x1b[200~";
      for (std::size_t i = 0; i < size; ++i)
        bytes += (burst.bracketed && i % 64 == 63) ? '\r' : burst.fill;
      if (burst.bracketed) bytes += "\x1b[201~";
    }
    const auto start = Clock::now();
    if (!session.SendPumping(bytes, Millis{30 * 60 * 1000})) {
      throw std::runtime_error("the burst did not go in");
    }
    const auto sent = Clock::now();
    const ScreenPos before = session.CursorPos();
    session.Send(Key::kDown);
    const bool answered = session.WaitFor(
        [&](const PtySession& s) { return s.CursorPos().row != before.row; }, kAnswerTimeout);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const double sending = std::chrono::duration<double>(sent - start).count();
    if (!answered) {
      // Read before the program is killed; the kernel's high-water mark.
      const long kib = PeakResidentKiB(session.pid());
      Row(burst.name, Shown("peak %.1f MiB", static_cast<double>(kib) / 1024) +
                          Shown(", the next key NOT answered within %.0f s", seconds) +
                          Shown(" (input taken in %.2f s)", sending));
      continue;
    }
    session.Send(Key::kEnter);  // typing off, so that Esc is read as Esc
    session.WaitForScreenStable();
    // Not the reaped rusage: ru_maxrss keeps the high-water mark of the forked
    // copy of this harness from before the program was started.
    const long kib = PeakResidentKiB(session.pid());
    EndWithEsc(session);
    Row(burst.name, Shown("peak %.1f MiB", static_cast<double>(kib) / 1024) +
                        Shown(", answered after %.2f s", seconds) +
                        Shown(" (input taken in %.2f s)", sending));
  }
}

int Main(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--runs" && hasValue) {
      options.runs = std::max(1, std::atoi(argv[++i]));
    } else if (arg == "--keys" && hasValue) {
      options.keys = std::max(3, std::atoi(argv[++i]));
    } else if (arg == "--burst-mb" && hasValue) {
      options.burstMb = std::max(1, std::atoi(argv[++i]));
    } else if (arg == "--only" && hasValue) {
      options.only = argv[++i];
    } else if (arg == "--program" && hasValue) {
      options.program = argv[++i];
    } else {
      std::fprintf(stderr,
                   "usage: %s [--runs N] [--keys N] [--burst-mb N] "
                   "[--only start|keys|syscalls|burst] [--program PATH]\n",
                   argv[0]);
      return 2;
    }
  }
  std::printf("%s against the floor %s, 80x25, TERM=xterm-256color, LANG=C.UTF-8\n\n",
              options.program.c_str(), options.floor.c_str());
  const auto wanted = [&](std::string_view part) {
    return options.only.empty() || options.only == part;
  };
  if (wanted("start")) MeasureStart(options);
  if (wanted("keys")) MeasureKeys(options);
  if (wanted("syscalls")) MeasureSyscalls(options);
  if (wanted("burst")) MeasureBursts(options);
  return 0;
}

}  // namespace
}  // namespace glyphsmith::e2e

int main(int argc, char** argv) {
  try {
    return glyphsmith::e2e::Main(argc, argv);
  } catch (const std::exception& error) {
    std::cerr << "glyphsmith_input_figures: " << error.what() << "\n";
    return 1;
  }
}
