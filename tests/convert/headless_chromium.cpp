/*
 * Runs an installed chromium as a child process on a local page and returns what it produced. Find
 * picks the binary; Screenshot and DumpDom each make a temporary folder, add their flags and hand
 * over to Run, which forks, waits and reads the captured output back. The folder holds the
 * profile, both output streams and the image, so everything needed must be read before it goes out
 * of scope. Once a child has been waited for, log_ holds the messages of that run and replaces
 * those of the run before.
 */
#include "convert/headless_chromium.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace glyphsmith::convert {

namespace {

namespace fs = std::filesystem;

// The timeout message in Run says "a minute" in words, so change the two together.
constexpr auto kDeadline = std::chrono::seconds(60);

// A file that is missing or can't be opened reads as an empty string, so a browser that exits well
// but writes no image still gives an empty screenshot.
std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// A folder of its own for one run, removed with everything in it.
class TemporaryFolder {
 public:
  TemporaryFolder() {
    std::string name = (fs::temp_directory_path() / "glyphsmith-chromium-XXXXXX").string();
    // mkdtemp overwrites the X's in place, so it needs the string's own buffer. On failure path_
    // stays empty, which the destructor checks.
    if (::mkdtemp(name.data()) != nullptr) path_ = name;
  }
  // A copy would remove the same folder a second time, perhaps while the other owner still uses
  // it.
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;
  ~TemporaryFolder() {
    // The error_code overload reports a failed removal here instead of throwing out of a
    // destructor.
    std::error_code ignored;
    if (!path_.empty()) fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

std::string PageUrl(const std::string& page) {
  return "file://" + fs::absolute(page).string();
}

}  // namespace

std::optional<HeadlessChromium> HeadlessChromium::Find() {
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path != nullptr ? path : "/usr/bin:/bin");
  std::string dir;
  // The first match in PATH order wins, as in a shell. An empty entry gives plain "chromium",
  // which is looked up in the current directory.
  while (std::getline(dirs, dir, ':')) {
    const fs::path candidate = fs::path(dir) / "chromium";
    if (::access(candidate.c_str(), X_OK) == 0) return HeadlessChromium(candidate.string());
  }
  return std::nullopt;
}

std::optional<std::string> HeadlessChromium::Run(std::vector<std::string> flags,
                                                 const std::string& folder) {
  std::vector<std::string> args = {binary_,
                                   "--headless",
                                   "--disable-gpu",
                                   "--no-first-run",
                                   "--disable-background-networking",
                                   "--disable-component-update",
                                   "--disable-sync",
                                   "--hide-scrollbars",
                                   "--force-device-scale-factor=1",
                                   "--user-data-dir=" + folder + "/profile"};
  if (::geteuid() == 0) args.push_back("--no-sandbox");
  args.insert(args.end(), flags.begin(), flags.end());
  // These pointers lead into the strings of args, so args must not change from here on. Building
  // the list before the fork also spares the child any allocation; execv needs the closing null.
  std::vector<char*> argv;
  for (std::string& arg : args)
    argv.push_back(arg.data());
  argv.push_back(nullptr);

  // Files rather than pipes: the parent reads them after the child has ended, so a long DOM can't
  // fill a pipe and block the browser.
  const std::string out = folder + "/stdout";
  const std::string err = folder + "/stderr";
  const pid_t pid = ::fork();
  if (pid < 0) return std::nullopt;
  if (pid == 0) {
    // Its own process group, so that a browser which hangs goes with its helpers.
    ::setpgid(0, 0);
    const int in = ::open("/dev/null", O_RDONLY);
    const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // _exit skips the exit handlers and stream flushing of the copied test process. Both 126 and
    // 127 are non-zero, so the parent takes either as a failed run.
    if (in < 0 || o < 0 || e < 0) ::_exit(126);
    ::dup2(in, 0);
    ::dup2(o, 1);
    ::dup2(e, 2);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  const auto deadline = std::chrono::steady_clock::now() + kDeadline;
  int status = 0;
  pid_t done = 0;
  // With WNOHANG, waitpid returns 0 while the child still runs, so after the loop done == 0 means
  // that the deadline passed.
  while ((done = ::waitpid(pid, &status, WNOHANG)) == 0 &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (done == 0) {
    ::kill(-pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    // The second waitpid has reaped the killed child by now; whatever it wrote to stderr before
    // that is kept for the log.
    log_ = "chromium did not finish within a minute\n" + Slurp(err);
    return std::nullopt;
  }
  log_ = Slurp(err);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return Slurp(out);
}

std::string HeadlessChromium::Screenshot(const std::string& page, int width, int height,
                                         const std::vector<std::string>& flags) {
  TemporaryFolder folder;
  const std::string png = (folder.path() / "screen.png").string();
  std::vector<std::string> all = flags;
  all.push_back("--window-size=" + std::to_string(width) + "," + std::to_string(height));
  all.push_back("--screenshot=" + png);
  all.push_back(PageUrl(page));
  if (!Run(all, folder.path().string())) return "";
  return Slurp(png);
}

std::string HeadlessChromium::DumpDom(const std::string& page,
                                      const std::vector<std::string>& flags) {
  TemporaryFolder folder;
  std::vector<std::string> all = flags;
  all.push_back("--dump-dom");
  all.push_back(PageUrl(page));
  return Run(all, folder.path().string()).value_or("");
}

}  // namespace glyphsmith::convert
