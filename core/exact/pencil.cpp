#include "core/exact/pencil.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <mutex>
#include <utility>

namespace zarb {
namespace {

using u64 = std::uint64_t;
__extension__ using u128 = unsigned __int128;

// ---------------------------------------------------------------------------
// Arithmetic modulo a prime 2^61 < p < 2^62 in Montgomery form (R = 2^64).

struct Prime {
  u64 p = 0;
  u64 pinv = 0;  // -p^-1 mod 2^64
  u64 r2 = 0;    // R^2 mod p
  u64 one = 0;   // R mod p: 1 in Montgomery form
  std::array<u64, 41> powR{};        // R^(q+1) mod p for q = -20 .. 20: 2^(64 q) in Montgomery form
  std::array<u64, 65> smallInverse{};  // 1/k for k = 1 .. 64, Montgomery form
};

inline u64 redc(u128 t, const Prime& P) {
  const u64 m = static_cast<u64>(t) * P.pinv;
  const u128 u = t + static_cast<u128>(m) * P.p;
  const u64 r = static_cast<u64>(u >> 64);
  return r >= P.p ? r - P.p : r;
}
inline u64 mul(u64 a, u64 b, const Prime& P) { return redc(static_cast<u128>(a) * b, P); }
inline u64 add(u64 a, u64 b, const Prime& P) {
  const u64 s = a + b;
  return s >= P.p ? s - P.p : s;
}
inline u64 sub(u64 a, u64 b, const Prime& P) { return a >= b ? a - b : a + P.p - b; }
inline u64 neg(u64 a, const Prime& P) { return a == 0 ? 0 : P.p - a; }
inline u64 toMont(u64 a, const Prime& P) { return mul(a % P.p, P.r2, P); }
inline u64 fromMont(u64 a, const Prime& P) { return redc(a, P); }

u64 power(u64 base, u64 e, const Prime& P) {
  u64 r = P.one;
  while (e) {
    if (e & 1) r = mul(r, base, P);
    base = mul(base, base, P);
    e >>= 1;
  }
  return r;
}
inline u64 inverse(u64 a, const Prime& P) { return power(a, P.p - 2, P); }

// Inverts every entry of v in place (none may be 0): one exponentiation.
void invertAll(std::vector<u64>& v, const Prime& P) {
  if (v.empty()) return;
  std::vector<u64> prefix(v.size());
  u64 acc = P.one;
  for (std::size_t i = 0; i < v.size(); ++i) {
    prefix[i] = acc;
    acc = mul(acc, v[i], P);
  }
  u64 inv = inverse(acc, P);
  for (std::size_t i = v.size(); i-- > 0;) {
    const u64 x = v[i];
    v[i] = mul(inv, prefix[i], P);
    inv = mul(inv, x, P);
  }
}

// The Montgomery constants of an odd modulus.
Prime montgomery(u64 p) {
  Prime P;
  P.p = p;
  u64 inv = 1;  // p^-1 mod 2^64 by Newton's iteration
  for (int i = 0; i < 6; ++i) inv *= 2 - p * inv;
  P.pinv = 0 - inv;
  const u64 r = static_cast<u64>((static_cast<u128>(1) << 64) % p);
  P.r2 = static_cast<u64>(static_cast<u128>(r) * r % p);
  P.one = r;
  return P;
}

Prime makePrime(u64 p) {
  Prime P = montgomery(p);
  const u64 r = P.one;
  const u64 rMont = toMont(r, P);  // R in Montgomery form
  const u64 rInv = inverse(rMont, P);
  // powR[q + 20] = Montgomery form of R^q.
  P.powR[20] = P.one;
  for (int q = 1; q <= 20; ++q) {
    P.powR[static_cast<std::size_t>(20 + q)] = mul(P.powR[static_cast<std::size_t>(19 + q)], rMont, P);
    P.powR[static_cast<std::size_t>(20 - q)] = mul(P.powR[static_cast<std::size_t>(21 - q)], rInv, P);
  }
  std::vector<u64> ks(64);
  for (u64 k = 1; k <= 64; ++k) ks[k - 1] = toMont(k, P);
  invertAll(ks, P);
  for (std::size_t k = 1; k <= 64; ++k) P.smallInverse[k] = ks[k - 1];
  return P;
}

bool millerRabin(u64 n) {
  if (n < 2) return false;
  for (u64 q : {2ULL, 3ULL, 5ULL, 7ULL, 11ULL, 13ULL, 17ULL, 19ULL, 23ULL, 29ULL, 31ULL, 37ULL})
    if (n % q == 0) return n == q;
  const Prime P = montgomery(n);
  u64 d = n - 1;
  int s = 0;
  while ((d & 1) == 0) {
    d >>= 1;
    ++s;
  }
  const u64 minusOne = toMont(n - 1, P);
  for (u64 a : {2ULL, 3ULL, 5ULL, 7ULL, 11ULL, 13ULL, 17ULL, 19ULL, 23ULL, 29ULL, 31ULL, 37ULL}) {
    u64 x = power(toMont(a, P), d, P);
    if (x == P.one || x == minusOne) continue;
    bool composite = true;
    for (int i = 1; i < s && composite; ++i) {
      x = mul(x, x, P);
      if (x == minusOne) composite = false;
    }
    if (composite) return false;
  }
  return true;
}

// The primes below 2^62, largest first, made as they are first needed.
const Prime& primeAt(std::size_t i) {
  static std::mutex lock;
  static std::vector<Prime> primes;
  static u64 next = (1ULL << 62) - 1;
  std::lock_guard<std::mutex> guard(lock);
  while (primes.size() <= i) {
    while (!millerRabin(next)) next -= 2;
    primes.push_back(makePrime(next));
    next -= 2;
  }
  return primes[i];
}

// ---------------------------------------------------------------------------
// Binary doubles as exact rationals: v = mantissa * 2^exponent, mantissa odd.

struct Dyadic {
  std::int64_t mantissa = 0;  // odd, or 0 for v = 0
  int exponent = 0;
};

Dyadic dyadic(double v) {
  if (v == 0.0) return {};
  int e = 0;
  const double f = std::frexp(v, &e);
  auto m = static_cast<std::int64_t>(std::ldexp(f, 53));
  e -= 53;
  const int z = std::countr_zero(static_cast<u64>(m < 0 ? -m : m));
  return {m >> z, e + z};
}

u64 residue(const Dyadic& d, const Prime& P) {
  if (d.mantissa == 0) return 0;
  const u64 m = toMont(static_cast<u64>(d.mantissa < 0 ? -d.mantissa : d.mantissa), P);
  const int q = d.exponent >= 0 ? d.exponent / 64 : -((-d.exponent + 63) / 64);
  const int r = d.exponent - 64 * q;  // 0 .. 63
  u64 v = mul(m, toMont(1ULL << r, P), P);
  v = mul(v, P.powR[static_cast<std::size_t>(q + 20)], P);
  return d.mantissa < 0 ? neg(v, P) : v;
}

// ---------------------------------------------------------------------------

struct Prepared {
  int rows = 0, cols = 0, size = 0;
  std::vector<std::pair<Dyadic, int>> terms;  // value, divisor index (-1 = none), per stamp
  std::vector<Dyadic> divisors;
  std::vector<int> rowShift;                  // a_i of L_i = 2^a_i prod(odd divisor parts)
  std::vector<std::vector<int>> rowDivisors;  // distinct divisor indices per row (odd parts)
  std::vector<bool> sRow;
  int degree = 0;  // number of pencil rows with an s term
};

// The entries of one prime: dense, rows x cols, constant and s parts.
struct Work {
  int rows = 0, cols = 0;
  std::vector<u64> a, b;
  u64& A(int r, int c) { return a[static_cast<std::size_t>(r * cols + c)]; }
  u64& B(int r, int c) { return b[static_cast<std::size_t>(r * cols + c)]; }
};

struct PrimeOutcome {
  enum Kind { Values, Zero, Failed } kind = Failed;
  std::vector<u64> det;                          // plain residues
  std::vector<std::vector<std::vector<u64>>> bordered;
};

// Newton interpolation through (t_j, v_j), to ascending coefficients.
std::vector<u64> interpolate(const std::vector<int>& t, std::vector<u64> v, const Prime& P) {
  const std::size_t n = t.size();
  for (std::size_t j = 1; j < n; ++j)
    for (std::size_t i = n - 1; i >= j; --i) {
      const int diff = t[i] - t[i - j];
      u64 q = mul(sub(v[i], v[i - 1], P), P.smallInverse[static_cast<std::size_t>(diff < 0 ? -diff : diff)], P);
      v[i] = diff < 0 ? neg(q, P) : q;
      if (i == j) break;
    }
  std::vector<u64> c(n, 0);
  // Horner on the Newton form: c := c (s - t_i) + v_i, from the last.
  for (std::size_t i = n; i-- > 0;) {
    const u64 ti = toMont(static_cast<u64>(t[i]), P);
    for (std::size_t k = n - 1; k > 0; --k) c[k] = sub(c[k - 1], mul(c[k], ti, P), P);
    c[0] = neg(mul(c[0], ti, P), P);
    c[0] = add(c[0], v[i], P);
  }
  return c;
}

int permutationSign(const std::vector<int>& order) {
  int inversions = 0;
  for (std::size_t i = 0; i < order.size(); ++i)
    for (std::size_t j = i + 1; j < order.size(); ++j)
      if (order[i] > order[j]) ++inversions;
  return inversions % 2 == 0 ? 1 : -1;
}

// One prime: phase 1 eliminates with pivots in rows free of s (the entries
// stay of degree 1 in s), phase 2 evaluates the pencil that remains at
// degree + 1 points and interpolates. pivots: the sequence to follow, or empty
// to choose one (then recorded).
PrimeOutcome eliminate(const Prepared& pr, const PencilProblem& problem, const Prime& P,
                       std::vector<std::pair<int, int>>& pivots, bool follow) {
  PrimeOutcome out;
  const int n = pr.size, R = pr.rows, C = pr.cols;
  const int rb = R - n, cb = C - n;
  Work w;
  w.rows = R;
  w.cols = C;
  w.a.assign(static_cast<std::size_t>(R * C), 0);
  w.b.assign(static_cast<std::size_t>(R * C), 0);
  std::vector<u64> divInv(pr.divisors.size());
  for (std::size_t i = 0; i < pr.divisors.size(); ++i) divInv[i] = residue(pr.divisors[i], P);
  invertAll(divInv, P);
  for (std::size_t s = 0; s < problem.stamps.size(); ++s) {
    const PencilStamp& st = problem.stamps[s];
    u64 v = residue(pr.terms[s].first, P);
    if (pr.terms[s].second >= 0) v = mul(v, divInv[static_cast<std::size_t>(pr.terms[s].second)], P);
    u64& e = st.power ? w.B(st.row, st.col) : w.A(st.row, st.col);
    e = add(e, v, P);
  }

  // Phase 1.
  std::vector<bool> rowDone(static_cast<std::size_t>(R), false), colDone(static_cast<std::size_t>(C), false);
  std::vector<int> rowOrder, colOrder;
  u64 pivotProduct = P.one;
  const std::size_t steps = follow ? pivots.size() : static_cast<std::size_t>(n);
  std::vector<int> nonzeroCols;
  for (std::size_t step = 0; step < steps; ++step) {
    int r = -1, c = -1;
    if (follow) {
      r = pivots[step].first;
      c = pivots[step].second;
      if (w.A(r, c) == 0) return out;  // Failed: choose afresh
    } else {
      // The constant row with fewest nonzeros, then its sparsest column.
      int best = 1 << 30;
      for (int i = 0; i < n; ++i) {
        if (rowDone[static_cast<std::size_t>(i)] || pr.sRow[static_cast<std::size_t>(i)]) continue;
        int count = 0;
        for (int j = 0; j < n; ++j)
          if (!colDone[static_cast<std::size_t>(j)] && w.A(i, j) != 0) ++count;
        if (count > 0 && count < best) {
          best = count;
          r = i;
        }
      }
      if (r < 0) break;
      best = 1 << 30;
      for (int j = 0; j < n; ++j) {
        if (colDone[static_cast<std::size_t>(j)] || w.A(r, j) == 0) continue;
        int count = 0;
        for (int i = 0; i < R; ++i)
          if (!rowDone[static_cast<std::size_t>(i)] && (w.A(i, j) != 0 || w.B(i, j) != 0)) ++count;
        if (count < best) {
          best = count;
          c = j;
        }
      }
      pivots.emplace_back(r, c);
    }
    rowDone[static_cast<std::size_t>(r)] = true;
    colDone[static_cast<std::size_t>(c)] = true;
    rowOrder.push_back(r);
    colOrder.push_back(c);
    const u64 piv = w.A(r, c);
    pivotProduct = mul(pivotProduct, piv, P);
    // Most pivots are +-1 (the nullor and source models): no inversion then.
    const u64 minusOne = neg(P.one, P);
    const u64 pivInv = piv == P.one ? P.one : piv == minusOne ? minusOne : inverse(piv, P);
    nonzeroCols.clear();
    for (int j = 0; j < C; ++j)
      if (!colDone[static_cast<std::size_t>(j)] && w.A(r, j) != 0) nonzeroCols.push_back(j);
    for (int i = 0; i < R; ++i) {
      if (rowDone[static_cast<std::size_t>(i)]) continue;
      const u64 ea = w.A(i, c), eb = w.B(i, c);
      if (ea == 0 && eb == 0) continue;
      // row_i := row_i - (e_ic / piv) row_r (row r is constant, so s stays of degree 1).
      const u64 fa = mul(ea, pivInv, P), fb = eb ? mul(eb, pivInv, P) : 0;
      for (int j : nonzeroCols) {
        const u64 rj = w.A(r, j);
        w.A(i, j) = sub(w.A(i, j), mul(fa, rj, P), P);
        if (fb) w.B(i, j) = sub(w.B(i, j), mul(fb, rj, P), P);
      }
    }
  }
  std::vector<int> restRows, restCols;
  for (int i = 0; i < n; ++i)
    if (!rowDone[static_cast<std::size_t>(i)]) restRows.push_back(i);
  for (int j = 0; j < n; ++j)
    if (!colDone[static_cast<std::size_t>(j)]) restCols.push_back(j);
  std::vector<int> fullRows = rowOrder, fullCols = colOrder;
  fullRows.insert(fullRows.end(), restRows.begin(), restRows.end());
  fullCols.insert(fullCols.end(), restCols.begin(), restCols.end());
  const int sign1 = permutationSign(fullRows) * permutationSign(fullCols);

  // L mod p and the L_r.
  std::vector<u64> divRes(pr.divisors.size());
  for (std::size_t i = 0; i < pr.divisors.size(); ++i) divRes[i] = residue({std::abs(pr.divisors[i].mantissa), 0}, P);
  auto rowScale = [&](int i) {
    u64 v = residue({1, pr.rowShift[static_cast<std::size_t>(i)]}, P);
    for (int d : pr.rowDivisors[static_cast<std::size_t>(i)]) v = mul(v, divRes[static_cast<std::size_t>(d)], P);
    return v;
  };
  u64 L = P.one;
  for (int i = 0; i < n; ++i) L = mul(L, rowScale(i), P);

  // Phase 2.
  const int m = static_cast<int>(restRows.size());
  const int points = pr.degree + 1;
  std::vector<int> ts;
  std::vector<u64> detValues;
  std::vector<std::vector<std::vector<u64>>> borderValues(
      static_cast<std::size_t>(rb), std::vector<std::vector<u64>>(static_cast<std::size_t>(cb)));
  const int W = m + cb, H = m + rb;
  std::vector<int> srcRow(static_cast<std::size_t>(H)), srcCol(static_cast<std::size_t>(W));
  for (int i = 0; i < m; ++i) srcRow[static_cast<std::size_t>(i)] = restRows[static_cast<std::size_t>(i)];
  for (int i = 0; i < rb; ++i) srcRow[static_cast<std::size_t>(m + i)] = n + i;
  for (int j = 0; j < m; ++j) srcCol[static_cast<std::size_t>(j)] = restCols[static_cast<std::size_t>(j)];
  for (int j = 0; j < cb; ++j) srcCol[static_cast<std::size_t>(m + j)] = n + j;
  // The points of a batch are eliminated in step, so that the pivots of one
  // step are inverted together; a point where det M(t) = 0 drops out and the
  // next batch takes further points.
  const int lastT = 2 * points + 2;
  std::vector<u64> mats, pivotsOfStep;
  std::vector<int> live;
  for (int nextT = 1; static_cast<int>(ts.size()) < points && nextT <= lastT;) {
    const int batch = std::min(points - static_cast<int>(ts.size()), lastT - nextT + 1);
    const std::size_t area = static_cast<std::size_t>(W * H);
    mats.assign(static_cast<std::size_t>(batch) * area, 0);
    auto at = [&](int q, int i, int j) -> u64& {
      return mats[static_cast<std::size_t>(q) * area + static_cast<std::size_t>(i * W + j)];
    };
    std::vector<int> sign(static_cast<std::size_t>(batch), 1);
    std::vector<u64> diag(static_cast<std::size_t>(batch), P.one);
    std::vector<bool> alive(static_cast<std::size_t>(batch), true);
    for (int q = 0; q < batch; ++q) {
      const u64 tm = toMont(static_cast<u64>(nextT + q), P);
      for (int i = 0; i < H; ++i)
        for (int j = 0; j < W; ++j) {
          const int si = srcRow[static_cast<std::size_t>(i)], sj = srcCol[static_cast<std::size_t>(j)];
          at(q, i, j) = add(w.A(si, sj), mul(w.B(si, sj), tm, P), P);
        }
    }
    for (int k = 0; k < m; ++k) {
      live.clear();
      pivotsOfStep.clear();
      for (int q = 0; q < batch; ++q) {
        if (!alive[static_cast<std::size_t>(q)]) continue;
        int p = k;
        while (p < m && at(q, p, k) == 0) ++p;
        if (p == m) {
          alive[static_cast<std::size_t>(q)] = false;
          continue;
        }
        if (p != k) {
          for (int j = 0; j < W; ++j) std::swap(at(q, p, j), at(q, k, j));
          sign[static_cast<std::size_t>(q)] = -sign[static_cast<std::size_t>(q)];
        }
        live.push_back(q);
        pivotsOfStep.push_back(at(q, k, k));
      }
      std::vector<u64> inverses = pivotsOfStep;
      invertAll(inverses, P);
      for (std::size_t l = 0; l < live.size(); ++l) {
        const int q = live[l];
        diag[static_cast<std::size_t>(q)] = mul(diag[static_cast<std::size_t>(q)], pivotsOfStep[l], P);
        for (int i = k + 1; i < H; ++i) {
          const u64 e = at(q, i, k);
          if (e == 0) continue;
          const u64 f = mul(e, inverses[l], P);
          for (int j = k + 1; j < W; ++j) {
            const u64 kj = at(q, k, j);
            if (kj != 0) at(q, i, j) = sub(at(q, i, j), mul(f, kj, P), P);
          }
          at(q, i, k) = 0;
        }
      }
    }
    for (int q = 0; q < batch; ++q) {
      if (!alive[static_cast<std::size_t>(q)]) continue;
      const u64 det = sign[static_cast<std::size_t>(q)] < 0 ? neg(diag[static_cast<std::size_t>(q)], P)
                                                              : diag[static_cast<std::size_t>(q)];
      ts.push_back(nextT + q);
      detValues.push_back(det);
      // After the elimination a border entry is d - c P^-1 b.
      for (int r = 0; r < rb; ++r)
        for (int k = 0; k < cb; ++k)
          borderValues[static_cast<std::size_t>(r)][static_cast<std::size_t>(k)].push_back(mul(det, at(q, m + r, m + k), P));
    }
    nextT += batch;
  }
  if (static_cast<int>(ts.size()) < points) {
    out.kind = PrimeOutcome::Zero;  // det M(t) = 0 at more points than its degree
    return out;
  }
  u64 factor = mul(pivotProduct, L, P);
  if (sign1 < 0) factor = neg(factor, P);
  auto finish = [&](std::vector<u64> values, u64 scale) {
    std::vector<u64> c = interpolate(ts, std::move(values), P);
    for (u64& x : c) x = fromMont(mul(x, scale, P), P);
    return c;
  };
  out.det = finish(detValues, factor);
  out.bordered.resize(static_cast<std::size_t>(rb));
  for (int r = 0; r < rb; ++r) {
    const u64 scale = mul(factor, rowScale(n + r), P);
    for (int k = 0; k < cb; ++k)
      out.bordered[static_cast<std::size_t>(r)].push_back(
          finish(borderValues[static_cast<std::size_t>(r)][static_cast<std::size_t>(k)], scale));
  }
  out.kind = PrimeOutcome::Values;
  return out;
}

// Signed integers from their residues by the Chinese remainder theorem.
class Reconstruction {
 public:
  void addPrime(u64 p) {
    if (primes_.empty()) {
      product_ = 1;
    } else {
      const Prime P = montgomery(p);
      const u64 pm = mpz_fdiv_ui(product_.get_mpz_t(), p);
      inverses_.push_back(fromMont(inverse(toMont(pm, P), P), P));
    }
    primes_.push_back(p);
    products_.push_back(product_);
    product_ *= mpz_class(static_cast<unsigned long>(p));
  }
  mpz_class value(const std::vector<u64>& residues) const {
    mpz_class x = static_cast<unsigned long>(residues[0]);
    for (std::size_t i = 1; i < primes_.size(); ++i) {
      const u64 p = primes_[i];
      const u64 xm = mpz_fdiv_ui(x.get_mpz_t(), p);
      const u64 diff = residues[i] >= xm ? residues[i] - xm : residues[i] + p - xm;
      const u64 u = static_cast<u64>(static_cast<u128>(diff) * inverses_[i - 1] % p);
      mpz_addmul_ui(x.get_mpz_t(), products_[i].get_mpz_t(), static_cast<unsigned long>(u));
    }
    mpz_class half = product_ / 2;
    if (x > half) x -= product_;
    return x;
  }

 private:
  std::vector<u64> primes_;
  std::vector<u64> inverses_;
  std::vector<mpz_class> products_;
  mpz_class product_ = 1;
};

}  // namespace

int exactDegree(const std::vector<mpz_class>& p) {
  for (int k = static_cast<int>(p.size()) - 1; k >= 0; --k)
    if (p[static_cast<std::size_t>(k)] != 0) return k;
  return -1;
}

double ratioToDouble(const mpz_class& a, const mpz_class& b) {
  if (a == 0) return 0.0;
  const bool negative = (a < 0) != (b < 0);
  mpz_class na = abs(a), nb = abs(b);
  const long bitsA = static_cast<long>(mpz_sizeinbase(na.get_mpz_t(), 2));
  const long bitsB = static_cast<long>(mpz_sizeinbase(nb.get_mpz_t(), 2));
  // A quotient of 63 or 64 bits, its remainder folded into the lowest bit, so
  // that the one conversion to double rounds to nearest.
  const long shift = 63 - (bitsA - bitsB);
  if (shift >= 0)
    na <<= static_cast<mp_bitcnt_t>(shift);
  else
    nb <<= static_cast<mp_bitcnt_t>(-shift);
  mpz_class q, r;
  mpz_tdiv_qr(q.get_mpz_t(), r.get_mpz_t(), na.get_mpz_t(), nb.get_mpz_t());
  u64 bits = static_cast<u64>(mpz_get_ui(q.get_mpz_t()));
  if (r != 0) bits |= 1;
  const double v = std::ldexp(static_cast<double>(bits), static_cast<int>(-shift));
  return negative ? -v : v;
}

double ratioToDouble(const mpq_class& q) { return ratioToDouble(q.get_num(), q.get_den()); }

bool solvePencil(const PencilProblem& problem, PencilResult& result) {
  result = PencilResult{};
  const int n = problem.size, R = n + problem.borderRows, C = n + problem.borderColumns;
  if (n < 0 || problem.borderRows < 0 || problem.borderColumns < 0) return false;
  Prepared pr;
  pr.rows = R;
  pr.cols = C;
  pr.size = n;
  pr.sRow.assign(static_cast<std::size_t>(R), false);
  pr.rowShift.assign(static_cast<std::size_t>(R), std::numeric_limits<int>::min());
  pr.rowDivisors.resize(static_cast<std::size_t>(R));
  std::vector<double> rowSum(static_cast<std::size_t>(R), 0.0);
  for (const PencilStamp& st : problem.stamps) {
    if (st.row < 0 || st.row >= R || st.col < 0 || st.col >= C) return false;
    if (!std::isfinite(st.value) || !std::isfinite(st.divisor) || st.divisor == 0.0) return false;
    if (st.power != 0 && (st.power != 1 || st.row >= n || st.col >= n)) return false;
    const Dyadic v = dyadic(st.value), d = dyadic(st.divisor);
    int index = -1;
    if (d.mantissa != 1 && d.mantissa != -1) {
      for (std::size_t i = 0; i < pr.divisors.size(); ++i)
        if (std::abs(pr.divisors[i].mantissa) == std::abs(d.mantissa)) index = static_cast<int>(i);
      if (index < 0) {
        index = static_cast<int>(pr.divisors.size());
        pr.divisors.push_back({std::abs(d.mantissa), 0});
      }
      auto& list = pr.rowDivisors[static_cast<std::size_t>(st.row)];
      if (std::find(list.begin(), list.end(), index) == list.end()) list.push_back(index);
    }
    // value / divisor = (v.m / d.m) 2^(v.e - d.e); the divisor's sign and
    // power of two go into the value.
    Dyadic term{d.mantissa < 0 ? -v.mantissa : v.mantissa, v.exponent - d.exponent};
    pr.terms.emplace_back(term, index);
    int& shift = pr.rowShift[static_cast<std::size_t>(st.row)];
    shift = std::max(shift, -term.exponent);
    rowSum[static_cast<std::size_t>(st.row)] += std::fabs(st.value / st.divisor);
    if (st.power) pr.sRow[static_cast<std::size_t>(st.row)] = true;
  }
  // Bits of each integer row sum: |sum| 2^a prod(odd divisors), one bit of margin.
  std::vector<double> rowBits(static_cast<std::size_t>(R), 0.0);
  for (int i = 0; i < R; ++i) {
    int& shift = pr.rowShift[static_cast<std::size_t>(i)];
    if (shift == std::numeric_limits<int>::min()) shift = 0;
    if (rowSum[static_cast<std::size_t>(i)] == 0.0) continue;
    double bits = std::log2(rowSum[static_cast<std::size_t>(i)]) + shift + 1.0;
    for (int d : pr.rowDivisors[static_cast<std::size_t>(i)])
      bits += std::log2(static_cast<double>(pr.divisors[static_cast<std::size_t>(d)].mantissa));
    rowBits[static_cast<std::size_t>(i)] = std::max(bits, 0.0);
  }
  for (int i = 0; i < n; ++i)
    if (pr.sRow[static_cast<std::size_t>(i)]) ++pr.degree;
  double bits = 0.0;
  for (int i = 0; i < n; ++i) bits += rowBits[static_cast<std::size_t>(i)];
  double borderBits = 0.0;
  for (int i = n; i < R; ++i) borderBits = std::max(borderBits, rowBits[static_cast<std::size_t>(i)]);
  // Each coefficient is below 2^bits (the product of the row sums bounds the
  // sum of the coefficients' magnitudes); the primes' product must exceed twice that.
  const double total = bits + borderBits + 2.0;
  const std::size_t needed = static_cast<std::size_t>(std::ceil(total / 61.0)) + 1;

  for (int r = 0; r < problem.borderRows; ++r) {
    mpq_class scale = 1;
    const int shift = pr.rowShift[static_cast<std::size_t>(n + r)];
    if (shift >= 0)
      mpz_mul_2exp(scale.get_num_mpz_t(), scale.get_num_mpz_t(), static_cast<mp_bitcnt_t>(shift));
    else
      mpz_mul_2exp(scale.get_den_mpz_t(), scale.get_den_mpz_t(), static_cast<mp_bitcnt_t>(-shift));
    for (int d : pr.rowDivisors[static_cast<std::size_t>(n + r)])
      scale *= mpz_class(static_cast<unsigned long>(pr.divisors[static_cast<std::size_t>(d)].mantissa));
    scale.canonicalize();
    result.borderScale.push_back(scale);
  }

  std::vector<std::pair<int, int>> pivots;
  bool chosen = false;
  std::vector<PrimeOutcome> outcomes;
  std::vector<u64> used;
  std::size_t zeros = 0;
  for (std::size_t i = 0; outcomes.size() < needed && zeros < needed; ++i) {
    const Prime& P = primeAt(i);
    PrimeOutcome o;
    if (chosen) o = eliminate(pr, problem, P, pivots, true);
    if (o.kind == PrimeOutcome::Failed) {
      std::vector<std::pair<int, int>> fresh;
      o = eliminate(pr, problem, P, fresh, false);
      if (!chosen && o.kind == PrimeOutcome::Values) {
        pivots = fresh;
        chosen = true;
      }
    }
    if (o.kind == PrimeOutcome::Zero) {
      ++zeros;
      continue;
    }
    if (o.kind != PrimeOutcome::Values) continue;
    outcomes.push_back(std::move(o));
    used.push_back(P.p);
  }
  result.primes = static_cast<int>(outcomes.size() + zeros);
  if (outcomes.size() < needed) return true;  // zero modulo enough primes: singular exactly
  Reconstruction crt;
  for (u64 p : used) crt.addPrime(p);
  const std::size_t coefficients = outcomes[0].det.size();
  std::vector<u64> res(outcomes.size());
  auto rebuild = [&](auto&& pick) {
    std::vector<mpz_class> poly(coefficients);
    for (std::size_t k = 0; k < coefficients; ++k) {
      for (std::size_t j = 0; j < outcomes.size(); ++j) res[j] = pick(outcomes[j])[k];
      poly[k] = crt.value(res);
    }
    return poly;
  };
  result.det = rebuild([](const PrimeOutcome& o) -> const std::vector<u64>& { return o.det; });
  result.singular = exactDegree(result.det) < 0;
  result.bordered.resize(static_cast<std::size_t>(problem.borderRows));
  for (std::size_t r = 0; r < result.bordered.size(); ++r)
    for (int k = 0; k < problem.borderColumns; ++k)
      result.bordered[r].push_back(rebuild([&](const PrimeOutcome& o) -> const std::vector<u64>& {
        return o.bordered[r][static_cast<std::size_t>(k)];
      }));
  return true;
}

}  // namespace zarb
