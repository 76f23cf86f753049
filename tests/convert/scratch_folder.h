#pragma once

// What the converter's tests on real files share: a fresh folder for each
// test, the command run in-process, and whole files read and written.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "convert/convert_command.h"

namespace glyphsmith::convert {

inline constexpr std::string_view kTestToday = "20240229";

struct ConvertResult {
  int status = -1;
  std::string out;
  std::string err;
};

inline ConvertResult Convert(const std::vector<std::string>& args) {
  std::ostringstream out;
  std::ostringstream err;
  ConvertResult result;
  result.status = RunConvert(args, out, err, kTestToday);
  result.out = out.str();
  result.err = err.str();
  return result;
}

inline std::string Slurp(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

inline void Put(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

class ScratchFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string name =
        (std::filesystem::temp_directory_path() / "glyphsmith-convert-XXXXXX").string();
    ASSERT_NE(::mkdtemp(name.data()), nullptr);
    dir_ = name;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

  // The names in the folder, so that a leftover temporary file shows.
  std::set<std::string> Entries() const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir_))
      names.insert(entry.path().filename().string());
    return names;
  }

  std::filesystem::path dir_;
};

}  // namespace glyphsmith::convert
