#pragma once
// What a round of work, repeated, adds to the heap for good: a host that runs all day must keep flat
// memory. Counted with glibc's heap statistics around the rounds, after warm-up rounds that fill what is
// kept for good (fonts, definitions, pictures, the latest records).
#include <malloc.h>

#include <cstddef>
#include <functional>

namespace printing::testing {

// Whether glibc's allocator serves the program: the address sanitizer brings its own, which glibc's
// statistics do not see.
inline bool heap_counted() {
#if defined(__SANITIZE_ADDRESS__)
  return false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  return false;
#else
  return true;
#endif
#else
  return true;
#endif
}

// Bytes of heap in use.
inline std::size_t heap_in_use() { return mallinfo2().uordblks; }

// Average bytes per round that `rounds` rounds of `round` leave on the heap after `warm_up` rounds.
inline double heap_growth_per_round(int warm_up, int rounds, const std::function<void()>& round) {
  for (int i = 0; i < warm_up; ++i) round();
  const std::size_t before = heap_in_use();
  for (int i = 0; i < rounds; ++i) round();
  const std::size_t after = heap_in_use();
  return after > before ? static_cast<double>(after - before) / rounds : 0.0;
}

}  // namespace printing::testing
