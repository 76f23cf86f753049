#pragma once

#include <cstddef>
#include <vector>

namespace glyphsmith::testing {

// While one lives, every allocation through the global operator new of one of
// the given sizes (at most kMostSizes) throws std::bad_alloc, as it would with
// memory used up; other sizes are served. A std::string of n characters asks
// for n + 1 bytes beyond its small-string room of 15.
//
// The replacement operator new lives in this binary alone, so the rest of the
// suite keeps the sanitizers' own allocator.
class ScopedRefusedAllocations {
 public:
  static constexpr std::size_t kMostSizes = 8;
  explicit ScopedRefusedAllocations(const std::vector<std::size_t>& sizes);
  // Refuses every size.
  struct EverySize {};
  explicit ScopedRefusedAllocations(EverySize);
  ~ScopedRefusedAllocations();
  ScopedRefusedAllocations(const ScopedRefusedAllocations&) = delete;
  ScopedRefusedAllocations& operator=(const ScopedRefusedAllocations&) = delete;

  // How many allocations were refused so far.
  int refused() const;
};

}  // namespace glyphsmith::testing
