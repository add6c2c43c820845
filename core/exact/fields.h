// The prime fields of the exact arithmetic, and binary fractions in them.
//
// MersenneField: modulo p = 2^61 - 1, where reduction is a shift and an add:
// the one prime of the cheap exact-zero decisions (a residue of 0 is a zero
// but for a chance of about 2^-55).
// MontgomeryField: modulo one of the primes 2^61 < p < 2^62, in Montgomery
// form (R = 2^64): the many primes of the multi-modular determinants, whose
// results the Chinese remainder theorem makes exact.
// Both fields take every finite double as the binary fraction it is, and
// every decimal as the ratio it is (residue), whatever its exponent.
#pragma once

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/exact/exact_number.h"

namespace zarb {

using u64 = std::uint64_t;
__extension__ using u128 = unsigned __int128;

// 1 / a modulo p (0 < a < p, p prime; 0 for a = 0) by Euclid's algorithm,
// a few times cheaper than the power a^(p - 2).
inline u64 inverseModulo(u64 a, u64 p) {
  __extension__ using i128 = __int128;
  i128 t = 0, next = 1;
  u64 r = p, rest = a;
  while (rest != 0) {
    const u64 q = r / rest;
    const i128 nt = t - static_cast<i128>(q) * next;
    t = next;
    next = nt;
    const u64 nr = r - q * rest;
    r = rest;
    rest = nr;
  }
  return static_cast<u64>(t < 0 ? t + static_cast<i128>(p) : t);
}

struct MersenneField {
  static constexpr u64 kPrime = (1ULL << 61) - 1;

  // x below 2^62 (or any x, in two steps) brought below p.
  static u64 reduce(u64 x) {
    x = (x & kPrime) + (x >> 61);
    return x >= kPrime ? x - kPrime : x;
  }
  static u64 fromInteger(u64 m) { return reduce(reduce(m)); }
  static u64 mul(u64 a, u64 b) {
    const u128 t = static_cast<u128>(a) * b;
    return reduce(static_cast<u64>(t & kPrime) + static_cast<u64>(t >> 61));
  }
  static u64 add(u64 a, u64 b) { return reduce(a + b); }
  static u64 sub(u64 a, u64 b) { return a >= b ? a - b : a + kPrime - b; }
  static u64 neg(u64 a) { return sub(0, a); }
  static u64 power(u64 a, u64 e) {
    u64 r = 1;
    for (; e; e >>= 1, a = mul(a, a))
      if (e & 1) r = mul(r, a);
    return r;
  }
  static u64 inverse(u64 a) { return inverseModulo(a, kPrime); }  // a != 0
  // 2^e for any e: 2^61 = 1.
  static u64 powerOfTwo(int e) { return 1ULL << (((e % 61) + 61) % 61); }
  static u64 powerOfFive(int e) {
    const u64 p = power(5, static_cast<u64>(e < 0 ? -static_cast<long long>(e) : e));
    return e < 0 ? inverse(p) : p;
  }
};

// Residues in Montgomery form: x stands for x R^-1 mod p.
class MontgomeryField {
 public:
  // The primes below 2^62, largest first, made as they are first needed
  // (safe to call from several threads).
  static const MontgomeryField& prime(std::size_t i);
  // The modulus of prime(i) alone, for a field made without the tables of
  // powers (a caller that never asks for powerOfTwo, powerOfFive or
  // smallInverse: they work without them, only slower).
  static u64 primeModulus(std::size_t i);
  // The Montgomery constants of any odd modulus (a prime test's too).
  explicit MontgomeryField(u64 p);

  u64 modulus() const { return p_; }
  u64 one() const { return one_; }
  u64 mul(u64 a, u64 b) const { return redc(static_cast<u128>(a) * b); }
  u64 add(u64 a, u64 b) const {
    const u64 s = a + b;
    return s >= p_ ? s - p_ : s;
  }
  u64 sub(u64 a, u64 b) const { return a >= b ? a - b : a + p_ - b; }
  u64 neg(u64 a) const { return a == 0 ? 0 : p_ - a; }
  // Any a: a R^2 < 2^64 p, which is all that the reduction asks.
  u64 fromInteger(u64 a) const { return mul(a, r2_); }
  u64 toInteger(u64 a) const { return redc(a); }
  u64 power(u64 base, u64 e) const {
    u64 r = one_;
    for (; e; e >>= 1, base = mul(base, base))
      if (e & 1) r = mul(r, base);
    return r;
  }
  // a != 0, p prime: (x R)^-1 = x^-1 R^-1, times R^2 by two conversions.
  u64 inverse(u64 a) const { return fromInteger(fromInteger(inverseModulo(a, p_))); }
  // Inverts every entry of v in place (none may be 0) with one exponentiation.
  void invertAll(std::vector<u64>& v) const;
  // 2^e for any e; from a table where -1280 <= e < 1344, the exponents of doubles.
  u64 powerOfTwo(int e) const {
    // e = 64 q + r with 0 <= r < 64.
    const int q = e >= 0 ? e / 64 : -((-e + 63) / 64);
    const u64 low = fromInteger(1ULL << (e - 64 * q));
    if (!powR_.empty() && q >= -kPowerRange && q <= kPowerRange)
      return mul(low, powR_[static_cast<std::size_t>(q + kPowerRange)]);
    return mul(low, powerOfR(q));
  }
  // 5^e for any e; from a table where |e| <= 400, beyond the exponents of
  // decimals and their products.
  u64 powerOfFive(int e) const {
    if (!powFive_.empty() && e >= -kFiveRange && e <= kFiveRange) return powFive_[static_cast<std::size_t>(e + kFiveRange)];
    const u64 p = power(fromInteger(5), static_cast<u64>(e < 0 ? -static_cast<long long>(e) : e));
    return e < 0 ? inverse(p) : p;
  }
  // 1 / k for k >= 1; from a table up to 64.
  u64 smallInverse(int k) const {
    if (k >= 1 && k < static_cast<int>(smallInverse_.size())) return smallInverse_[static_cast<std::size_t>(k)];
    return inverse(fromInteger(static_cast<u64>(k)));
  }

 private:
  u64 redc(u128 t) const {
    const u64 m = static_cast<u64>(t) * pinv_;
    const u128 u = t + static_cast<u128>(m) * p_;
    const u64 r = static_cast<u64>(u >> 64);
    return r >= p_ ? r - p_ : r;
  }
  void makeTables();
  u64 powerOfR(int q) const;  // R^q = 2^(64 q), beyond the table

  static constexpr int kPowerRange = 20;  // powR_ holds R^q for |q| <= 20
  static constexpr int kFiveRange = 400;  // powFive_ holds 5^e for |e| <= 400
  u64 p_ = 0;
  u64 pinv_ = 0;  // -p^-1 mod 2^64
  u64 r2_ = 0;    // R^2 mod p
  u64 one_ = 0;   // R mod p: 1 in Montgomery form
  std::vector<u64> powR_;          // R^q for q = -20 .. 20, Montgomery form: 2^(64 q)
  std::vector<u64> smallInverse_;  // 1/k for k = 0 (unused) .. 64
  std::vector<u64> powFive_;       // 5^e for e = -400 .. 400, Montgomery form
};

// The residue of an exact number in either field.
template <class Field>
u64 residue(const ExactNumber& x, const Field& field) {
  if (x.mantissa == 0) return 0;
  const u64 m = field.fromInteger(static_cast<u64>(x.mantissa < 0 ? -x.mantissa : x.mantissa));
  u64 v = field.mul(m, field.powerOfTwo(x.twos));
  if (x.fives != 0) v = field.mul(v, field.powerOfFive(x.fives));
  return x.mantissa < 0 ? field.neg(v) : v;
}

// A finite double in either field.
template <class Field>
u64 residue(double v, const Field& field) {
  return residue(exactNumber(v), field);
}

}  // namespace zarb
