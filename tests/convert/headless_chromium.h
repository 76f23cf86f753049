#pragma once

#include <optional>
#include <string>
#include <vector>

namespace glyphsmith::convert {

// Debian's chromium, run headless on a local page for tests. Every run has a
// fresh profile in a temporary folder and turns off what would reach the
// network; the sandbox is left off only for root, which it refuses.
class HeadlessChromium {
 public:
  // The browser on PATH, if it is installed.
  static std::optional<HeadlessChromium> Find();

  // The page drawn in a window of the size, as PNG bytes; empty if the
  // browser failed, with its messages in `log`.
  std::string Screenshot(const std::string& page, int width, int height,
                         const std::vector<std::string>& flags = {});

  // The page's DOM once its scripts have run.
  std::string DumpDom(const std::string& page, const std::vector<std::string>& flags = {});

  const std::string& log() const { return log_; }

 private:
  explicit HeadlessChromium(std::string binary) : binary_(std::move(binary)) {}

  // Runs the browser with the flags in a fresh temporary folder; its standard
  // output, or nothing after a failure or a minute without an end.
  std::optional<std::string> Run(std::vector<std::string> flags, const std::string& folder);

  std::string binary_;
  std::string log_;
};

}  // namespace glyphsmith::convert
