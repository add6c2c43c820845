#include "core/exact/fields.h"

#include <deque>
#include <mutex>

namespace zarb {
namespace {

constexpr u64 kWitnesses[] = {2, 3, 5, 7, 11, 13, 17, 19, 23, 29, 31, 37};

// Deterministic for every n below 2^64 with these witnesses.
bool isPrime(u64 n) {
  if (n < 2) return false;
  for (u64 q : kWitnesses)
    if (n % q == 0) return n == q;
  const MontgomeryField f(n);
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
  for (int i = 0; i < 6; ++i) inv *= 2 - p * inv;
  pinv_ = 0 - inv;
  const u64 r = static_cast<u64>((static_cast<u128>(1) << 64) % p);
  r2_ = static_cast<u64>(static_cast<u128>(r) * r % p);
  one_ = r;
}

void MontgomeryField::makeTables() {
  const u64 rMont = fromInteger(one_);  // R in Montgomery form
  const u64 rInv = inverse(rMont);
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

const MontgomeryField& MontgomeryField::prime(std::size_t i) {
  static std::mutex lock;
  static std::deque<MontgomeryField> primes;  // what it hands out stays in place as it grows
  static u64 next = (1ULL << 62) - 1;
  std::lock_guard<std::mutex> guard(lock);
  while (primes.size() <= i) {
    while (!isPrime(next)) next -= 2;
    MontgomeryField f(next);
    f.makeTables();
    primes.push_back(std::move(f));
    next -= 2;
  }
  return primes[i];
}

void MontgomeryField::invertAll(std::vector<u64>& v) const {
  if (v.empty()) return;
  std::vector<u64> prefix(v.size());
  u64 acc = one_;
  for (std::size_t i = 0; i < v.size(); ++i) {
    prefix[i] = acc;
    acc = mul(acc, v[i]);
  }
  u64 inv = inverse(acc);
  for (std::size_t i = v.size(); i-- > 0;) {
    const u64 x = v[i];
    v[i] = mul(inv, prefix[i]);
    inv = mul(inv, x);
  }
}

u64 MontgomeryField::powerOfR(int q) const {
  const u64 rMont = fromInteger(one_);  // R in Montgomery form
  const auto n = static_cast<u64>(q >= 0 ? static_cast<long long>(q) : -static_cast<long long>(q));
  const u64 rq = power(rMont, n);
  return q >= 0 ? rq : inverse(rq);
}

}  // namespace zarb
