//===- SplitMix64.h - Random numbers the same everywhere --------*- C++ -*-===//
//
// splitmix64: small, fast and the same on every platform (unlike the
// standard distributions), so that a seed gives the same tie-breaks and the
// same generated instances on any machine.
//
//===----------------------------------------------------------------------===//

#ifndef SSP_SCHEDULING_SPLITMIX64_H
#define SSP_SCHEDULING_SPLITMIX64_H

#include <cstdint>

namespace orvane::ssp::sched {

/// The generator's output for the state `x`: a well-mixed 64-bit value, also
/// used on its own as a hash of small integers.
constexpr uint64_t mixBits(uint64_t x) {
  x += 0x9e3779b97f4a7c15ull;
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
  return x ^ (x >> 31);
}

class SplitMix64 {
public:
  explicit SplitMix64(uint64_t state) : state(state) {}
  uint64_t next() {
    uint64_t value = mixBits(state);
    state += 0x9e3779b97f4a7c15ull;
    return value;
  }
  /// Uniform in [0, bound); 0 when `bound` is 0.
  unsigned below(unsigned bound) {
    return bound ? static_cast<unsigned>(next() % bound) : 0;
  }
  /// Uniform in [lo, hi].
  unsigned between(unsigned lo, unsigned hi) { return lo + below(hi - lo + 1); }
  bool oneIn(unsigned n) { return below(n) == 0; }

private:
  uint64_t state;
};

} // namespace orvane::ssp::sched

#endif // SSP_SCHEDULING_SPLITMIX64_H
