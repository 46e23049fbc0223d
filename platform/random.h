// The one seeded stream of uniform integers that the rules draw from.
#pragma once

#include <cstdint>

namespace platform {

class IRandom {
 public:
  virtual ~IRandom() = default;
  virtual void Seed(uint32_t seed) = 0;
  // Uniform over low..high, both included; the bounds may come in either order.
  virtual int Rand(int low, int high) = 0;
};

// PCG32 (O'Neill, pcg-random.org, XSH RR 64/32) with rejection for an unbiased
// range: the same seed gives the same draws on every machine and compiler.
class Pcg32 final : public IRandom {
 public:
  explicit Pcg32(uint64_t seed = 0) { Seed64(seed); }
  void Seed(uint32_t seed) override { Seed64(seed); }
  int Rand(int low, int high) override;
  uint32_t Next();

 private:
  void Seed64(uint64_t seed);
  uint64_t _state = 0;
  static constexpr uint64_t kIncrement = 1442695040888963407ULL;  // any odd stream constant
};

// nullptr restores the default generator.
void SetRandom(IRandom* random);
IRandom& Random();

inline void SeedRnd(uint32_t seed) { Random().Seed(seed); }
inline int Rand(int low, int high) { return Random().Rand(low, high); }

}  // namespace platform
