// Arithmetic modulo the Mersenne prime p = 2^61 - 1, where reduction is a
// shift and an add: the field in which exact zero decisions are made cheaply.
// Operands are residues below p.
#pragma once

#include <cstdint>

namespace zarb::mersenne {

__extension__ using u128 = unsigned __int128;
using u64 = std::uint64_t;
inline constexpr u64 kPrime = (1ULL << 61) - 1;

// x below 2^62 (or any x, in two steps) brought below p.
inline u64 reduce(u64 x) {
  x = (x & kPrime) + (x >> 61);
  return x >= kPrime ? x - kPrime : x;
}
inline u64 mul(u64 a, u64 b) {
  const u128 t = static_cast<u128>(a) * b;
  return reduce(static_cast<u64>(t & kPrime) + static_cast<u64>(t >> 61));
}
inline u64 add(u64 a, u64 b) { return reduce(a + b); }
inline u64 sub(u64 a, u64 b) { return a >= b ? a - b : a + kPrime - b; }
inline u64 power(u64 a, u64 e) {
  u64 r = 1;
  for (; e; e >>= 1, a = mul(a, a))
    if (e & 1) r = mul(r, a);
  return r;
}
inline u64 inverse(u64 a) { return power(a, kPrime - 2); }  // a != 0

}  // namespace zarb::mersenne
