#pragma once
// Deterministic random numbers for the simulator. SplitMix64 is fully specified
// and no transcendental function is used, so a seed gives the same logs with any
// compiler, standard library and maths library.
#include <cstdint>

namespace quorvan {

namespace logsim {

class SimRandom {
 public:
  explicit SimRandom(std::uint64_t seed) : state_(seed) {}

  std::uint64_t Next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Uniform in [0, 1).
  double Uniform() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }
  double Uniform(double lo, double hi) { return lo + (hi - lo) * Uniform(); }
  // Uniform integer in [lo, hi].
  int Int(int lo, int hi) { return lo + static_cast<int>(Next() % static_cast<std::uint64_t>(hi - lo + 1)); }
  bool Chance(double p) { return Uniform() < p; }
  // Close to a standard normal deviate (sum of twelve uniforms), enough for noise.
  double Gauss() {
    double sum = 0.0;
    for (int i = 0; i < 12; ++i) sum += Uniform();
    return sum - 6.0;
  }

 private:
  std::uint64_t state_;
};

// A seed of its own for one part of a run (a drive, a plan), so that adding a
// drive does not change the others.
inline std::uint64_t MixSeed(std::uint64_t seed, std::int64_t salt) {
  SimRandom mixer(seed ^ (static_cast<std::uint64_t>(salt) * 0xD1B54A32D192ED03ull));
  return mixer.Next();
}

}  // namespace logsim

}  // namespace quorvan
