// PCG32 and the current generator.
#include "platform/random.h"

#include <utility>

namespace platform {

void Pcg32::Seed64(uint64_t seed) {
  // pcg32_srandom_r: step once, mix in the seed, step again.
  _state = 0;
  Next();
  _state += seed;
  Next();
}

uint32_t Pcg32::Next() {
  uint64_t old = _state;
  _state = old * 6364136223846793005ULL + kIncrement;
  auto xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
  auto rot = static_cast<uint32_t>(old >> 59u);
  return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

int Pcg32::Rand(int low, int high) {
  if (high < low) std::swap(low, high);
  // Width of the range in unsigned arithmetic; 0 stands for the full 2^32.
  uint32_t range = static_cast<uint32_t>(high) - static_cast<uint32_t>(low) + 1u;
  uint32_t draw = Next();
  if (range != 0) {
    // Reject the low values that would make the remainder uneven.
    uint32_t threshold = (0u - range) % range;
    while (draw < threshold) draw = Next();
    draw %= range;
  }
  return static_cast<int>(static_cast<uint32_t>(low) + draw);
}

namespace {
Pcg32 gDefault;
IRandom* gRandom = &gDefault;
}  // namespace

void SetRandom(IRandom* random) { gRandom = random ? random : &gDefault; }
IRandom& Random() { return *gRandom; }

}  // namespace platform
