//===- SplitMix64.h - The benchmark generators' random numbers --*- C++ -*-===//
//
// splitmix64: small, fast and the same on every platform (unlike the
// standard distributions), so that a seed gives the same instance anywhere.
//
//===----------------------------------------------------------------------===//

#ifndef SSP_BENCH_SPLITMIX64_H
#define SSP_BENCH_SPLITMIX64_H

#include <cstdint>

namespace orvane::ssp::bench {

class SplitMix64 {
public:
  explicit SplitMix64(uint64_t state) : state(state) {}
  uint64_t next() {
    uint64_t z = (state += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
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

} // namespace orvane::ssp::bench

#endif // SSP_BENCH_SPLITMIX64_H
