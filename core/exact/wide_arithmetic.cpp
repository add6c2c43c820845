#include "core/exact/wide_arithmetic.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace zarb {
namespace {

static_assert(std::numeric_limits<Wide>::digits >= 64, "the bounds take 64-bit significands");

constexpr Wide kRound = 0x1p-64L;  // one rounding to nearest
// Within these the transformations are exact: no product overflows in the
// split, none underflows below the normal numbers.
constexpr Wide kLargest = 0x1p16000L, kSmallest = 0x1p-15000L;

// a + b = s + e exactly.
void twoSum(Wide a, Wide b, Wide& s, Wide& e) {
  s = a + b;
  const Wide bb = s - a;
  e = (a - (s - bb)) + (b - bb);
}

// a = hi + lo, each half of the significand (Veltkamp).
void split(Wide a, Wide& hi, Wide& lo) {
  const Wide c = (0x1p32L + 1) * a;
  hi = c - (c - a);
  lo = a - hi;
}

// a b = p + e exactly (Dekker).
void twoProduct(Wide a, Wide b, Wide& p, Wide& e) {
  p = a * b;
  Wide ah = 0, al = 0, bh = 0, bl = 0;
  split(a, ah, al);
  split(b, bh, bl);
  e = al * bl - (((p - ah * bh) - al * bh) - ah * bl);
}

// gamma_k = k u / (1 - k u).
Wide gamma(std::size_t k) {
  const Wide ku = static_cast<Wide>(k) * kRound;
  return ku / (1 - ku);
}

// What the compensated rule leaves beside the last rounding, for n
// coefficients summing to size (Graillat, Langlois and Louvet: gamma_2n^2
// of it; the coefficients' second halves and their roundings add less than
// (n + 2) 2^-124 of it), doubled for safety, with a floor for the
// numbers below the normal range.
Wide compensatedBound(std::size_t n, Wide size) {
  const Wide g = gamma(2 * n);
  return 2 * (g * g + static_cast<Wide>(n + 2) * 0x1p-124L) * size * 1.01L + static_cast<Wide>(n) * 0x1p-16300L;
}

// 2^e for a normal exponent (|e| < 16382), from its bits: the 64-bit
// significand 1 and the biased exponent (std::ldexp takes a library call).
Wide powerOfTwo(long e) {
  static_assert(std::numeric_limits<Wide>::digits == 64 && std::numeric_limits<Wide>::max_exponent == 16384 &&
                    std::endian::native == std::endian::little,
                "the x87 extended format: a 64-bit significand, then the sign and a 15-bit exponent");
  const std::uint64_t significand = 1ULL << 63;
  const auto exponent = static_cast<std::uint16_t>(e + 16383);
  Wide w = 0;
  std::memcpy(&w, &significand, sizeof significand);
  std::memcpy(reinterpret_cast<unsigned char*>(&w) + sizeof significand, &exponent, sizeof exponent);
  return w;
}

bool inRange(Wide size) { return std::isfinite(size) && size <= kLargest && (size == 0 || size >= kSmallest); }

}  // namespace

bool wideArithmetic() {
  static const bool held = [] {
    volatile Wide one = 1, tiny = 0x1p-63L;
    return (one + tiny) - one == tiny;
  }();
  return held;
}

bool widePairOf(const mpz_class& x, WidePair& out) {
  static_assert(GMP_NUMB_BITS == 64, "the limbs are taken as 64-bit words");
  out = {};
  const std::size_t limbs = mpz_size(x.get_mpz_t());
  if (limbs == 0) return true;
  // The 128 leading bits, from the three leading limbs (a missing one is 0),
  // without a temporary: the word at limb k shifted up by the top's zeros.
  auto limb = [&](std::size_t k) { return k < limbs ? static_cast<std::uint64_t>(mpz_getlimbn(x.get_mpz_t(), static_cast<mp_size_t>(k))) : 0; };
  auto word = [&](std::size_t k, int up) {  // bits of limbs k and k - 1, shifted up
    const std::uint64_t high = limb(k), low = k >= 1 ? limb(k - 1) : 0;
    return up == 0 ? high : (high << up) | (low >> (64 - up));
  };
  const int up = std::countl_zero(limb(limbs - 1));
  const long bits = static_cast<long>(limbs) * 64 - up;
  if (bits > 16000) return false;
  const std::uint64_t top = word(limbs - 1, up), next = limbs >= 2 ? word(limbs - 2, up) : 0;
  // Each word times a power of two, exact (bits - 128 >= -127 is far inside the normal range).
  const Wide hi = static_cast<Wide>(top) * powerOfTwo(bits - 64);
  const Wide lo = static_cast<Wide>(next) * powerOfTwo(bits - 128);
  out = mpz_sgn(x.get_mpz_t()) < 0 ? WidePair{-hi, -lo} : WidePair{hi, lo};
  return true;
}

bool widePairsOf(const std::vector<mpz_class>& p, std::vector<WidePair>& out) {
  out.assign(p.size(), {});
  for (std::size_t k = 0; k < p.size(); ++k)
    if (!widePairOf(p[k], out[k])) return false;
  return true;
}

std::optional<Bounded> compensatedValue(const std::vector<WidePair>& p, Wide x) {
  if (p.empty()) return Bounded{};
  Wide s = p.back().hi, c = p.back().lo, size = std::fabs(p.back().hi);
  const Wide ax = std::fabs(x);
  for (std::size_t k = p.size() - 1; k-- > 0;) {
    Wide product = 0, pe = 0, se = 0;
    twoProduct(s, x, product, pe);
    twoSum(product, p[k].hi, s, se);
    c = c * x + (pe + se + p[k].lo);
    size = size * ax + std::fabs(p[k].hi);
  }
  if (!inRange(size) || !std::isfinite(s) || !std::isfinite(c)) return std::nullopt;
  const Wide v = s + c;
  return Bounded{v, kRound * std::fabs(v) * (1 + 4 * kRound) + compensatedBound(p.size(), size)};
}

bool compensatedValueAtJw(const std::vector<WidePair>& p, Wide w, Bounded& re, Bounded& im) {
  Wide vr = 0, vi = 0, cr = 0, ci = 0, size = 0;
  for (std::size_t k = p.size(); k-- > 0;) {
    // (vr + j vi) j w = -vi w + j vr w, then the coefficient.
    Wide pr = 0, er = 0, pi = 0, ei = 0, sr = 0, es = 0;
    twoProduct(-vi, w, pr, er);
    twoProduct(vr, w, pi, ei);
    twoSum(pr, p[k].hi, sr, es);
    const Wide nextCr = -ci * w + (er + es + p[k].lo);
    ci = cr * w + ei;
    cr = nextCr;
    vr = sr;
    vi = pi;
    size = size * w + std::fabs(p[k].hi);
  }
  if (!inRange(size) || !std::isfinite(vr + cr) || !std::isfinite(vi + ci)) return false;
  // Two interleaved real sums of the same sizes: the bound of one for each.
  const Wide rest = 2 * compensatedBound(p.size(), size);
  const Wide r = vr + cr, i = vi + ci;
  re = {r, kRound * std::fabs(r) * (1 + 4 * kRound) + rest};
  im = {i, kRound * std::fabs(i) * (1 + 4 * kRound) + rest};
  return true;
}

bool plainValueAtJw(const std::vector<WidePair>& p, Wide w, Bounded& re, Bounded& im) {
  Wide vr = 0, vi = 0, size = 0;
  for (std::size_t k = p.size(); k-- > 0;) {
    const Wide nextVr = -vi * w + p[k].hi;
    vi = vr * w;
    vr = nextVr;
    size = size * w + std::fabs(p[k].hi);
  }
  if (!inRange(size) || !std::isfinite(vr) || !std::isfinite(vi)) return false;
  // Each part a real Horner sum of every other coefficient: gamma_2n of the
  // terms' size, and 2^-63 for the coefficients cut to their first halves.
  const Wide rest = (gamma(2 * p.size()) + 0x1p-63L) * size * 1.01L + static_cast<Wide>(p.size()) * 0x1p-16300L;
  re = {vr, rest};
  im = {vi, rest};
  return true;
}


}  // namespace zarb
