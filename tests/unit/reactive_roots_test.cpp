#include "core/exact/polynomial_roots.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "core/console/console.h"
#include "tests/unit/console_capture.h"
#include "core/exact/exact_polynomial.h"
#include "core/exact/root_memo.h"
#include "tf/show_roots.h"

namespace zarb {
namespace {

using Long = long double;
using Cx = std::complex<Long>;

RootStatus roots(const std::vector<double>& ascending, RootList& out) {
  return polynomialRoots(ascending, static_cast<int>(ascending.size()) - 1, out);
}

TEST(PolynomialRoots, SmallCases) {
  RootList r;
  ASSERT_EQ(roots({2.0, 1.0}, r), RootStatus::Ok);  // s + 2
  ASSERT_EQ(r.count, 1);
  EXPECT_DOUBLE_EQ(r.re[0], -2.0);
  EXPECT_EQ(r.im[0], 0.0);

  ASSERT_EQ(roots({1.0, 0.0, 1.0}, r), RootStatus::Ok);  // s^2 + 1: 0 +- j, real part exactly 0
  ASSERT_EQ(r.count, 2);
  EXPECT_EQ(r.re[0], 0.0);
  EXPECT_EQ(r.re[1], 0.0);
  EXPECT_DOUBLE_EQ(std::fabs(r.im[0]), 1.0);
  EXPECT_EQ(r.im[1], -r.im[0]);

  // s^2 (s + 3): the zeros at 0 come first, without iteration, exactly.
  ASSERT_EQ(roots({0.0, 0.0, 3.0, 1.0}, r), RootStatus::Ok);
  ASSERT_EQ(r.count, 3);
  EXPECT_EQ(r.re[0], 0.0);
  EXPECT_EQ(r.re[1], 0.0);
  EXPECT_DOUBLE_EQ(r.re[2], -3.0);
}

// Poles of ordinary circuits lie at 1e3 to 1e7 rad/sec: Newton's last step
// there cannot fall below 1e-12 absolute, so the step limit is relative
// beyond |z| = 1 (an absolute one failed on most of these).
TEST(PolynomialRoots, FastPolesConverge) {
  for (double scale = 1e3; scale <= 1e7; scale *= 10.0) {
    for (int t = 0; t < 10; ++t) {
      std::vector<Cx> want;
      for (int k = 1; k <= 6; ++k) want.push_back(-scale * std::pow(1.9L + 0.01L * t, k) / 3.0L);
      std::vector<double> asc{1.0};
      for (Cx w : want) {
        std::vector<double> next(asc.size() + 1, 0.0);
        for (std::size_t k = 0; k < asc.size(); ++k) {
          next[k + 1] += asc[k];
          next[k] -= static_cast<double>(w.real()) * asc[k];
        }
        asc = next;
      }
      RootList r;
      ASSERT_EQ(roots(asc, r), RootStatus::Ok) << "scale " << scale << " trial " << t;
      for (int i = 0; i < r.count; ++i) EXPECT_EQ(r.im[i], 0.0);
    }
  }
}

TEST(PolynomialRoots, ErrorCodes) {
  RootList r;
  const std::vector<double> big(40, 1.0);
  EXPECT_EQ(polynomialRoots({std::vector<double>{1.0, 0.0}}, 1, r), RootStatus::ZeroLeading);
  EXPECT_EQ(polynomialRoots({std::vector<double>{0.0}}, 0, r), RootStatus::ZeroLeading);  // tested first
  EXPECT_EQ(polynomialRoots({std::vector<double>{1.0}}, 0, r), RootStatus::DegreeBelowOne);
  EXPECT_EQ(polynomialRoots(big, -1, r), RootStatus::DegreeBelowOne);
  EXPECT_EQ(polynomialRoots(big, 37, r), RootStatus::DegreeAboveLimit);
  EXPECT_EQ(polynomialRoots({std::vector<double>{1.0, 1.0}}, 5, r), RootStatus::DegreeAboveLimit);  // too few entries
  // A value that is not a number never converges from any of the five starts.
  EXPECT_EQ(roots({std::numeric_limits<double>::quiet_NaN(), 1.0, 1.0}, r), RootStatus::NoConvergence);
  EXPECT_EQ(r.count, 0);
}

// An independent finder for the check: Durand-Kerner (all roots at once) in
// long double, then Newton polishing on the full polynomial.
std::vector<Cx> durandKerner(const std::vector<Long>& asc) {
  const int m = static_cast<int>(asc.size()) - 1;
  auto eval = [&](Cx z) {
    Cx v = asc[m];
    for (int k = m - 1; k >= 0; --k) v = v * z + asc[k];
    return v / asc[m];
  };
  std::vector<Cx> z(m);
  for (int i = 0; i < m; ++i) z[i] = std::pow(Cx(0.4L, 0.9L), i) * Cx(2.0L, 0.0L);
  for (int it = 0; it < 300; ++it) {
    for (int i = 0; i < m; ++i) {
      Cx den = 1;
      for (int j = 0; j < m; ++j)
        if (j != i) den *= z[i] - z[j];
      z[i] -= eval(z[i]) / den;
    }
  }
  return z;
}

// Polynomials built from known roots (real ones and conjugate pairs over a
// few decades): the finder's roots agree with the independent finder's, and
// multiplied out they give the polynomial back.
TEST(PolynomialRoots, AgreeWithAnIndependentFinder) {
  std::mt19937 gen(4242);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (int trial = 0; trial < 200; ++trial) {
    const int m = 1 + trial % 10;
    // Magnitudes spread over four decades, one per root or pair, so that no
    // two roots crowd each other (a cluster is ill-conditioned for any finder).
    std::vector<Cx> want;
    while (static_cast<int>(want.size()) < m) {
      const Long r = std::pow(10.0L, -2.0L + 4.0L * (static_cast<Long>(want.size()) + 0.5L * unit(gen)) / m);
      if (static_cast<int>(want.size()) + 2 <= m && unit(gen) < 0.5) {
        const Long angle = 0.3L + 2.5L * unit(gen);
        want.push_back(std::polar(r, angle));
        want.push_back(std::conj(want.back()));
      } else {
        want.push_back(unit(gen) < 0.8 ? -r : r);
      }
    }
    std::vector<Cx> full{1.0L};  // times (s - w) for every root
    for (Cx w : want) {
      std::vector<Cx> next(full.size() + 1, 0.0L);
      for (std::size_t k = 0; k < full.size(); ++k) {
        next[k + 1] += full[k];
        next[k] -= w * full[k];
      }
      full = next;
    }
    std::vector<Long> asc(full.size());
    for (std::size_t k = 0; k < full.size(); ++k) asc[k] = full[k].real();
    std::vector<double> coef(asc.begin(), asc.end());
    SCOPED_TRACE("trial " + std::to_string(trial) + " degree " + std::to_string(m));
    RootList r;
    ASSERT_EQ(polynomialRoots(coef, m, r), RootStatus::Ok);
    ASSERT_EQ(r.count, m);
    std::vector<Long> back(coef.begin(), coef.end());
    const std::vector<Cx> other = durandKerner(back);
    std::vector<bool> used(m, false);
    for (int i = 0; i < m; ++i) {
      const Cx z(r.re[i], r.im[i]);
      int best = -1;
      for (int j = 0; j < m; ++j)
        if (!used[j] && (best < 0 || std::abs(other[j] - z) < std::abs(other[best] - z))) best = j;
      used[best] = true;
      EXPECT_LT(static_cast<double>(std::abs(other[best] - z)), 1e-9 * static_cast<double>(std::abs(other[best])))
          << "root " << z.real() << " " << z.imag();
    }
    // Multiplied out again.
    std::vector<Cx> prod{1.0L};
    for (int i = 0; i < m; ++i) {
      std::vector<Cx> next(prod.size() + 1, 0.0L);
      for (std::size_t k = 0; k < prod.size(); ++k) {
        next[k + 1] += prod[k];
        next[k] -= Cx(r.re[i], r.im[i]) * prod[k];
      }
      prod = next;
    }
    Long scale = 0;
    for (Long a : asc) scale = std::max(scale, std::fabs(a));
    for (int k = 0; k <= m; ++k)
      EXPECT_LT(static_cast<double>(std::abs(prod[k] - asc[k])), 1e-9 * static_cast<double>(scale)) << k;
  }
}

std::string runShowRoots(const ExactPolynomial& p, RootSelection which, RootStatus& status) {
  return test::consoleOutput("\n", [&](Console& con) {
    RootMemo memo;
    status = showRoots(con, p, which, memo);
  });
}

TEST(ShowRoots, PolesZerosAndNoneFound) {
  // (s + 0.5) / (s^2 + 2 s + 5): poles -1 +- 2j, zero -0.5
  ExactPolynomial num{0.5, 1.0}, den{5.0, 2.0, 1.0};
  RootStatus status;
  EXPECT_EQ(runShowRoots(den, RootSelection::Poles, status),
            "Please stand by ...\n\nPoles of the system :\n\n"
            "-1.000        +    j * -2.000    \n"
            "-1.000        +    j *  2.000    \n\n"
            "Press <RETURN> to continue\n");
  EXPECT_EQ(status, RootStatus::Ok);
  EXPECT_EQ(runShowRoots(num, RootSelection::Zeros, status),
            "Please stand by ...\n\nZeros of the system :\n\n"
            "-.5000        +    j *  0.000    \n\n"
            "Press <RETURN> to continue\n");
  num = {3.0, 0.0, 0.0};  // a constant numerator: its true degree is 0
  EXPECT_EQ(runShowRoots(num, RootSelection::Zeros, status),
            "Please stand by ...\n\nZeros of the system :\n\nNone found\n\n"
            "Press <RETURN> to continue\n");
  EXPECT_EQ(status, RootStatus::Ok);
  // Roots no double holds, 2^2000 and 2^-1100, each a line of its own; the
  // others print as ever.
  mpq_class huge(1), tiny(1);
  mpq_mul_2exp(huge.get_mpq_t(), huge.get_mpq_t(), 2000);
  mpq_div_2exp(tiny.get_mpq_t(), tiny.get_mpq_t(), 1100);
  const ExactPolynomial beyond = product(product(ExactPolynomial{huge, 1}, ExactPolynomial{1, 1}), ExactPolynomial{tiny, 1});
  EXPECT_EQ(runShowRoots(beyond, RootSelection::Poles, status),
            "Please stand by ...\n\nPoles of the system :\n\n"
            "Root beyond the double-precision range\n"
            "-1.000        +    j *  0.000    \n"
            "Root beyond the double-precision range\n\n"
            "Press <RETURN> to continue\n");
  EXPECT_EQ(status, RootStatus::Ok);  // shown: the menu is drawn again
  num = {};  // N = 0: no zeros to find
  EXPECT_EQ(runShowRoots(num, RootSelection::Zeros, status),
            "Please stand by ...\n\nZeros of the system :\n\nNone found\n\n"
            "Press <RETURN> to continue\n");
}

}  // namespace
}  // namespace zarb

#include "reactive/transfer_function.h"

namespace zarb {
namespace {

// The smallest pivot of complete-pivoting elimination of z I - A, relative
// to the matrix's size: about 0 exactly when z is an eigenvalue of A.
double singularity(const StateModel& m, std::complex<double> z) {
  const int n = m.order;
  std::vector<std::vector<std::complex<double>>> w(n, std::vector<std::complex<double>>(n));
  double size = 0.0;
  for (int r = 0; r < n; ++r)
    for (int c = 0; c < n; ++c) {
      w[r][c] = (r == c ? z : 0.0) - m.a[r + 1][c + 1];
      size = std::max(size, std::abs(w[r][c]));
    }
  if (size == 0.0) return 0.0;
  double smallest = size;
  for (int k = 0; k < n; ++k) {
    int pr = k, pc = k;
    for (int r = k; r < n; ++r)
      for (int c = k; c < n; ++c)
        if (std::abs(w[r][c]) > std::abs(w[pr][pc])) pr = r, pc = c;
    std::swap(w[k], w[pr]);
    for (auto& row : w) std::swap(row[k], row[pc]);
    smallest = std::min(smallest, std::abs(w[k][k]));
    for (int r = k + 1; r < n; ++r) {
      const std::complex<double> f = w[r][k] / w[k][k];
      for (int c = k; c < n; ++c) w[r][c] -= f * w[k][c];
    }
  }
  return smallest / size;
}

// The poles of random state models are the eigenvalues of A: eigenvalues
// near -100, -200, ..., -100 n, coupled at random.
TEST(PolynomialRoots, PolesAreEigenvaluesOfTheStateMatrix) {
  std::mt19937 gen(77);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  for (int n = 1; n <= 10; ++n) {
    for (int trial = 0; trial < 10; ++trial) {
      StateModel m;
      m.order = n;
      for (int r = 1; r <= n; ++r)
        for (int c = 1; c <= n; ++c) m.a[r][c] = 100.0 * (0.2 * u(gen) - (r == c ? r : 0.0));
      TransferFunction tf;
      RunReport report;
      ASSERT_TRUE(computeTransferFunction(m, tf, report));
      RootList poles;
      ASSERT_EQ(polynomialRoots(tf.den, n, poles), RootStatus::Ok);
      ASSERT_EQ(poles.count, n);
      double trace = 0.0, sum = 0.0;
      for (int i = 0; i < n; ++i) {
        const std::complex<double> z(poles.re[i], poles.im[i]);
        EXPECT_LT(singularity(m, z), 1e-9) << "order " << n << " pole " << z;
        sum += poles.re[i];
        trace += m.a[i + 1][i + 1];
      }
      EXPECT_NEAR(sum, trace, 1e-10 * std::fabs(trace));
    }
  }
}

// The run's memo gives each polynomial its own roots, asked for in any order
// and again, and forgets them all for a new run.
TEST(RootMemo, GivesEachPolynomialItsOwnRoots) {
  const ExactPolynomial a{5.0, 2.0, 1.0}, b{-6.0, 1.0, 1.0}, c{0.0, 1.0};  // -1 +- 2j; 2, -3; 0
  RootMemo memo;
  for (const ExactPolynomial* p : {&a, &b, &a, &c, &b, &c}) {
    RootList fresh, remembered;
    const RootStatus status = accurateRoots(*p, fresh);
    EXPECT_EQ(memo.roots(*p, remembered), status);
    ASSERT_EQ(remembered.count, fresh.count);
    for (int i = 0; i < fresh.count; ++i) {
      EXPECT_EQ(remembered.re[static_cast<std::size_t>(i)], fresh.re[static_cast<std::size_t>(i)]);
      EXPECT_EQ(remembered.im[static_cast<std::size_t>(i)], fresh.im[static_cast<std::size_t>(i)]);
    }
  }
  memo.clear();
  RootList roots;
  EXPECT_EQ(memo.roots(ExactPolynomial{1.0}, roots), RootStatus::DegreeBelowOne);
}

}  // namespace
}  // namespace zarb
