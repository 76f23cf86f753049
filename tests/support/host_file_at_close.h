#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "files/host_file.h"

namespace glyphsmith::testing {

// Passes every call on to another host file, and calls `atClose` just before
// the close is passed on: the moment a test looks at what the command has
// done while the file is still open.
class HostFileAtClose final : public HostFile {
 public:
  HostFileAtClose(HostFile& inner, std::function<void()> atClose)
      : inner_(inner), atClose_(std::move(atClose)) {}

  void OpenForWriting(std::string_view n, WriteMode m, std::int64_t l) override {
    inner_.OpenForWriting(n, m, l);
  }
  void OpenForReading(std::string_view n) override { inner_.OpenForReading(n); }
  void OpenForRawAccess(std::string_view n) override { inner_.OpenForRawAccess(n); }
  void Write(std::string_view b) override { inner_.Write(b); }
  std::string ReadLine() override { return inner_.ReadLine(); }
  std::int32_t Length() override { return inner_.Length(); }
  std::string ReadBytes(std::int64_t o, std::size_t c) override { return inner_.ReadBytes(o, c); }
  void Close() override {
    atClose_();
    inner_.Close();
  }
  void Abandon() noexcept override { inner_.Abandon(); }
  bool IsOpen() const override { return inner_.IsOpen(); }

 private:
  HostFile& inner_;
  std::function<void()> atClose_;
};

}  // namespace glyphsmith::testing
