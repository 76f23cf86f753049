/*
 * Routes the binary's unaligned operator new and delete through malloc and free, so that a test
 * can make chosen allocations fail. A ScopedRefusedAllocations sets the shared state on
 * construction and ends the refusing on destruction; in between, Allocate checks the requested
 * size against that state. The state is process-wide, so two such objects must not overlap.
 */
#include "allocation/refused_allocations.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <new>
#include <stdexcept>

namespace glyphsmith::testing {

namespace {

// Plain values only: they are read inside operator new.
bool g_refusing = false;
bool g_everySize = false;
std::array<std::size_t, ScopedRefusedAllocations::kMostSizes> g_sizes{};
std::size_t g_sizeCount = 0;
int g_refused = 0;

bool Refused(std::size_t size) {
  if (!g_refusing) return false;
  if (g_everySize) return true;
  // Only the first g_sizeCount slots count; those beyond may hold zeros or an earlier object's
  // sizes. With {100'003}, a request for 100'002 bytes still succeeds.
  const auto end = g_sizes.begin() + static_cast<std::ptrdiff_t>(g_sizeCount);
  return std::find(g_sizes.begin(), end, size) != end;
}

void* Allocate(std::size_t size) {
  if (Refused(size)) {
    ++g_refused;
    throw std::bad_alloc();
  }
  // malloc(0) may return null, which would pass for exhaustion here, so an empty request asks for
  // one byte.
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}

void* AllocateOrNull(std::size_t size) noexcept {
  try {
    return Allocate(size);
  } catch (const std::bad_alloc&) {
    // A refusal, already counted by Allocate, and a real malloc failure both end as null.
    return nullptr;
  }
}

}  // namespace

ScopedRefusedAllocations::ScopedRefusedAllocations(const std::vector<std::size_t>& sizes) {
  if (sizes.size() > kMostSizes) throw std::invalid_argument("too many sizes to refuse");
  std::copy(sizes.begin(), sizes.end(), g_sizes.begin());
  g_sizeCount = sizes.size();
  g_everySize = false;
  g_refused = 0;
  // Set last, once sizes and count are in place.
  g_refusing = true;
}

ScopedRefusedAllocations::ScopedRefusedAllocations(EverySize) {
  g_sizeCount = 0;
  g_everySize = true;
  g_refused = 0;
  g_refusing = true;
}

ScopedRefusedAllocations::~ScopedRefusedAllocations() {
  g_refusing = false;
}

int ScopedRefusedAllocations::refused() const {
  return g_refused;
}

}  // namespace glyphsmith::testing

// Every form that pairs with the plain delete is replaced, so that whatever
// this binary allocates is freed by the same allocator; the aligned forms keep
// the library's pair.
void* operator new(std::size_t size) {
  return glyphsmith::testing::Allocate(size);
}
void* operator new[](std::size_t size) {
  return glyphsmith::testing::Allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return glyphsmith::testing::AllocateOrNull(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return glyphsmith::testing::AllocateOrNull(size);
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete[](void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
  std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
  std::free(p);
}
