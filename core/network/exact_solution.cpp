#include "core/network/exact_solution.h"

#include <gmpxx.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>
#include <cstdint>
#include <vector>

#include "core/exact/exact_number.h"
#include "core/exact/exact_polynomial.h"
#include "core/exact/fields.h"
#include "core/network/exact_digits.h"

namespace zarb {
namespace {

using Field = MontgomeryField;

// a + b i over one field (p = 3 mod 4, so that -1 is no square and a + b i
// is 0 only where both parts are).
struct Gauss {
  u64 re = 0, im = 0;
  bool zero() const { return re == 0 && im == 0; }
};

Gauss sub(const Field& f, Gauss x, Gauss y) { return {f.sub(x.re, y.re), f.sub(x.im, y.im)}; }
Gauss mul(const Field& f, Gauss x, Gauss y) {
  if (x.im == 0 && y.im == 0) return {f.mul(x.re, y.re), 0};  // DC, and the real entries of AC
  return {f.sub(f.mul(x.re, y.re), f.mul(x.im, y.im)), f.add(f.mul(x.re, y.im), f.mul(x.im, y.re))};
}

Gauss invert(const Field& f, Gauss x) {
  const u64 norm = f.add(f.mul(x.re, x.re), f.mul(x.im, x.im));
  const u64 n = f.inverse(norm);
  return {f.mul(x.re, n), f.neg(f.mul(x.im, n))};
}

// The fields of the primes 3 mod 4, in order; made here without the tables of
// powers, which the node equations (integers) never ask for.
const Field& gaussPrime(std::size_t i) {
  static thread_local std::deque<Field> fields;  // what it hands out stays in place as it grows
  static thread_local std::size_t next = 0;
  while (fields.size() <= i)
    if (const u64 p = Field::primeModulus(next++); p % 4 == 3) fields.emplace_back(p);
  return fields[i];
}

// One term of the node equations: num / den, times i when imaginary, in row
// `row` at column `col` (0: the right-hand side).
struct Term {
  int row = 0, col = 0;
  ExactNumber num, den{1, 0, 0};
  bool imaginary = false;
};

ExactNumber negated(ExactNumber x) {
  x.mantissa = -x.mantissa;
  return x;
}

// The admittance of an element as an exact ratio at s = j omega (DC: s = 0),
// false for an element the exact pass does not take. An infinite resistance
// is open: y = 0.
bool admittanceOf(const ModelElement& e, Domain domain, const Decimal& omega, Term& y) {
  const float v = e.value.stored;
  y.imaginary = powerOfS(e.value.entry) != 0;
  if (y.imaginary && domain != Domain::AC) return false;
  if (std::isinf(v) && isReciprocal(e.value.entry)) {
    y.num = {};
    return true;
  }
  if (!std::isfinite(v)) return false;
  const Decimal d = typedDecimal(v);
  const ExactNumber one{1, 0, 0};
  switch (e.value.entry) {
    case ValueEntry::AsIs: y.num = exactNumber(d), y.den = one; break;
    case ValueEntry::Reciprocal: y.num = one, y.den = exactNumber(d); break;
    case ValueEntry::TimesS: y.num = exactNumber(product(d, omega)), y.den = one; break;
    case ValueEntry::ReciprocalTimesS: y.num = exactNumber(omega), y.den = exactNumber(d); break;
    case ValueEntry::ReciprocalOverS: y.num = negated(one), y.den = exactNumber(product(d, omega)); break;
  }
  return y.den.mantissa != 0;  // an infinite admittance is a short the model already wrote
}

// An AC source's phase as quarter turns and what is left, in [0, 90) degrees.
struct Turn {
  unsigned long quarters = 0;  // modulo 4
  mpq_class rest;
};

Turn turnOf(const ElementValue& phase) {
  const mpq_class degrees = rational(typedDecimal(phase.stored));
  mpz_class q;
  mpz_fdiv_q(q.get_mpz_t(), degrees.get_num_mpz_t(), mpz_class(degrees.get_den() * 90).get_mpz_t());
  Turn t;
  t.quarters = mpz_fdiv_ui(q.get_mpz_t(), 4);
  t.rest = degrees - 90 * mpq_class(q);
  return t;
}

// The current of a current source: DC the decimal of its value; AC, where
// every source's phase leaves the same rest, its magnitude times its quarter
// turns (the rest turns the whole solution, exactly), else its
// double-precision phasor taken exactly (as the double solution stamped it).
bool sourceTerms(const ModelElement& e, Domain domain, const ComplexValue& stamped, bool turned, Term& re, Term& im) {
  re.imaginary = false;
  im.imaginary = true;
  if (!std::isfinite(e.value.stored) || !std::isfinite(e.phase.stored)) return false;
  if (domain != Domain::AC) {
    re.num = exactNumber(typedDecimal(e.value.stored));
    return true;
  }
  if (turned) {
    const ExactNumber m = exactNumber(typedDecimal(e.value.stored));
    const unsigned long quarter = turnOf(e.phase).quarters;
    (quarter % 2 == 0 ? re : im).num = quarter < 2 ? m : negated(m);
    return true;
  }
  if (!std::isfinite(stamped.re) || !std::isfinite(stamped.im)) return false;
  re.num = exactNumber(stamped.re);
  im.num = exactNumber(stamped.im);
  return true;
}

// A row's terms made integer: each term times L = 2^a 5^b prod(parts of the
// denominators prime to 10).
struct Cell {
  int col = 0;  // 0: the right-hand side
  bool small = false;  // both parts below 2^62: smallRe and smallIm hold them, re and im nothing
  std::int64_t smallRe = 0, smallIm = 0;
  mpz_class re, im;
};

// acc += the cell's real or imaginary part times x, or acc -= it.
void addProduct(mpz_class& acc, const Cell& c, bool imaginary, const mpz_class& x, bool subtract) {
  if (!c.small) {
    const mpz_class& part = imaginary ? c.im : c.re;
    (subtract ? mpz_submul : mpz_addmul)(acc.get_mpz_t(), part.get_mpz_t(), x.get_mpz_t());
    return;
  }
  const std::int64_t v = imaginary ? c.smallIm : c.smallRe;
  if (v == 0) return;
  const auto magnitude = static_cast<unsigned long>(v < 0 ? -v : v);
  ((v < 0) != subtract ? mpz_submul_ui : mpz_addmul_ui)(acc.get_mpz_t(), x.get_mpz_t(), magnitude);
}

// The cell's real or imaginary part.
mpz_class partOf(const Cell& c, bool imaginary) {
  if (c.small) return mpz_class(static_cast<long>(imaginary ? c.smallIm : c.smallRe));
  return imaginary ? c.im : c.re;
}

mpz_class powerOf(unsigned long base, int e) {
  mpz_class p;
  mpz_ui_pow_ui(p.get_mpz_t(), base, static_cast<unsigned long>(e));
  return p;
}

// num / den of a term as integers p / q (q > 0), not reduced: the powers of 2
// and 5 that num and den leave on one side.
void ratioOf(const Term& t, mpz_class& p, mpz_class& q) {
  const int twos = t.num.twos - t.den.twos, fives = t.num.fives - t.den.fives;
  p = static_cast<long>(t.num.mantissa);
  q = static_cast<long>(t.den.mantissa);
  mpz_class& twoSide = twos >= 0 ? p : q;
  mpz_mul_2exp(twoSide.get_mpz_t(), twoSide.get_mpz_t(), static_cast<mp_bitcnt_t>(std::abs(twos)));
  mpz_class& fiveSide = fives >= 0 ? p : q;
  if (fives != 0) fiveSide *= powerOf(5, std::abs(fives));
  if (q < 0) {
    p = -p;
    q = -q;
  }
}

__extension__ using i128 = __int128;

// x y, false where it leaves 127 bits.
bool timesFits(i128& x, i128 y) { return !__builtin_mul_overflow(x, y, &x); }

// x 5^e (e >= 0), false where it leaves 127 bits.
bool timesFiveFits(i128& x, int e) {
  constexpr i128 kFive27 = 7450580596923828125;  // 5^27, the largest power below 2^63
  for (; e >= 27; e -= 27)
    if (!timesFits(x, kFive27)) return false;
  i128 rest = 1;
  for (int k = 0; k < e; ++k) rest *= 5;
  return timesFits(x, rest);
}

void setInteger(mpz_class& out, i128 v) {
  const u128 magnitude = v < 0 ? 0 - static_cast<u128>(v) : static_cast<u128>(v);
  const auto high = static_cast<std::uint64_t>(magnitude >> 64), low = static_cast<std::uint64_t>(magnitude);
  if (high == 0) {
    mpz_set_ui(out.get_mpz_t(), static_cast<unsigned long>(low));
  } else {
    mpz_set_ui(out.get_mpz_t(), static_cast<unsigned long>(high));
    mpz_mul_2exp(out.get_mpz_t(), out.get_mpz_t(), 64);
    mpz_add_ui(out.get_mpz_t(), out.get_mpz_t(), static_cast<unsigned long>(low));
  }
  if (v < 0) mpz_neg(out.get_mpz_t(), out.get_mpz_t());
}

// The common part of integerRow's two routes: L and the term's factor.
struct RowScale {
  int twos = std::numeric_limits<int>::min(), fives = std::numeric_limits<int>::min();
  std::vector<std::int64_t> parts;  // the denominators' parts prime to 10, each once
};

RowScale rowScaleOf(const std::vector<Term>& terms) {
  RowScale r;
  for (const Term& t : terms) {
    r.twos = std::max(r.twos, t.den.twos - t.num.twos);
    r.fives = std::max(r.fives, t.den.fives - t.num.fives);
    const std::int64_t part = t.den.mantissa < 0 ? -t.den.mantissa : t.den.mantissa;
    if (part != 1 && std::find(r.parts.begin(), r.parts.end(), part) == r.parts.end()) r.parts.push_back(part);
  }
  return r;
}

Cell& cellAt(std::vector<Cell>& cells, int col) {
  for (Cell& c : cells)
    if (c.col == col) return c;
  return cells.emplace_back(Cell{col, false, 0, 0, 0, 0});
}

// The row in 128-bit integers, where every product and sum fits them (the
// usual row: a few decimals of a few digits); false otherwise.
bool smallIntegerRow(const std::vector<Term>& terms, const RowScale& scale, std::vector<Cell>& cells) {
  i128 all = 1;
  for (std::int64_t part : scale.parts)
    if (!timesFits(all, part)) return false;
  std::vector<std::pair<i128, i128>> sums;  // per cell, its real and imaginary parts
  cells.clear();
  for (const Term& t : terms) {
    const std::int64_t denPart = t.den.mantissa < 0 ? -t.den.mantissa : t.den.mantissa;
    i128 v = all / denPart;
    if (!timesFits(v, t.num.mantissa)) return false;
    if (t.den.mantissa < 0) v = -v;
    const int shift = scale.twos + t.num.twos - t.den.twos, five = scale.fives + t.num.fives - t.den.fives;
    if (shift > 125 || !timesFits(v, static_cast<i128>(1) << shift) || !timesFiveFits(v, five)) return false;
    const std::size_t at = static_cast<std::size_t>(&cellAt(cells, t.col) - cells.data());
    if (sums.size() <= at) sums.resize(at + 1, {0, 0});
    i128& sum = t.imaginary ? sums[at].second : sums[at].first;
    if (__builtin_add_overflow(sum, v, &sum)) return false;
  }
  constexpr i128 kSmall = static_cast<i128>(1) << 62;
  for (std::size_t k = 0; k < cells.size(); ++k) {
    const auto [re, im] = sums[k];
    Cell& c = cells[k];
    c.small = re < kSmall && re > -kSmall && im < kSmall && im > -kSmall;
    if (c.small) {
      c.smallRe = static_cast<std::int64_t>(re);
      c.smallIm = static_cast<std::int64_t>(im);
    } else {
      setInteger(c.re, re);
      setInteger(c.im, im);
    }
  }
  return true;
}

std::vector<Cell> integerRow(const std::vector<Term>& terms) {
  const RowScale scale = rowScaleOf(terms);
  std::vector<Cell> cells;
  if (smallIntegerRow(terms, scale, cells)) return cells;
  cells.clear();
  mpz_class all = 1;
  for (std::int64_t part : scale.parts) all *= mpz_class(static_cast<unsigned long>(part));
  for (const Term& t : terms) {
    // L num / den = num.m (all / den.m) 2^(twos + num.a - den.a) 5^(fives + num.b - den.b).
    mpz_class v = all / mpz_class(static_cast<unsigned long>(t.den.mantissa < 0 ? -t.den.mantissa : t.den.mantissa));
    v *= mpz_class(static_cast<long>(t.num.mantissa));
    if (t.den.mantissa < 0) v = -v;
    if (const int shift = scale.twos + t.num.twos - t.den.twos; shift != 0) v <<= static_cast<mp_bitcnt_t>(shift);
    if (const int five = scale.fives + t.num.fives - t.den.fives; five != 0) v *= powerOf(5, five);
    Cell& cell = cellAt(cells, t.col);
    (t.imaginary ? cell.im : cell.re) += v;
  }
  for (Cell& c : cells) {
    c.small = mpz_sizeinbase(c.re.get_mpz_t(), 2) < 63 && mpz_sizeinbase(c.im.get_mpz_t(), 2) < 63;
    if (c.small) {
      c.smallRe = mpz_get_si(c.re.get_mpz_t());
      c.smallIm = mpz_get_si(c.im.get_mpz_t());
    }
  }
  return cells;
}

// The merged node equations in integers: one row per row class, the unknowns 1..size.
struct IntegerSystem {
  int size = 0;
  bool complex = false;
  std::vector<std::vector<Cell>> rows;
  long bits = 0;  // every determinant of the system and its right-hand side is below 2^bits
};

// The solution modulo one prime, scaled by the determinant: the Cramer
// numerators y = det x and det itself, or none where det is 0 there.
bool solveModulo(const IntegerSystem& s, const Field& f, std::vector<Gauss>& y, Gauss& det) {
  const int n = s.size, w = n + 1;
  const u64 p = f.modulus();
  std::vector<Gauss> m(static_cast<std::size_t>(n * w));
  auto at = [&](int r, int c) -> Gauss& { return m[static_cast<std::size_t>(r * w + c)]; };
  auto residueOf = [&](const Cell& c, bool imaginary) -> u64 {
    if (c.small) {  // fromInteger takes any word
      const std::int64_t v = imaginary ? c.smallIm : c.smallRe;
      const u64 r = f.fromInteger(static_cast<u64>(v < 0 ? -v : v));
      return v < 0 ? f.neg(r) : r;
    }
    const mpz_class& v = imaginary ? c.im : c.re;
    return v == 0 ? u64{0} : f.fromInteger(mpz_fdiv_ui(v.get_mpz_t(), p));
  };
  for (int r = 0; r < n; ++r)
    for (const Cell& c : s.rows[static_cast<std::size_t>(r)])
      at(r, c.col == 0 ? n : c.col - 1) = {residueOf(c, false), s.complex ? residueOf(c, true) : 0};
  // Elimination with the sparsest pivot row, skipping zero entries; each
  // row's count of nonzero entries in the columns not yet eliminated is kept
  // up to date, so that choosing a pivot is one pass over a column.
  std::vector<int> pivotRow(static_cast<std::size_t>(n), -1), count(static_cast<std::size_t>(n), 0);
  std::vector<bool> used(static_cast<std::size_t>(n), false);
  std::vector<int> nonzero;
  for (int r = 0; r < n; ++r)
    for (int j = 0; j < n; ++j) count[static_cast<std::size_t>(r)] += at(r, j).zero() ? 0 : 1;
  det = {f.one(), 0};
  for (int c = 0; c < n; ++c) {
    int best = -1;
    for (int r = 0; r < n; ++r)
      if (!used[static_cast<std::size_t>(r)] && !at(r, c).zero() &&
          (best < 0 || count[static_cast<std::size_t>(r)] < count[static_cast<std::size_t>(best)]))
        best = r;
    if (best < 0) return false;
    used[static_cast<std::size_t>(best)] = true;
    pivotRow[static_cast<std::size_t>(c)] = best;
    const Gauss pivot = at(best, c);
    det = mul(f, det, pivot);
    // Most pivots are +-1 (the nullor and source models): no inversion then.
    const bool unit = pivot.im == 0 && (pivot.re == f.one() || pivot.re == f.neg(f.one()));
    const Gauss inv = unit ? pivot : invert(f, pivot);
    nonzero.clear();
    for (int j = c + 1; j <= n; ++j)
      if (!at(best, j).zero()) {
        at(best, j) = mul(f, at(best, j), inv);
        nonzero.push_back(j);
      }
    for (int r = 0; r < n; ++r) {
      if (used[static_cast<std::size_t>(r)] || at(r, c).zero()) continue;
      const Gauss factor = at(r, c);
      int& k = count[static_cast<std::size_t>(r)];
      --k;  // column c is done
      for (int j : nonzero) {
        Gauss& e = at(r, j);
        const bool was = !e.zero();
        e = sub(f, e, mul(f, factor, at(best, j)));
        if (j < n) k += (e.zero() ? 0 : 1) - (was ? 1 : 0);
      }
    }
    at(best, c) = {f.one(), 0};
  }
  // The sign of the pivots' permutation (column c's pivot in row pivotRow[c]).
  std::vector<bool> seen(static_cast<std::size_t>(n), false);
  bool odd = false;
  for (int c = 0; c < n; ++c) {
    int length = 0;
    for (int k = c; !seen[static_cast<std::size_t>(k)]; k = pivotRow[static_cast<std::size_t>(k)], ++length)
      seen[static_cast<std::size_t>(k)] = true;
    if (length > 0 && length % 2 == 0) odd = !odd;
  }
  if (odd) det = {f.neg(det.re), f.neg(det.im)};
  y.assign(static_cast<std::size_t>(n), Gauss{});
  for (int c = n; c-- > 0;) {
    const int r = pivotRow[static_cast<std::size_t>(c)];
    Gauss v = at(r, n);
    for (int j = c + 1; j < n; ++j)
      if (!at(r, j).zero()) v = sub(f, v, mul(f, at(r, j), y[static_cast<std::size_t>(j)]));
    y[static_cast<std::size_t>(c)] = v;
  }
  for (Gauss& v : y) {
    v = mul(f, v, det);
    v = {f.toInteger(v.re), f.toInteger(v.im)};
  }
  det = {f.toInteger(det.re), f.toInteger(det.im)};
  return true;
}

// The exact solution as Cramer numerators Y (the real and imaginary parts of
// each unknown in turn; DC the real parts only) over the determinant D: the
// unknowns are Y / D.
struct ExactValues {
  std::vector<mpz_class> Y;
  mpz_class detRe, detIm;
};

// Whether Y / D satisfies every equation exactly: A Y = b D.
bool satisfies(const IntegerSystem& s, const ExactValues& v) {
  mpz_class re, im;
  const std::size_t parts = s.complex ? 2 : 1;
  for (const std::vector<Cell>& row : s.rows) {
    re = 0;
    im = 0;
    for (const Cell& c : row) {
      // (a + b i)(x + y i): the cell times an unknown, or the right-hand side times D.
      const mpz_class& xr = c.col == 0 ? v.detRe : v.Y[static_cast<std::size_t>(c.col - 1) * parts];
      const mpz_class& xi = c.col == 0 ? v.detIm : s.complex ? v.Y[static_cast<std::size_t>(c.col - 1) * 2 + 1] : v.detIm;
      // The right-hand side is taken away: its signs the other way round.
      const bool minus = c.col == 0;
      addProduct(re, c, false, xr, minus);
      if (s.complex || minus) {
        addProduct(re, c, true, xi, !minus);
        addProduct(im, c, false, xi, minus);
        addProduct(im, c, true, xr, minus);
      }
    }
    if (re != 0 || im != 0) return false;
  }
  return true;
}

// How far below M a remainder must lie to be taken as the integer it stands
// for: one that has not settled yet lies that far below only by a chance of
// 2^-7, and then the exact check sends the solution on to the next prime.
constexpr long kSettledMargin = 8;

// Solves the integer system, prime after prime. The residues of D and of
// each Cramer numerator combine into one integer modulo the primes' product
// M (Garner's step); once each lies well inside (-M/2, M/2), kSettledMargin
// bits below M, it is taken as the integer it stands for and the whole is
// checked exactly; past the bound on their size it is exact in any case.
ExactOutcome solveIntegerSystem(const IntegerSystem& s, ExactValues& v) {
  const std::size_t parts = s.complex ? 2 : 1;
  const std::size_t components = static_cast<std::size_t>(s.size) * parts;
  // The remainders: the numerators' parts, then D's real and imaginary parts.
  std::vector<mpz_class> rem(components + 2);
  mpz_class modulus = 1, half, folded;
  long modulusBits = 0, singularBits = 0;
  std::vector<Gauss> y;
  Gauss det;
  for (std::size_t i = 0;; ++i) {
    const Field& f = gaussPrime(i);
    const u64 p = f.modulus();
    if (!solveModulo(s, f, y, det)) {
      singularBits += 61;
      if (singularBits > s.bits) return ExactOutcome::Singular;
      continue;
    }
    const u64 inverse = inverseModulo(mpz_fdiv_ui(modulus.get_mpz_t(), p), p);
    for (std::size_t c = 0; c < rem.size(); ++c) {
      const u64 r = c == components ? det.re : c == components + 1 ? det.im
                  : parts == 2 && c % 2 == 1 ? y[c / 2].im : y[c / parts].re;
      const u64 now = mpz_fdiv_ui(rem[c].get_mpz_t(), p);
      const u64 diff = r >= now ? r - now : r + (p - now);
      const auto step = static_cast<u64>(static_cast<u128>(diff) * inverse % p);
      if (step != 0) mpz_addmul_ui(rem[c].get_mpz_t(), modulus.get_mpz_t(), static_cast<unsigned long>(step));
    }
    modulus *= mpz_class(static_cast<unsigned long>(p));
    modulusBits = static_cast<long>(mpz_sizeinbase(modulus.get_mpz_t(), 2));
    const bool last = modulusBits > s.bits + 2;
    // Small enough: every symmetric remainder kSettledMargin bits below M.
    half = modulus / 2;
    bool settled = true;
    for (std::size_t c = 0; c < rem.size() && settled; ++c) {
      const mpz_class* value = &rem[c];
      if (rem[c] > half) {
        folded = modulus - rem[c];
        value = &folded;
      }
      settled = rem[c] == 0 || static_cast<long>(mpz_sizeinbase(value->get_mpz_t(), 2)) + kSettledMargin <= modulusBits;
    }
    if (!settled && !last) continue;
    v.Y.resize(components);
    for (std::size_t c = 0; c < components; ++c) v.Y[c] = rem[c] > half ? mpz_class(rem[c] - modulus) : rem[c];
    v.detRe = rem[components] > half ? mpz_class(rem[components] - modulus) : rem[components];
    v.detIm = rem[components + 1] > half ? mpz_class(rem[components + 1] - modulus) : rem[components + 1];
    if ((v.detRe != 0 || v.detIm != 0) && satisfies(s, v)) return ExactOutcome::Solved;
    if (last) return ExactOutcome::Unchanged;
  }
}

// A norator's current times D, as (re + i im) / scale.
struct ScaledValue {
  mpz_class re, im, scale = 1;
};

// The norator currents from Kirchhoff's law at their nodes, once the merged
// system gave the voltages Y / D: rowTerms holds each node's terms, the
// norators in the columns n + 1..n + count. A norator joins two row classes,
// so the norators form a forest over the nodes: while some are unknown, a
// node other than the ground touches just one of them, and its row gives that
// one (its coefficient is the row's factor, a real integer). Every row used
// holds exactly, and so does the one each class leaves: the class's merged
// row less the rows used.
bool noratorCurrents(const std::vector<std::vector<Term>>& rowTerms, int n, int count, const ExactValues& v, bool complex,
                     std::vector<ScaledValue>& out) {
  out.assign(static_cast<std::size_t>(count), ScaledValue{});
  if (count == 0) return true;
  const std::size_t parts = complex ? 2 : 1;
  struct NodeRow {
    std::vector<Cell> cells;
    int unknown = 0;  // norators of the row not yet known
  };
  std::vector<NodeRow> rows(rowTerms.size());
  std::vector<std::vector<std::size_t>> touching(static_cast<std::size_t>(count));
  std::vector<std::size_t> ready;
  for (std::size_t r = 0; r < rowTerms.size(); ++r) {
    if (std::none_of(rowTerms[r].begin(), rowTerms[r].end(), [&](const Term& t) { return t.col > n; })) continue;
    rows[r].cells = integerRow(rowTerms[r]);
    for (const Cell& c : rows[r].cells)
      if (c.col > n) {
        ++rows[r].unknown;
        touching[static_cast<std::size_t>(c.col - n - 1)].push_back(r);
      }
    if (rows[r].unknown == 1) ready.push_back(r);
  }
  std::vector<mpq_class> zRe(static_cast<std::size_t>(count)), zIm(static_cast<std::size_t>(count));
  std::vector<bool> known(static_cast<std::size_t>(count), false);
  int solved = 0;
  mpq_class accRe, accIm, xr, xi;
  while (!ready.empty()) {
    NodeRow& row = rows[ready.back()];
    ready.pop_back();
    if (row.unknown != 1) continue;
    // The row is sum(cell X) = cell0 D: the unknown is (cell0 D - the others) / its cell.
    accRe = 0;
    accIm = 0;
    const Cell* own = nullptr;
    for (const Cell& c : row.cells) {
      const std::size_t var = static_cast<std::size_t>(c.col);
      if (c.col > n && !known[var - static_cast<std::size_t>(n) - 1]) {
        own = &c;
        continue;
      }
      if (c.col == 0) {
        xr = v.detRe;
        xi = v.detIm;
      } else if (c.col <= n) {
        xr = v.Y[(var - 1) * parts];
        xi = complex ? mpq_class(v.Y[(var - 1) * 2 + 1]) : mpq_class(0);
      } else {
        xr = zRe[var - static_cast<std::size_t>(n) - 1];
        xi = zIm[var - static_cast<std::size_t>(n) - 1];
      }
      // (a + b i)(x + y i) = (a x - b y) + (a y + b x) i, added for the
      // right-hand side and taken away for the others.
      const int sign = c.col == 0 ? 1 : -1;
      const mpq_class a(partOf(c, false)), b(partOf(c, true));
      const mpq_class re = a * xr - b * xi, im = a * xi + b * xr;
      if (sign > 0) accRe += re, accIm += im;
      else accRe -= re, accIm -= im;
    }
    const mpq_class factor(own ? partOf(*own, false) : mpz_class(0));
    if (!own || factor == 0 || partOf(*own, true) != 0) return false;
    const std::size_t j = static_cast<std::size_t>(own->col - n - 1);
    zRe[j] = accRe / factor;
    zIm[j] = accIm / factor;
    known[j] = true;
    ++solved;
    for (std::size_t r : touching[j])
      if (--rows[r].unknown == 1) ready.push_back(r);
  }
  if (solved != count) return false;
  for (std::size_t j = 0; j < out.size(); ++j) {
    ScaledValue& z = out[j];
    mpz_lcm(z.scale.get_mpz_t(), zRe[j].get_den_mpz_t(), zIm[j].get_den_mpz_t());
    z.re = zRe[j].get_num() * (z.scale / zRe[j].get_den());
    z.im = zIm[j].get_num() * (z.scale / zIm[j].get_den());
  }
  return true;
}

}  // namespace

ExactOutcome solveExactly(const ModelNetwork& net, Domain domain, const DeviceList& list, const SlotMap& map,
                          const NodalSystem& sys, NodalSolution& sol) {
  const int nodes = net.nodeCount;
  const bool ac = domain == Domain::AC;
  // Unknowns: the voltage classes 1..n, then one current per norator; one
  // Kirchhoff equation per node.
  std::vector<int> noratorVar(static_cast<std::size_t>(net.elementCount) + 1, 0);
  int size = sys.variableCount;
  for (int k = 1; k <= net.elementCount; ++k)
    if (net.element(k).is(ElementKind::Norator)) noratorVar[static_cast<std::size_t>(k)] = ++size;
  if (size != nodes || nodes == 0) return ExactOutcome::Unchanged;
  if (ac && !std::isfinite(net.frequency.stored)) return ExactOutcome::Unchanged;
  const Decimal omega = ac ? decimalOf(net.frequency) : Decimal{};
  auto column = [&](int node) { return node == 0 ? 0 : static_cast<int>(sys.columnClass[static_cast<std::size_t>(node)]); };

  // AC: the rest of a quarter turn that every driving source's phase leaves,
  // where they all leave the same one.
  bool turned = ac;
  mpq_class turn = 0;
  bool first = true;
  for (int k = 1; k <= net.elementCount && turned; ++k) {
    const ModelElement& e = net.element(k);
    if (!e.is(ElementKind::CurrentSource) || e.value.stored == 0.0f) continue;
    if (!std::isfinite(e.phase.stored)) return ExactOutcome::Unchanged;
    const mpq_class rest = turnOf(e.phase).rest;
    if (first) turn = rest;
    turned = first || rest == turn;
    first = false;
  }
  if (!turned) turn = 0;

  std::vector<std::vector<Term>> rowTerms(static_cast<std::size_t>(nodes));
  // A term at column col of node's row (col 0, the ground, takes no term);
  // onto the right-hand side of node's row.
  auto add = [&](int node, int col, const Term& t, bool minus) {
    if (node == 0 || t.num.mantissa == 0) return;
    Term u = t;
    u.row = node;
    u.col = col;
    if (minus) u.num = negated(u.num);
    rowTerms[static_cast<std::size_t>(node - 1)].push_back(u);
  };
  auto put = [&](int node, int col, const Term& t, bool minus) {
    if (col != 0) add(node, col, t, minus);
  };
  auto putRightSide = [&](int node, const Term& t, bool minus) { add(node, 0, t, minus); };
  std::vector<Term> admittance(static_cast<std::size_t>(net.elementCount) + 1);
  std::vector<std::pair<Term, Term>> sourceCurrent(static_cast<std::size_t>(net.elementCount) + 1);
  for (int k = 1; k <= net.elementCount; ++k) {
    const ModelElement& e = net.element(k);
    const int F = e.fromNode, T = e.toNode, qa = column(F), qb = column(T);
    if (e.is(ElementKind::CurrentSource)) {
      // The current leaves F and enters T: -i on F's right-hand side, +i on T's.
      Term re, im;
      if (!sourceTerms(e, domain, sys.elementNumber[static_cast<std::size_t>(k)], turned, re, im))
        return ExactOutcome::Unchanged;
      sourceCurrent[static_cast<std::size_t>(k)] = {re, im};
      for (const Term& t : {re, im}) {
        putRightSide(F, t, true);
        putRightSide(T, t, false);
      }
    } else if (e.is(ElementKind::Norator)) {
      Term one;
      one.num = {1, 0, 0};
      const int j = noratorVar[static_cast<std::size_t>(k)];
      put(F, j, one, false);
      put(T, j, one, true);
    } else if (e.is(ElementKind::Admittance)) {
      Term& y = admittance[static_cast<std::size_t>(k)];
      if (!admittanceOf(e, domain, omega, y)) return ExactOutcome::Unchanged;
      // The current y (V(F) - V(T)) leaves F and enters T.
      put(F, qa, y, false);
      put(F, qb, y, true);
      put(T, qa, y, true);
      put(T, qb, y, false);
    }
  }
  // The merged system: one row per row class, the sum of its nodes' rows
  // (a norator's +1 and -1 fall within one class and cancel, so its column is
  // left out); class 0 is the ground's. Its unknowns are the voltage classes.
  const int n = sys.variableCount;
  std::vector<std::vector<Term>> classTerms(static_cast<std::size_t>(n));
  for (int node = 1; node <= nodes; ++node) {
    const int r = sys.rowClass[static_cast<std::size_t>(node)];
    if (r < 0 || r > n) return ExactOutcome::Unchanged;
    if (r == 0) continue;
    for (const Term& t : rowTerms[static_cast<std::size_t>(node - 1)])
      if (t.col <= n) classTerms[static_cast<std::size_t>(r - 1)].push_back(t);
  }
  IntegerSystem s;
  s.size = n;
  s.complex = ac;
  mpz_class sum;
  for (const std::vector<Term>& terms : classTerms) {
    s.rows.push_back(integerRow(terms));
    sum = 0;
    for (const Cell& c : s.rows.back()) sum += abs(partOf(c, false)) + abs(partOf(c, true));
    if (sum != 0) s.bits += static_cast<long>(mpz_sizeinbase(sum.get_mpz_t(), 2));
  }

  ExactValues v;
  const ExactOutcome outcome = solveIntegerSystem(s, v);
  if (outcome != ExactOutcome::Solved) return outcome;
  std::vector<ScaledValue> noratorCurrent;
  if (!noratorCurrents(rowTerms, n, size - n, v, ac, noratorCurrent)) return ExactOutcome::Unchanged;

  // The printed values, each rounded once: an unknown is Y / D.
  const int parts = ac ? 2 : 1;
  const mpz_class zero = 0, one = 1;
  auto numerator = [&](int var, int part) -> const mpz_class& {
    if (var == 0 || part >= parts) return zero;
    return v.Y[static_cast<std::size_t>((var - 1) * parts + part)];
  };
  const mpz_class norm = ac ? mpz_class(v.detRe * v.detRe + v.detIm * v.detIm) : v.detRe;
  NodalSolution exact = sol;
  bool finite = true;
  // (a + b i) / (D scale); AC over |D|^2 scale, times conj(D).
  mpz_class re, im, den;
  auto set = [&](ComplexValue& out, Polar& polar, const mpz_class& a, const mpz_class& b, const mpz_class& scale, int k,
                 bool current) {
    mpz_mul(den.get_mpz_t(), norm.get_mpz_t(), scale.get_mpz_t());
    if (ac) {
      mpz_mul(re.get_mpz_t(), a.get_mpz_t(), v.detRe.get_mpz_t());
      mpz_addmul(re.get_mpz_t(), b.get_mpz_t(), v.detIm.get_mpz_t());
      mpz_mul(im.get_mpz_t(), b.get_mpz_t(), v.detRe.get_mpz_t());
      mpz_submul(im.get_mpz_t(), a.get_mpz_t(), v.detIm.get_mpz_t());
      if (den < 0) {  // the polar form wants a positive denominator
        mpz_neg(re.get_mpz_t(), re.get_mpz_t());
        mpz_neg(im.get_mpz_t(), im.get_mpz_t());
        mpz_neg(den.get_mpz_t(), den.get_mpz_t());
      }
      const TurnedValue t = exactTurned(re, im, den, turn);
      out = {t.re, t.im};
      polar = t.polar;
      finite = finite && std::isfinite(polar.magnitude);
      noteExactDigits(exact, k, current, polar, re, im, den, turn);
    } else {
      out = {ratioToDouble(a, den), 0.0};
      noteExactDigits(exact, k, current ? PrintedValue::Current : PrintedValue::Voltage, out.re, a, den);
    }
    finite = finite && std::isfinite(out.re) && std::isfinite(out.im);
  };
  const int principal = std::min<int>(map.slotCount, net.elementCount);
  mpz_class dRe, dIm, yRe, yIm, yNum, yDen;
  // The numerators of V(from) - V(to) into dRe, dIm.
  const auto delta = [&](int from, int to) {
    mpz_sub(dRe.get_mpz_t(), numerator(column(from), 0).get_mpz_t(), numerator(column(to), 0).get_mpz_t());
    mpz_sub(dIm.get_mpz_t(), numerator(column(from), 1).get_mpz_t(), numerator(column(to), 1).get_mpz_t());
  };
  for (int k = 1; k <= principal; ++k) {
    const ModelElement& e = net.element(k);
    const std::size_t at = static_cast<std::size_t>(k);
    const bool own = net.ownTerminalVoltage[at];
    delta(own ? list.slot(k).fromNode : e.fromNode, own ? list.slot(k).toNode : e.toNode);
    set(exact.branchVoltage[at], exact.voltagePolar[at], dRe, dIm, one, k, false);
    if (e.is(ElementKind::CurrentSource) && ac) {
      // Its own current: re + i im over their common denominator, turned.
      const mpq_class cr = rational(sourceCurrent[at].first.num), ci = rational(sourceCurrent[at].second.num);
      mpz_lcm(den.get_mpz_t(), cr.get_den_mpz_t(), ci.get_den_mpz_t());
      const mpz_class a = cr.get_num() * (den / cr.get_den()), b = ci.get_num() * (den / ci.get_den());
      const TurnedValue t = exactTurned(a, b, den, turn);
      exact.branchCurrent[at] = {t.re, t.im};
      exact.currentPolar[at] = t.polar;
      noteExactDigits(exact, k, true, t.polar, a, b, den, turn);
    } else if (e.is(ElementKind::CurrentSource)) {
      ratioOf(sourceCurrent[at].first, yNum, yDen);
      noteExactDigits(exact, k, PrintedValue::Current, exact.branchCurrent[at].re, yNum, yDen);
    } else if (e.is(ElementKind::Norator)) {
      const ScaledValue& z = noratorCurrent[static_cast<std::size_t>(noratorVar[at] - n - 1)];
      set(exact.branchCurrent[at], exact.currentPolar[at], z.re, z.im, z.scale, k, true);
    } else if (e.is(ElementKind::Admittance) && admittance[at].num.mantissa != 0) {
      // y (V(F) - V(T)) with y = P / Q, times i where imaginary.
      ratioOf(admittance[at], yNum, yDen);
      if (own) delta(e.fromNode, e.toNode);
      mpz_mul(yRe.get_mpz_t(), yNum.get_mpz_t(), dRe.get_mpz_t());
      mpz_mul(yIm.get_mpz_t(), yNum.get_mpz_t(), dIm.get_mpz_t());
      if (admittance[at].imaginary) {
        mpz_neg(yIm.get_mpz_t(), yIm.get_mpz_t());
        set(exact.branchCurrent[at], exact.currentPolar[at], yIm, yRe, yDen, k, true);
      } else {
        set(exact.branchCurrent[at], exact.currentPolar[at], yRe, yIm, yDen, k, true);
      }
    }
  }
  if (!finite) return ExactOutcome::Unchanged;
  sol = exact;
  return ExactOutcome::Solved;
}

}  // namespace zarb
