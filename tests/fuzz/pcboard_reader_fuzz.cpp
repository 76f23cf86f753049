// Built and run by scripts/run-fuzzers.sh.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "art/pcboard_format.h"
#include "art/sauce_record.h"
#include "fuzz/streamed_reader_check.h"

namespace {

namespace art = glyphsmith::art;

void Check(std::string_view file) {
  glyphsmith::fuzz::CheckStreamedReader(
      file,
      [](std::optional<art::FoundSauce>& sauce) {
        // The record is passed on as found and never dropped here, so when there is one the pieces
        // fed end at its artLength.
        return art::PcBoardReader{sauce, std::nullopt};
      },
      [](std::string_view bytes) { return art::ReadPcBoard(bytes); },
      [](const art::Art& picture) { return art::WritePcBoard(picture); });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Empty input is checked too: no piece is fed, and Finish alone has to match ReadPcBoard.
  Check(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
