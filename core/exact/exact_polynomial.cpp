/*
 * Computes with polynomials over the rationals without rounding, index k holding the coefficient
 * of x^k and the empty vector standing for 0. Long division in divide carries both Euclid's
 * algorithm in gcd and the Sturm chains; gcd in turn carries the split by multiplicity and the
 * exact answer of coprime, which first tries a cheap test modulo a prime. Sign variations along a
 * chain give the root counts. Results leave as doubles through ratioToDouble, whose thread-local
 * scratch is the one state kept between calls.
 */
#include "core/exact/exact_polynomial.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/exact/fields.h"

namespace zarb {
namespace {

using F = MersenneField;

// p modulo the prime; false when a denominator is divisible by it (never for
// binary data, whose denominators are odd numbers below 2^53 and powers of two).
bool reduce(const ExactPolynomial& p, std::vector<std::uint64_t>& out) {
  out.assign(p.size(), 0);
  // The denominators inverted together: their product once, then a sweep back.
  std::vector<std::uint64_t> prefix(p.size());
  std::uint64_t product = 1;
  for (std::size_t k = 0; k < p.size(); ++k) {
    const std::uint64_t dn = mpz_fdiv_ui(p[k].get_den_mpz_t(), F::kPrime);
    if (dn == 0) return false;
    prefix[k] = product;
    product = F::mul(product, dn);
    out[k] = dn;
  }
  std::uint64_t inverse = F::inverse(product);
  for (std::size_t k = p.size(); k-- > 0;) {
    // Here inverse is that of the denominators 0..k multiplied together, so times prefix[k] it
    // leaves 1 / dn. With denominators 2 and 3 it starts as 1/6: times prefix 2 gives 1/3, then
    // times 3 it becomes 1/2 for the next step down.
    const std::uint64_t dn = out[k];
    out[k] = F::mul(mpz_fdiv_ui(p[k].get_num_mpz_t(), F::kPrime), F::mul(inverse, prefix[k]));
    inverse = F::mul(inverse, dn);
  }
  while (!out.empty() && out.back() == 0) out.pop_back();
  return true;
}

// Degree of gcd(a, b) modulo the prime (-1 when both are 0).
int gcdDegreeMod(std::vector<std::uint64_t> a, std::vector<std::uint64_t> b) {
  while (!b.empty()) {
    // a := a mod b
    const std::uint64_t inv = F::inverse(b.back());
    // Each pass cancels a's leading coefficient with a shifted multiple of b, so a loses at least
    // one degree and the loop ends. b must keep a nonzero last entry, since that is what gets
    // inverted.
    while (a.size() >= b.size()) {
      const std::uint64_t f = F::mul(a.back(), inv);
      const std::size_t shift = a.size() - b.size();
      for (std::size_t j = 0; j < b.size(); ++j) {
        const std::uint64_t t = F::mul(f, b[j]);
        a[shift + j] = F::sub(a[shift + j], t);
      }
      while (!a.empty() && a.back() == 0) a.pop_back();
      if (a.empty()) break;
    }
    std::swap(a, b);
  }
  return static_cast<int>(a.size()) - 1;
}

// Scans down from the top, so trailing zeros don't count; -1 for the zero polynomial.
template <class P>
int degreeOf(const P& p) {
  for (int k = static_cast<int>(p.size()) - 1; k >= 0; --k)
    if (p[static_cast<std::size_t>(k)] != 0) return k;
  return -1;
}

}  // namespace

int exactDegree(const ExactPolynomial& p) { return degreeOf(p); }
int exactDegree(const IntegerPolynomial& p) { return degreeOf(p); }

// b must not be 0. For 1/3 the sizes are 1 and 2 bits, so shift is 64; floor(2^64 / 3) has 63
// bits, the remainder sets its lowest bit, and ldexp takes the 2^64 back out. The sign is kept
// apart because the bits are handled unsigned.
double ratioToDouble(const mpz_class& a, const mpz_class& b) {
  if (a == 0) return 0.0;
  const bool negative = (a < 0) != (b < 0);
  // Scratch integers that keep their storage from one call to the next.
  struct Scratch {
    mpz_class na, nb, q, r;
  };
  thread_local Scratch s;
  mpz_abs(s.na.get_mpz_t(), a.get_mpz_t());
  mpz_abs(s.nb.get_mpz_t(), b.get_mpz_t());
  const long bitsA = static_cast<long>(mpz_sizeinbase(s.na.get_mpz_t(), 2));
  const long bitsB = static_cast<long>(mpz_sizeinbase(s.nb.get_mpz_t(), 2));
  // A quotient of 63 or 64 bits, its remainder folded into the lowest bit, so
  // that the one conversion to double rounds to nearest.
  const long shift = 63 - (bitsA - bitsB);
  if (shift >= 0)
    mpz_mul_2exp(s.na.get_mpz_t(), s.na.get_mpz_t(), static_cast<mp_bitcnt_t>(shift));
  else
    mpz_mul_2exp(s.nb.get_mpz_t(), s.nb.get_mpz_t(), static_cast<mp_bitcnt_t>(-shift));
  mpz_tdiv_qr(s.q.get_mpz_t(), s.r.get_mpz_t(), s.na.get_mpz_t(), s.nb.get_mpz_t());
  auto bits = static_cast<std::uint64_t>(mpz_get_ui(s.q.get_mpz_t()));
  if (s.r != 0) bits |= 1;
  const double v = std::ldexp(static_cast<double>(bits), static_cast<int>(-shift));
  return negative ? -v : v;
}

double ratioToDouble(const mpq_class& q) { return ratioToDouble(q.get_num(), q.get_den()); }

// Coefficients past the end of Polynomial are dropped, and places that p doesn't reach stay 0.
Polynomial rounded(const ExactPolynomial& p) {
  Polynomial out{};
  for (std::size_t k = 0; k < p.size() && k < out.size(); ++k) out[k] = ratioToDouble(p[k]);
  return out;
}

// d must not be 0. Sizing by the degree leaves no trailing zeros, and the zero polynomial comes
// out empty.
ExactPolynomial dividedBy(const IntegerPolynomial& p, const mpq_class& d) {
  ExactPolynomial out(static_cast<std::size_t>(exactDegree(p) + 1));
  for (std::size_t k = 0; k < out.size(); ++k) out[k] = mpq_class(p[k]) / d;
  return out;
}

ExactPolynomial trimmed(ExactPolynomial p) {
  while (!p.empty() && p.back() == 0) p.pop_back();
  return p;
}

ExactPolynomial derivative(const ExactPolynomial& p) {
  ExactPolynomial d;
  for (std::size_t k = 1; k < p.size(); ++k) d.push_back(p[k] * static_cast<long>(k));
  return trimmed(d);
}

ExactPolynomial product(const ExactPolynomial& a, const ExactPolynomial& b) {
  if (a.empty() || b.empty()) return {};
  ExactPolynomial c(a.size() + b.size() - 1);
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i] != 0)
      for (std::size_t j = 0; j < b.size(); ++j) c[i + j] += a[i] * b[j];
  return trimmed(c);
}

ExactPolynomial sum(const ExactPolynomial& a, const ExactPolynomial& b) {
  ExactPolynomial c(std::max(a.size(), b.size()));
  for (std::size_t i = 0; i < a.size(); ++i) c[i] += a[i];
  for (std::size_t i = 0; i < b.size(); ++i) c[i] += b[i];
  return trimmed(c);
}

// Gives p = q b + r with r of lower degree than b. Both inputs are copied before the outputs are
// written, so an output may be the same object as an input, but q and r must differ. For b = 0, q
// is empty and r is p.
void divide(const ExactPolynomial& p, const ExactPolynomial& b0, ExactPolynomial& q, ExactPolynomial& r) {
  const ExactPolynomial b = trimmed(b0);
  r = trimmed(p);
  q.clear();
  if (b.empty()) return;
  const std::size_t m = b.size() - 1;
  if (r.size() < b.size()) return;
  q.assign(r.size() - m, 0);
  // For x^2 - 1 by x - 1: k = 2 gives c = 1 and turns r into x - 1, k = 1 gives c = 1 and leaves
  // 0, so q = x + 1.
  for (std::size_t k = r.size(); k-- > m;) {
    if (r[k] == 0) continue;
    const mpq_class c = r[k] / b[m];
    q[k - m] = c;
    for (std::size_t j = 0; j <= m; ++j) r[k - m + j] -= c * b[j];
  }
  // The entries from m up have cancelled exactly, so cutting them loses nothing.
  r.resize(m);
  r = trimmed(r);
  q = trimmed(q);
}

// The result is monic, so a nonzero constant gcd is exactly {1}; gcd(a, 0) is a made monic, and
// gcd(0, 0) is empty.
ExactPolynomial gcd(ExactPolynomial a, ExactPolynomial b) {
  a = trimmed(a);
  b = trimmed(b);
  while (!b.empty()) {
    ExactPolynomial q, r;
    divide(a, b, q, r);
    a = std::move(b);
    b = std::move(r);
    // Keep the numbers small: make the remainder monic.
    if (!b.empty()) {
      const mpq_class lead = b.back();
      for (mpq_class& c : b) c /= lead;
    }
  }
  if (a.empty()) return {};
  const mpq_class lead = a.back();
  for (mpq_class& c : a) c /= lead;
  return a;
}

// With both degrees kept, a common factor over the rationals survives reduction with its full
// degree, so a constant gcd modulo the prime proves coprimality. The converse fails, as the prime
// may create a common factor, so any other outcome is settled by the exact gcd.
bool coprime(const ExactPolynomial& a, const ExactPolynomial& b) {
  std::vector<std::uint64_t> ma, mb;
  const ExactPolynomial ta = trimmed(a), tb = trimmed(b);
  // Modulo the prime the degrees must be kept for the test to prove anything.
  if (reduce(ta, ma) && reduce(tb, mb) && ma.size() == ta.size() && mb.size() == tb.size() &&
      gcdDegreeMod(ma, mb) == 0)
    return true;
  return gcd(ta, tb).size() <= 1;
}

// A repeated root of p is also a root of its derivative, so the two share a factor exactly when p
// has one.
bool squarefree(const ExactPolynomial& p) { return coprime(p, derivative(p)); }

ExactPolynomial reflected(const ExactPolynomial& p) {
  ExactPolynomial q = p;
  for (std::size_t k = 1; k < q.size(); k += 2) q[k] = -q[k];
  return q;
}

namespace {

// p times the positive rational that makes it a primitive integer
// polynomial: its signs everywhere are p's, its numbers as small as can be.
ExactPolynomial primitive(const ExactPolynomial& p) {
  // For 2/3 + 4/3 x the scale is 3, giving 2 and 4, and the content 2 reduces them to 1 + 2x. The
  // content stays 0 only when no coefficient is nonzero, hence the guard on the division.
  mpz_class scale = 1, content = 0;
  for (const mpq_class& c : p) mpz_lcm(scale.get_mpz_t(), scale.get_mpz_t(), c.get_den_mpz_t());
  std::vector<mpz_class> n;
  for (const mpq_class& c : p) {
    n.push_back(c.get_num() * (scale / c.get_den()));
    mpz_gcd(content.get_mpz_t(), content.get_mpz_t(), n.back().get_mpz_t());
  }
  ExactPolynomial out;
  for (const mpz_class& v : n) out.emplace_back(content == 0 ? v : mpz_class(v / content));
  return out;
}

}  // namespace

std::vector<ExactPolynomial> sturmChain(const ExactPolynomial& p) {
  // Each member up to a positive factor, which changes no sign: primitive
  // integer polynomials, whose sizes grow far less than the remainders'.
  std::vector<ExactPolynomial> chain{primitive(p), primitive(derivative(p))};
  while (chain.back().size() > 1) {
    ExactPolynomial q, r;
    divide(chain[chain.size() - 2], chain.back(), q, r);
    // The last member then divides the one before it and is the gcd of p and its derivative, so a
    // repeated root ends the chain early.
    if (r.empty()) break;
    // The negated remainder is what makes this a Sturm chain; with plain remainders the variations
    // would not count roots.
    for (mpq_class& c : r) c = -c;
    chain.push_back(primitive(r));
  }
  return chain;
}

namespace {

// The sign variations of a Sturm sequence at -infinity, 0 or +infinity.
enum class Where { MinusInfinity, Zero, PlusInfinity };

// At the infinities the leading coefficient decides, its sign flipped at -infinity for an odd
// degree, so no member may be empty there; the root counters ensure that by returning early for
// constants.
int variations(const std::vector<ExactPolynomial>& chain, Where where) {
  int count = 0, last = 0;
  for (const ExactPolynomial& f : chain) {
    int sign = 0;
    if (where == Where::Zero) {
      sign = f.empty() ? 0 : sgn(f[0]);
    } else {
      const bool flip = where == Where::MinusInfinity && (f.size() - 1) % 2 == 1;
      sign = sgn(f.back()) * (flip ? -1 : 1);
    }
    if (sign == 0) continue;
    if (last != 0 && sign != last) ++count;
    last = sign;
  }
  return count;
}

}  // namespace

int negativeRealRoots(const ExactPolynomial& p0) {
  const ExactPolynomial p = trimmed(p0);
  if (p.size() <= 1) return 0;
  const std::vector<ExactPolynomial> chain = sturmChain(p);
  return variations(chain, Where::MinusInfinity) - variations(chain, Where::Zero);
}

// Counts distinct roots, whatever their multiplicity. For x^2 + 3x + 2 the chain is p, 2x + 3, 1:
// signs + - + at -infinity and + + + at +infinity, so 2 - 0 = 2.
int realRoots(const ExactPolynomial& p0) {
  const ExactPolynomial p = trimmed(p0);
  if (p.size() <= 1) return 0;
  const std::vector<ExactPolynomial> chain = sturmChain(p);
  return variations(chain, Where::MinusInfinity) - variations(chain, Where::PlusInfinity);
}

// The scale is positive, so signs are kept; unlike in primitive, a common factor of the results
// stays.
std::vector<mpz_class> integerMultiple(const ExactPolynomial& p) {
  mpz_class scale = 1;
  for (const mpq_class& c : p) mpz_lcm(scale.get_mpz_t(), scale.get_mpz_t(), c.get_den_mpz_t());
  std::vector<mpz_class> out;
  for (const mpq_class& c : p) out.push_back(c.get_num() * (scale / c.get_den()));
  return out;
}

// b must be positive, or b^m could flip the sign. For x^2 - 2 at 3/2, v runs 1, 3, then 9 - 2 * 4
// = 1: positive.
int signAt(const std::vector<mpz_class>& p, const mpz_class& a, const mpz_class& b) {
  if (p.empty()) return 0;
  // b^m p(a / b) by Horner's rule, with the powers of b carried along (as
  // shifts for a power of two, the dyadic points of the root decisions).
  mpz_class v = p.back(), power = 1, term;
  const bool dyadic = mpz_popcount(b.get_mpz_t()) == 1;
  const mp_bitcnt_t shift = dyadic ? mpz_scan1(b.get_mpz_t(), 0) : 0;
  mp_bitcnt_t total = 0;
  for (std::size_t k = p.size() - 1; k-- > 0;) {
    v *= a;
    if (dyadic) {
      total += shift;
      mpz_mul_2exp(term.get_mpz_t(), p[k].get_mpz_t(), total);
    } else {
      power *= b;
      term = p[k] * power;
    }
    v += term;
  }
  return sgn(v);
}

// Forms 2^-a p(2^t x), which divides the roots by 2^t; only powers of two change, so odd parts
// don't grow.
ExactPolynomial scaled(const ExactPolynomial& p, int t, long a) {
  ExactPolynomial out = p;
  for (std::size_t k = 0; k < out.size(); ++k) {
    const long e = static_cast<long>(t) * static_cast<long>(k) - a;
    if (e > 0) mpq_mul_2exp(out[k].get_mpq_t(), out[k].get_mpq_t(), static_cast<mp_bitcnt_t>(e));
    if (e < 0) mpq_div_2exp(out[k].get_mpq_t(), out[k].get_mpq_t(), static_cast<mp_bitcnt_t>(-e));
  }
  return out;
}

// log2 |q| within one for q other than 0: 5/3 gives 3 - 2 = 1.
long binaryExponent(const mpq_class& q) {
  return static_cast<long>(mpz_sizeinbase(q.get_num_mpz_t(), 2)) - static_cast<long>(mpz_sizeinbase(q.get_den_mpz_t(), 2));
}

mpq_class powerOfTwo(long e) {
  mpq_class q(1);
  if (e >= 0)
    mpq_mul_2exp(q.get_mpq_t(), q.get_mpq_t(), static_cast<mp_bitcnt_t>(e));
  else
    mpq_div_2exp(q.get_mpq_t(), q.get_mpq_t(), static_cast<mp_bitcnt_t>(-e));
  return q;
}

// The lowest nonzero coefficient over the leading one is, up to sign, the product of the m - k
// nonzero roots, so this is about log2 of their geometric mean. For x^2 + 16 it is (5 - 1) / 2 =
// 2, matching roots of size 4. A constant or single power gives 0.
int rootScaleExponent(const ExactPolynomial& p0) {
  const ExactPolynomial p = trimmed(p0);
  const long m = static_cast<long>(p.size()) - 1;
  for (long k = 0; k < m; ++k) {
    const mpq_class& c = p[static_cast<std::size_t>(k)];
    if (c == 0) continue;
    const long bits = binaryExponent(c) - binaryExponent(p.back());
    return static_cast<int>(std::lround(static_cast<double>(bits) / static_cast<double>(m - k)));
  }
  return 0;
}

// Yun's algorithm: entry i holds the roots of multiplicity i + 1, and p's leading coefficient is
// not kept. For (x - 1)^2 (x - 2), a = x - 1, b = (x - 1)(x - 2), c = 3x - 5 and d = x - 2, so the
// first factor is x - 2 and the second x - 1.
std::vector<ExactPolynomial> squarefreeFactors(const ExactPolynomial& p0) {
  std::vector<ExactPolynomial> out;
  const ExactPolynomial p = trimmed(p0);
  if (p.size() <= 1) return out;
  ExactPolynomial a = gcd(p, derivative(p)), q, r;
  ExactPolynomial b, c, d;
  divide(p, a, b, r);
  divide(derivative(p), a, c, r);
  d = sum(c, product(derivative(b), ExactPolynomial{-1}));
  while (b.size() > 1) {
    ExactPolynomial f = gcd(b, d);
    if (f.empty()) f = ExactPolynomial{1};
    // A constant factor is stored too, since the position tells the multiplicity: (x - 1)^2 gives
    // 1, then x - 1.
    out.push_back(f);
    divide(b, f, q, r);
    b = q;
    divide(d, f, c, r);
    d = sum(c, product(derivative(b), ExactPolynomial{-1}));
  }
  // Make the last factors monic (gcd already is).
  while (!out.empty() && out.back().size() <= 1) out.pop_back();
  return out;
}

}  // namespace zarb
