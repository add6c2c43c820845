/*
 * Supplies descending primes below 2^62 and the arithmetic constants and tables for computing
 * modulo each. Asking for a field by index first obtains its modulus, from the stored list or by a
 * downward search with the primality test, then builds the constants, then the tables, and keeps
 * the finished field for later calls. The primality test itself runs on a field without tables, so
 * it never comes back to the locked caches. Both caches grow in index order and live as long as
 * the program.
 */
#include "core/exact/fields.h"

#include <array>
#include <deque>
#include <iterator>
#include <mutex>

namespace zarb {
namespace {

// These serve twice: as trial divisors, then as the bases of the strong probable-prime test.
constexpr u64 kWitnesses[] = {2, 3, 5, 7, 11, 13, 17, 19, 23, 29, 31, 37};

// The 64 largest primes below 2^62, largest first: the fields of most
// determinants, without a search for them at each start of a program.
constexpr u64 kLargestPrimes[] = {
    0x3fffffffffffffc7, 0x3fffffffffffffa9, 0x3fffffffffffff8b, 0x3fffffffffffff71,
    0x3fffffffffffff67, 0x3fffffffffffff59, 0x3fffffffffffff55, 0x3fffffffffffff3d,
    0x3fffffffffffff35, 0x3ffffffffffffeef, 0x3ffffffffffffee1, 0x3ffffffffffffec3,
    0x3ffffffffffffe45, 0x3ffffffffffffe1d, 0x3ffffffffffffe11, 0x3ffffffffffffdc1,
    0x3ffffffffffffdbb, 0x3ffffffffffffda5, 0x3ffffffffffffd87, 0x3ffffffffffffd69,
    0x3ffffffffffffd03, 0x3ffffffffffffcfb, 0x3ffffffffffffcf7, 0x3ffffffffffffce9,
    0x3ffffffffffffcd3, 0x3ffffffffffffcc1, 0x3ffffffffffffc65, 0x3ffffffffffffc2b,
    0x3ffffffffffffc1f, 0x3ffffffffffffc17, 0x3ffffffffffffc11, 0x3ffffffffffffc07,
    0x3ffffffffffffb53, 0x3ffffffffffffb27, 0x3ffffffffffffaf3, 0x3ffffffffffffab7,
    0x3ffffffffffffa67, 0x3ffffffffffffa15, 0x3ffffffffffff9ef, 0x3ffffffffffff9d9,
    0x3ffffffffffff9d3, 0x3ffffffffffff9c5, 0x3ffffffffffff9af, 0x3ffffffffffff977,
    0x3ffffffffffff95f, 0x3ffffffffffff95b, 0x3ffffffffffff959, 0x3ffffffffffff8e1,
    0x3ffffffffffff8a7, 0x3ffffffffffff889, 0x3ffffffffffff87d, 0x3ffffffffffff805,
    0x3ffffffffffff7e7, 0x3ffffffffffff7c9, 0x3ffffffffffff7a3, 0x3ffffffffffff775,
    0x3ffffffffffff757, 0x3ffffffffffff739, 0x3ffffffffffff713, 0x3ffffffffffff6d1,
    0x3ffffffffffff6c1, 0x3ffffffffffff6b9, 0x3ffffffffffff6a3, 0x3ffffffffffff68b,
};

// Deterministic for every n below 2^64 with these witnesses.
bool isPrime(u64 n) {
  if (n < 2) return false;
  // Settles small and even n: 7 returns true, 49 false. What passes is odd, as the Montgomery
  // constants need, and above 37, so no base below is 0 modulo n.
  for (u64 q : kWitnesses)
    if (n % q == 0) return n == q;
  const MontgomeryField f(n);
  // Writes n - 1 = d 2^s with d odd: n = 41 gives d = 5, s = 3.
  u64 d = n - 1;
  int s = 0;
  while ((d & 1) == 0) {
    d >>= 1;
    ++s;
  }
  const u64 minusOne = f.fromInteger(n - 1);
  for (u64 a : kWitnesses) {
    u64 x = f.power(f.fromInteger(a), d);
    if (x == f.one() || x == minusOne) continue;
    bool composite = true;
    // Squares up to s - 1 times looking for -1; a prime n must reach it unless a^d was already 1
    // or -1.
    for (int i = 1; i < s && composite; ++i) {
      x = f.mul(x, x);
      if (x == minusOne) composite = false;
    }
    if (composite) return false;
  }
  return true;
}

}  // namespace

MontgomeryField::MontgomeryField(u64 p) : p_(p) {
  u64 inv = 1;  // p^-1 mod 2^64 by Newton's iteration
  // p is odd, so 1 is right to one bit, and each step doubles the correct bits: 1, 2, 4 and so on
  // to 64 after six.
  for (int i = 0; i < 6; ++i) inv *= 2 - p * inv;
  pinv_ = 0 - inv;
  const u64 r = static_cast<u64>((static_cast<u128>(1) << 64) % p);
  r2_ = static_cast<u64>(static_cast<u128>(r) * r % p);
  one_ = r;
}

void MontgomeryField::makeTables() {
  const u64 rMont = fromInteger(one_);  // R in Montgomery form
  const u64 rInv = inverse(rMont);
  // Index kPowerRange + q holds R^q, so the middle entry is 1 and each side grows outward from it
  // by one multiplication per step.
  powR_.assign(2 * kPowerRange + 1, 0);
  powR_[kPowerRange] = one_;
  for (int q = 1; q <= kPowerRange; ++q) {
    powR_[static_cast<std::size_t>(kPowerRange + q)] = mul(powR_[static_cast<std::size_t>(kPowerRange + q - 1)], rMont);
    powR_[static_cast<std::size_t>(kPowerRange - q)] = mul(powR_[static_cast<std::size_t>(kPowerRange - q + 1)], rInv);
  }
  std::vector<u64> ks(64);
  for (u64 k = 1; k <= 64; ++k) ks[k - 1] = fromInteger(k);
  invertAll(ks);
  smallInverse_.assign(65, 0);
  for (std::size_t k = 1; k <= 64; ++k) smallInverse_[k] = ks[k - 1];
  powFive_.assign(static_cast<std::size_t>(2 * kFiveRange + 1), 0);
  const u64 five = fromInteger(5), fifth = inverse(five);
  const auto mid = static_cast<std::size_t>(kFiveRange);
  powFive_[mid] = one_;
  for (std::size_t e = 1; e <= mid; ++e) {
    powFive_[mid + e] = mul(powFive_[mid + e - 1], five);
    powFive_[mid - e] = mul(powFive_[mid - e + 1], fifth);
  }
}

u64 MontgomeryField::primeModulus(std::size_t i) {
  static std::mutex lock;
  static std::vector<u64> found;
  std::lock_guard<std::mutex> guard(lock);
  while (found.size() <= i) {
    if (found.size() < std::size(kLargestPrimes)) {
      found.push_back(kLargestPrimes[found.size()]);
      continue;
    }
    // Stepping by 2 from an odd prime tries odd numbers only and keeps the list strictly
    // descending.
    u64 next = found.back() - 2;
    while (!isPrime(next)) next -= 2;
    found.push_back(next);
  }
  return found[i];
}

const MontgomeryField& MontgomeryField::prime(std::size_t i) {
  static std::mutex lock;
  static std::deque<MontgomeryField> primes;  // what it hands out stays in place as it grows
  std::lock_guard<std::mutex> guard(lock);
  while (primes.size() <= i) {
    // primeModulus takes its own, separate mutex, so calling it with this one held does not
    // deadlock. The tables are filled before the field is stored, so callers get a complete one.
    MontgomeryField f(primeModulus(primes.size()));
    f.makeTables();
    primes.push_back(std::move(f));
  }
  return primes[i];
}

void MontgomeryField::invertAll(std::vector<u64>& v) const {
  if (v.empty()) return;
  // The products of the entries before each: on the stack for the usual few.
  std::array<u64, 64> small;
  std::vector<u64> large(v.size() > small.size() ? v.size() : 0);
  u64* prefix = large.empty() ? small.data() : large.data();
  u64 acc = one_;
  for (std::size_t i = 0; i < v.size(); ++i) {
    prefix[i] = acc;
    acc = mul(acc, v[i]);
  }
  // A single 0 entry makes this product 0, whose inverse comes out as 0, and every result would
  // then be 0.
  u64 inv = inverse(acc);
  // On entering step i, inv is the inverse of v[0] ... v[i]. For 2, 3, 4 the prefixes are 1, 2, 6
  // and inv starts at 1/24: 6/24 = 1/4, then inv = 1/6 gives 2/6 = 1/3, then 1/2.
  for (std::size_t i = v.size(); i-- > 0;) {
    const u64 x = v[i];
    v[i] = mul(inv, prefix[i]);
    inv = mul(inv, x);
  }
}

u64 MontgomeryField::powerOfR(int q) const {
  const u64 rMont = fromInteger(one_);  // R in Montgomery form
  // Widened before negation, since the lowest int has no positive counterpart in int.
  const auto n = static_cast<u64>(q >= 0 ? static_cast<long long>(q) : -static_cast<long long>(q));
  const u64 rq = power(rMont, n);
  return q >= 0 ? rq : inverse(rq);
}

}  // namespace zarb
