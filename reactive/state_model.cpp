#include "reactive/state_model.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/network/nodal.h"

namespace zarb {
namespace {

// A response smaller than this, relative to the scale of its solution, is the
// rounding residue of an exact zero (a zeroed source, a balanced bridge) and
// is taken as 0, so no digit of it reaches a printed coefficient.
constexpr double kResidue = 1e-11;

constexpr int N = kStateVariableLimit;
using Matrix = std::array<std::array<double, N + 1>, N + 1>;
using Vector = std::array<double, N + 1>;

// The resistive network that remains once every state source and the input
// are sources of given value: node voltages after the nullators are applied,
// then one current per state norator (in state order), then the output
// norator's current. Factored once, solved once per excitation.
class NodalFactors {
 public:
  // Merges, numbers and stamps; on failure the messages are in the report.
  bool build(const ReactiveNetwork& net, Program program, ReactiveReport& report);
  // Solves for 1 A through element k from its from node to its to node.
  void excite(int k);

  double voltage(int k) const;  // of element k in the last solution
  // The current variable in the last solution; 0 when it is rounding
  // residue of the terms of the node equations it balances.
  double current(int variable) const;
  int stateVariable(int element) const { return stateVar_[static_cast<std::size_t>(element)]; }
  int outputVariable() const { return outputVar_; }
  double voltageScale() const { return vScale_; }

 private:
  bool factor();
  int row(int node) const { return node == 0 ? 0 : rows_[static_cast<std::size_t>(node)]; }
  int column(int node) const { return node == 0 ? 0 : columns_[static_cast<std::size_t>(node)]; }
  double& y(int r, int c) { return y_[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)]; }

  const ModelNetwork* m_ = nullptr;
  ClassTable rows_{};
  ClassTable columns_{};
  std::array<int, kReactiveElementLimit + 1> stateVar_{};  // current variable of a state norator
  int outputVar_ = 0;
  int size_ = 0;
  int voltages_ = 0;
  Matrix y_{};
  Matrix stamped_{};  // y_ before the factorisation
  Vector rhs_{};      // the excitation of the last solution
  std::array<int, N + 1> pivot_{};
  Vector x_{};
  double vScale_ = 0.0;
};

bool NodalFactors::build(const ReactiveNetwork& net, Program program, ReactiveReport& report) {
  const bool tf = program == Program::TF;
  m_ = &net.network;
  const ModelNetwork& m = net.network;
  const int nodes = m.nodeCount;
  for (int n = 0; n <= kModelNodeLimit; ++n) rows_[static_cast<std::size_t>(n)] = columns_[static_cast<std::size_t>(n)] = static_cast<std::int16_t>(n);

  // Norators merge node equations, nullators node voltages. A state norator
  // and the output norator keep their ends apart: their currents become
  // variables of their own.
  int size = nodes, rowsLeft = nodes;
  bool tied = false;
  std::array<int, kMaxStates + 1> stateNorator{};  // element of each state's norator
  for (int k = 1; k <= m.elementCount; ++k) {
    const ModelElement& e = m.element(k);
    if (e.hasKind("NOR") && e.rateState != 0) {
      if (e.rateState <= kMaxStates) stateNorator[static_cast<std::size_t>(e.rateState)] = k;
    } else if (e.hasKind("NOR") && k != net.outputNorator) {
      if (mergeClasses(rows_, nodes, e.fromNode, e.toNode)) {
        --rowsLeft;
      } else {
        tied = true;
        if (tf) report.add(ReactiveMessage::NoratorNodesSame);
      }
    } else if (e.hasKind("NUL")) {
      if (mergeClasses(columns_, nodes, e.fromNode, e.toNode)) {
        --size;
      } else {
        tied = true;
        if (tf) report.add(ReactiveMessage::NullatorNodesSame);
      }
    }
  }
  if (tied) {
    if (!tf) report.add(ReactiveMessage::NoSolutionFound);
    return false;
  }

  voltages_ = size;
  for (int s = 1; s <= kMaxStates; ++s)
    if (const int k = stateNorator[static_cast<std::size_t>(s)]) stateVar_[static_cast<std::size_t>(k)] = ++size;
  if (net.outputNorator != 0) outputVar_ = ++size;
  size_ = size;
  if (tf ? size > kTransferVariableLimit : voltages_ > kTransientVoltageLimit) {
    report.add(tf ? ReactiveMessage::NetworkTooLargeForProgram : ReactiveMessage::NodeCapacityExceeded);
    return false;
  }
  const ReactiveMessage singular = tf ? ReactiveMessage::CouldNotSolveSystem : ReactiveMessage::NoSolutionFound;
  // Every device model holds as many norators as nullators; a circuit whose
  // own nullators and norators do not pair up leaves the system not square.
  if (rowsLeft != size) {
    report.add(singular);
    return false;
  }

  for (int k = 1; k <= m.elementCount; ++k) {
    const ModelElement& e = m.element(k);
    const int ra = row(e.fromNode), rb = row(e.toNode), qa = column(e.fromNode), qb = column(e.toNode);
    if (e.hasKind("RES")) {
      const double g = 1.0 / e.re;
      if (rb && qb) y(rb, qb) += g;
      if (rb && qa) y(rb, qa) -= g;
      if (ra && qb) y(ra, qb) -= g;
      if (ra && qa) y(ra, qa) += g;
    } else if (e.hasKind("NOR")) {
      const int j = stateVar_[static_cast<std::size_t>(k)] ? stateVar_[static_cast<std::size_t>(k)]
                    : k == net.outputNorator                ? outputVar_
                                                            : 0;
      if (j == 0) continue;
      if (ra) y(ra, j) += 1.0;
      if (rb) y(rb, j) -= 1.0;
    }
  }
  stamped_ = y_;
  if (!factor()) {
    report.add(singular);
    return false;
  }
  return true;
}

// LU decomposition with partial pivoting, in place; an exactly zero pivot or
// a value that is not finite means the system cannot be solved.
bool NodalFactors::factor() {
  for (int k = 1; k <= size_; ++k) {
    int p = k;
    for (int i = k + 1; i <= size_; ++i)
      if (std::fabs(y(i, k)) > std::fabs(y(p, k))) p = i;
    pivot_[static_cast<std::size_t>(k)] = p;
    if (y(p, k) == 0.0 || !std::isfinite(y(p, k))) return false;
    if (p != k) std::swap(y_[static_cast<std::size_t>(p)], y_[static_cast<std::size_t>(k)]);
    for (int i = k + 1; i <= size_; ++i) {
      const double f = y(i, k) / y(k, k);
      y(i, k) = f;
      if (f == 0.0) continue;
      for (int j = k + 1; j <= size_; ++j) y(i, j) -= f * y(k, j);
    }
  }
  return true;
}

void NodalFactors::excite(int k) {
  x_.fill(0.0);
  const ModelElement& e = m_->element(k);
  if (const int r = row(e.fromNode)) x_[static_cast<std::size_t>(r)] -= 1.0;
  if (const int r = row(e.toNode)) x_[static_cast<std::size_t>(r)] += 1.0;
  rhs_ = x_;
  auto xv = [&](int i) -> double& { return x_[static_cast<std::size_t>(i)]; };
  for (int i = 1; i <= size_; ++i) {
    const int p = pivot_[static_cast<std::size_t>(i)];
    if (p != i) std::swap(xv(i), xv(p));
  }
  for (int i = 2; i <= size_; ++i)
    for (int j = 1; j < i; ++j) xv(i) -= y(i, j) * xv(j);
  for (int i = size_; i >= 1; --i) {
    for (int j = i + 1; j <= size_; ++j) xv(i) -= y(i, j) * xv(j);
    xv(i) /= y(i, i);
  }
  vScale_ = 0.0;
  for (int i = 1; i <= voltages_; ++i) vScale_ = std::max(vScale_, std::fabs(xv(i)));
}

double NodalFactors::current(int variable) const {
  const double i = x_[static_cast<std::size_t>(variable)];
  // Each node equation the variable enters (its norator's two ends) sums
  // conductance times voltage terms and the excitation; the variable is only
  // as exact as the largest of those sums.
  double scale = 0.0;
  for (int r = 1; r <= size_; ++r) {
    const double coefficient = stamped_[static_cast<std::size_t>(r)][static_cast<std::size_t>(variable)];
    if (coefficient == 0.0) continue;
    double terms = std::fabs(rhs_[static_cast<std::size_t>(r)]);
    for (int c = 1; c <= size_; ++c)
      if (c != variable)
        terms += std::fabs(stamped_[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] * x_[static_cast<std::size_t>(c)]);
    scale = std::max(scale, terms / std::fabs(coefficient));
  }
  return std::fabs(i) <= kResidue * scale ? 0.0 : i;
}

double NodalFactors::voltage(int k) const {
  const ModelElement& e = m_->element(k);
  auto at = [&](int node) {
    const int c = column(node);
    return c == 0 ? 0.0 : x_[static_cast<std::size_t>(c)];
  };
  const double v = at(e.fromNode) - at(e.toNode);
  return std::fabs(v) <= kResidue * vScale_ ? 0.0 : v;
}

// The output for the excitation of element excited.
double outputResponse(const NodalFactors& f, const ReactiveNetwork& net, const OutputSelection& output, int excited) {
  const int o = net.outputElement;
  const ModelElement& e = net.network.element(o);
  if (output.outputKind == 1) return f.voltage(o);
  if (e.hasKind("RES")) return f.voltage(o) / e.re;
  if (e.hasKind("NOR") && f.stateVariable(o)) return f.current(f.stateVariable(o));
  if (o == net.outputNorator) return f.current(f.outputVariable());
  if (e.hasKind("CS ")) return excited == o ? 1.0 : 0.0;
  return 0.0;
}

// The derivative of the state whose rate element is j.
double derivative(const NodalFactors& f, const ModelElement& e, int j) {
  if (e.hasKind("NOR")) return f.current(f.stateVariable(j)) / e.re;
  return f.voltage(j) / e.re;
}

bool finite(const StateModel& s) {
  if (!std::isfinite(s.d)) return false;
  for (int m = 1; m <= s.order; ++m) {
    if (!std::isfinite(s.b[static_cast<std::size_t>(m)]) || !std::isfinite(s.c[static_cast<std::size_t>(m)]))
      return false;
    for (int k = 1; k <= s.order; ++k)
      if (!std::isfinite(s.a[static_cast<std::size_t>(m)][static_cast<std::size_t>(k)])) return false;
  }
  return true;
}

}  // namespace

bool buildStateModel(const ReactiveNetwork& net, const OutputSelection& output, Program program, StateModel& model,
                     ReactiveReport& report) {
  model = StateModel{};
  const bool tf = program == Program::TF;
  const int n = net.stateCount;
  const int limit = tf ? kMaxStates : kTransientMaxStates;
  if (n < 0 || n > limit) {
    report.add(tf ? ReactiveMessage::OrderTooLarge : ReactiveMessage::TooManyReactiveElements);
    return false;
  }
  if (net.outputElement < 1 || net.outputElement > net.network.elementCount) {
    report.add(ReactiveMessage::InvalidOutputDevice);
    return false;
  }
  model.order = n;
  model.x0 = net.x0;

  NodalFactors f;
  if (!f.build(net, program, report)) return false;

  // The element that carries each state and the one that gives its rate.
  std::array<int, kMaxStates + 1> drive{}, rate{};
  const ModelNetwork& m = net.network;
  for (int k = 1; k <= m.elementCount; ++k) {
    const ModelElement& e = m.element(k);
    if (e.driveState >= 1 && e.driveState <= n) drive[static_cast<std::size_t>(e.driveState)] = k;
    if (e.rateState >= 1 && e.rateState <= n) rate[static_cast<std::size_t>(e.rateState)] = k;
  }
  auto rates = [&](auto&& store) {
    for (int s = 1; s <= n; ++s) {
      const int j = rate[static_cast<std::size_t>(s)];
      store(s, j ? derivative(f, m.element(j), j) : 0.0);
    }
  };
  for (int s = 1; s <= n; ++s) {
    const int k = drive[static_cast<std::size_t>(s)];
    if (k == 0) continue;
    f.excite(k);
    model.c[static_cast<std::size_t>(s)] = outputResponse(f, net, output, k);
    rates([&](int r, double v) { model.a[static_cast<std::size_t>(r)][static_cast<std::size_t>(s)] = v; });
  }
  if (net.inputElement != 0) {
    f.excite(net.inputElement);
    model.d = outputResponse(f, net, output, net.inputElement);
    rates([&](int r, double v) { model.b[static_cast<std::size_t>(r)] = v; });
  }
  if (!finite(model)) {
    report.add(tf ? ReactiveMessage::CouldNotSolveSystem : ReactiveMessage::NoSolutionFound);
    return false;
  }
  return true;
}

}  // namespace zarb
