// Built and run by scripts/run-fuzzers.sh.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "art/sauce_record.h"
#include "art/tundra_format.h"
#include "fuzz/streamed_reader_check.h"

namespace {

namespace art = glyphsmith::art;

void Check(std::string_view file) {
  glyphsmith::fuzz::CheckStreamedReader(
      file,
      [](std::optional<art::FoundSauce>& sauce) {
        // As ReadTundra, a record that leaves no room for the header is art.
        if (sauce && sauce->artLength < art::kTundraMagic.size()) sauce.reset();
        return art::TundraReader{sauce};
      },
      [](std::string_view bytes) { return art::ReadTundra(bytes); },
      [](const art::Art& picture) { return art::WriteTundra(picture); });
}

}  // namespace

// The bytes as a whole file, and as what follows the header's magic, so
// that most inputs reach the cells.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  Check(bytes);
  Check(std::string("\x18TUNDRA24") + std::string(bytes));
  return 0;
}
