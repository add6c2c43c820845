#include "core/exact/polynomial_roots.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace zarb {
namespace {

// The two copies of the polynomial, in descending order from index 1
// (index 1 holds the leading coefficient).
using Descending = std::array<double, kMaxRootDegree + 2>;

enum class Step { NewRoot, NextStart, Iterate, Evaluate, Exchange, ZeroConstant, Deflate };

constexpr int kStartingPoints = 5;
constexpr int kIterationLimit = 500;
constexpr double kConverged = 1.0E-12;
// Only which factor deflation divides out: whether a printed root is real is
// decided exactly afterwards, on the exact polynomial (accurate_roots.h).
constexpr double kRealRatio = 1.0E-10;
constexpr double kZeroRealPart = 1.0E-20;

}  // namespace

RootStatus polynomialRoots(std::span<const double> coef, int m, RootList& roots) {
  roots = RootList{};
  const long size = static_cast<long>(coef.size());
  if (m >= 0 && m < size && coef[static_cast<std::size_t>(m)] == 0.0) return RootStatus::ZeroLeading;
  if (m < 1) return RootStatus::DegreeBelowOne;
  if (m > kMaxRootDegree || m >= size) return RootStatus::DegreeAboveLimit;

  // poly[w] is the working (deflated) polynomial, poly[1 - w] the undeflated
  // copy, each with its degree; a refinement exchanges them.
  std::array<Descending, 2> poly{};
  for (int k = 1; k <= m + 1; ++k) poly[0][static_cast<std::size_t>(k)] = coef[static_cast<std::size_t>(m + 1 - k)];
  poly[1] = poly[0];
  std::array<int, 2> degree{m, m};
  int w = 0;
  auto exchange = [&] { w = 1 - w; };

  // The starting constants are single-precision values widened to double.
  const double firstX = static_cast<double>(0.00500101f), firstY = static_cast<double>(0.01000101f);
  double x0 = 0.0, y0 = 0.0, x = 0.0, y = 0.0, savedX = 0.0, savedY = 0.0;
  int starts = 0, iterations = 0;
  bool refining = false;
  Step step = Step::NewRoot;
  for (;;) {
    switch (step) {
      case Step::NewRoot:
        x0 = firstX;
        y0 = firstY;
        starts = 0;
        refining = false;
        step = Step::NextStart;
        break;
      case Step::NextStart: {
        if (starts >= kStartingPoints) {
          roots = RootList{};
          return RootStatus::NoConvergence;
        }
        const double t = x0;
        x0 = -10.0 * y0;
        y0 = -10.0 * t;
        x = x0;
        y = y0;
        ++starts;
        step = Step::Iterate;
        break;
      }
      case Step::Iterate:
        iterations = 0;
        step = Step::Evaluate;
        break;
      case Step::Evaluate: {
        const Descending& p = poly[static_cast<std::size_t>(w)];
        const int n = degree[static_cast<std::size_t>(w)];
        double u = p[static_cast<std::size_t>(n + 1)];
        if (u == 0.0) {
          step = Step::ZeroConstant;
          break;
        }
        double ux = 0.0, uy = 0.0, v = 0.0, yt = 0.0, xt = 1.0;
        for (int i = 1; i <= n; ++i) {
          const double t = p[static_cast<std::size_t>(n - i + 1)];
          const double xt2 = x * xt - y * yt;
          const double yt2 = x * yt + y * xt;
          u = u + t * xt2;
          v = v + t * yt2;
          ux = ux + i * xt * t;
          uy = uy - i * yt * t;
          xt = xt2;
          yt = yt2;
        }
        const double s = ux * ux + uy * uy;
        if (s == 0.0) {
          if (refining) {
            x = savedX;
            y = savedY;
            exchange();
            refining = false;
            step = Step::Deflate;
          } else {
            step = Step::NextStart;
          }
          break;
        }
        const double dx = (v * uy - u * ux) / s;
        x = x + dx;
        const double dy = -(u * uy + v * ux) / s;
        y = y + dy;
        // The step limit is relative beyond |z| = 1: Newton cannot place a
        // root of size 1e5 to 1e-12 absolute in double precision, and an
        // absolute limit would fail on every circuit with poles that fast.
        if (std::fabs(dx) + std::fabs(dy) < kConverged * std::max(1.0, std::fabs(x) + std::fabs(y))) {
          step = Step::Exchange;
          break;
        }
        if (++iterations < kIterationLimit) break;
        step = refining ? Step::Exchange : Step::NextStart;
        break;
      }
      case Step::Exchange:
        exchange();
        if (!refining) {
          refining = true;
          savedX = x;
          savedY = y;
          step = Step::Iterate;
        } else {
          refining = false;
          step = Step::Deflate;
        }
        break;
      case Step::ZeroConstant:
        // A root at 0 exactly; the undeflated copy drops its zero constant too.
        if (refining) {
          exchange();
          refining = false;
        }
        x = 0.0;
        y = 0.0;
        --degree[static_cast<std::size_t>(1 - w)];
        step = Step::Deflate;
        break;
      case Step::Deflate: {
        Descending& p = poly[static_cast<std::size_t>(w)];
        int& n = degree[static_cast<std::size_t>(w)];
        double alpha = 0.0, sigma = 0.0;
        // A last linear factor is real whatever residue its imaginary part has.
        const bool real = y == 0.0 || std::fabs(y) < kRealRatio * std::fabs(x) || n == 1;
        if (real) {
          y = 0.0;
          alpha = x;
          n -= 1;
        } else {
          if (std::fabs(x) < kZeroRealPart) x = 0.0;
          alpha = 2.0 * x;
          sigma = x * x + y * y;
          n -= 2;
        }
        p[2] = p[2] + alpha * p[1];
        for (int l = 2; l <= n; ++l) {
          const std::size_t i = static_cast<std::size_t>(l);
          p[i + 1] = p[i + 1] + alpha * p[i] - sigma * p[i - 1];
        }
        auto record = [&](double re, double im) {
          roots.re[static_cast<std::size_t>(roots.count)] = re;
          roots.im[static_cast<std::size_t>(roots.count)] = im;
          ++roots.count;
        };
        record(x, y);
        if (!real) record(x, -y);
        if (n <= 0) return RootStatus::Ok;
        step = Step::NewRoot;
        break;
      }
    }
  }
}

}  // namespace zarb
