#include "reactive/reactive_analysis.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/network/nodal.h"
#include "core/exact/exact_polynomial.h"
#include "core/exact/pencil.h"

namespace zarb {
namespace {

// The s-domain equations of the modelled network: node equations after the
// norators are applied, in the node voltages after the nullators are applied,
// then one current per state norator (in state order) and the output
// norator's current; then one variable X and one rate equation per state.
// Border row 0 is the output, border column 0 the unit input, border column 1
// the initial values (transient); border rows 1..n, when asked for, read the
// states themselves.
class SDomainEquations {
 public:
  // Merges, numbers and writes the equations; on failure the messages are in the report.
  bool build(const ReactiveNetwork& net, const ReactiveRules& rules, RunReport& report);
  void stamp(const ReactiveNetwork& net, const OutputSelection& output, bool initial, bool stateRows,
             PencilProblem& p) const;

 private:
  int row(int node) const { return node == 0 ? 0 : rows_[static_cast<std::size_t>(node)]; }
  int column(int node) const { return node == 0 ? 0 : columns_[static_cast<std::size_t>(node)]; }

  const ModelNetwork* m_ = nullptr;
  ClassTable rows_{};
  ClassTable columns_{};
  std::array<int, kReactiveElementLimit + 1> stateVar_{};  // current variable of a state norator
  int outputVar_ = 0;
  int size_ = 0;
  int voltages_ = 0;
};

bool SDomainEquations::build(const ReactiveNetwork& net, const ReactiveRules& rules, RunReport& report) {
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
    if (e.is(ElementKind::Norator) && e.rateState != 0) {
      if (e.rateState <= kMaxStates) stateNorator[static_cast<std::size_t>(e.rateState)] = k;
    } else if (e.is(ElementKind::Norator) && k != net.outputNorator) {
      if (mergeClasses(rows_, nodes, e.fromNode, e.toNode)) {
        --rowsLeft;
      } else {
        tied = true;
        report.add(RunStatus::NoratorNodesSame);
      }
    } else if (e.is(ElementKind::Nullator)) {
      if (mergeClasses(columns_, nodes, e.fromNode, e.toNode)) {
        --size;
      } else {
        tied = true;
        report.add(RunStatus::NullatorNodesSame);
      }
    }
  }
  if (tied) {
    report.add(RunStatus::NullorsTied);
    return false;
  }

  voltages_ = size;
  for (int s = 1; s <= kMaxStates; ++s)
    if (const int k = stateNorator[static_cast<std::size_t>(s)]) stateVar_[static_cast<std::size_t>(k)] = ++size;
  if (net.outputNorator != 0) outputVar_ = ++size;
  size_ = size;
  if (voltages_ > rules.voltageLimit || size > rules.variableLimit) {
    report.add(RunStatus::TooManyVariables);
    return false;
  }
  // Every device model holds as many norators as nullators; a circuit whose
  // own nullators and norators do not pair up leaves the system not square.
  if (rowsLeft != size) {
    report.add(RunStatus::Singular);
    return false;
  }
  return true;
}

// A stored value as the exact number it stands for (its decimal).
ExactNumber exactOf(const ElementValue& v) { return exactNumber(decimalOf(v)); }

// The conductance of an admittance as an exact ratio (value / divisor);
// false for an open one (an infinite resistance).
bool conductance(const ModelElement& e, ExactNumber& value, ExactNumber& divisor) {
  value = divisor = {1, 0, 0};
  if (!std::isfinite(e.value.stored)) return false;
  (e.value.entry != ValueEntry::Reciprocal ? value : divisor) = exactOf(e.value);
  return true;
}

constexpr ExactNumber one{1, 0, 0}, minusOne{-1, 0, 0};

ExactNumber negated(ExactNumber x) {
  x.mantissa = -x.mantissa;
  return x;
}

void SDomainEquations::stamp(const ReactiveNetwork& net, const OutputSelection& output, bool initial, bool stateRows,
                         PencilProblem& p) const {
  const ModelNetwork& m = net.network;
  const int n = m.stateCount;
  const int total = size_ + n;
  p = PencilProblem{};
  p.size = total;
  p.borderRows = 1 + (stateRows ? n : 0);
  p.borderColumns = initial ? 2 : 1;
  const int outRow = total, inCol = total, x0Col = total + 1;
  auto X = [&](int s) { return size_ + s - 1; };
  auto rateRow = [&](int s) { return size_ + s - 1; };
  // KCL rows and voltage columns are numbered from 1 with 0 the ground.
  auto put = [&](int r, int c, const ExactNumber& v, const ExactNumber& d = ExactNumber{1, 0, 0}, int power = 0) {
    if (r >= 0 && c >= 0) p.add(r, c, v, d, power);
  };
  auto rowOf = [&](int node) { return row(node) - 1; };
  auto colOf = [&](int node) { return column(node) - 1; };

  for (int k = 1; k <= m.elementCount; ++k) {
    const ModelElement& e = m.element(k);
    const int ra = rowOf(e.fromNode), rb = rowOf(e.toNode), qa = colOf(e.fromNode), qb = colOf(e.toNode);
    if (e.is(ElementKind::Admittance)) {
      ExactNumber g, d;
      if (!conductance(e, g, d)) continue;
      put(rb, qb, g, d);
      put(rb, qa, negated(g), d);
      put(ra, qb, negated(g), d);
      put(ra, qa, g, d);
    } else if (e.is(ElementKind::Norator)) {
      const int j = stateVar_[static_cast<std::size_t>(k)] ? stateVar_[static_cast<std::size_t>(k)]
                    : k == net.outputNorator                ? outputVar_
                                                            : 0;
      if (j == 0) continue;
      put(ra, j - 1, one);
      put(rb, j - 1, minusOne);
    } else if (e.is(ElementKind::CurrentSource)) {
      // A current X (state) or U (input) from the from node to the to node.
      if (e.driveState >= 1 && e.driveState <= n) {
        put(ra, X(e.driveState), one);
        put(rb, X(e.driveState), minusOne);
      } else if (k == m.inputElement) {
        put(ra, inCol, minusOne);
        put(rb, inCol, one);
      }
    }
    // The rate equation of the state this element gives the rate of: its
    // rate quantity J (a state norator's current, an inductor's voltage) and
    // the state X in J - f s X = -f x(0), f the element's rate factor; for a
    // factor 1 / v the row is multiplied by v, v J - s X = -x(0).
    if (e.rateState >= 1 && e.rateState <= n) {
      const int s = e.rateState, r = rateRow(s);
      const Decimal f = decimalOf(e.value), x0 = decimalOf(e.initial);
      const bool over = e.value.entry == ValueEntry::ReciprocalTimesS;
      const ExactNumber j = over ? exactNumber(f) : one;
      if (e.is(ElementKind::Norator)) {
        put(r, stateVar_[static_cast<std::size_t>(k)] - 1, j);
      } else {
        put(r, qa, j);
        put(r, qb, negated(j));
      }
      put(r, X(s), over ? minusOne : negated(exactNumber(f)), one, 1);
      if (initial) put(r, x0Col, negated(exactNumber(over ? x0 : product(f, x0))));
    }
  }

  // The output: y = c z + d u, written as the border row (c, -d).
  const int o = net.outputElement;
  const ModelElement& e = m.element(o);
  const int qa = colOf(e.fromNode), qb = colOf(e.toNode);
  if (output.outputKind == 1) {
    put(outRow, qa, one);
    put(outRow, qb, minusOne);
  } else if (e.is(ElementKind::Admittance)) {
    ExactNumber g, d;
    if (conductance(e, g, d)) {
      put(outRow, qa, g, d);
      put(outRow, qb, negated(g), d);
    }
  } else if (e.is(ElementKind::Norator) && stateVar_[static_cast<std::size_t>(o)]) {
    put(outRow, stateVar_[static_cast<std::size_t>(o)] - 1, one);
  } else if (o == net.outputNorator) {
    put(outRow, outputVar_ - 1, one);
  } else if (e.is(ElementKind::CurrentSource)) {
    if (e.driveState >= 1 && e.driveState <= n)
      put(outRow, X(e.driveState), one);
    else if (o == m.inputElement)
      put(outRow, inCol, minusOne);
  }
  if (stateRows)
    for (int s = 1; s <= n; ++s) put(outRow + s, X(s), one);
}

// The initial value of every state, at its state number.
StateVector initialValues(const ModelNetwork& m) {
  StateVector x0{};
  for (int k = 1; k <= m.elementCount; ++k)
    if (const int s = m.element(k).rateState; s >= 1 && s <= kMaxStates)
      x0[static_cast<std::size_t>(s)] = valueOf(m.element(k).initial);
  return x0;
}

// The exact initial value of state s (0 where no element gives it).
mpq_class initialValue(const ModelNetwork& m, int s) {
  for (int k = 1; k <= m.elementCount; ++k)
    if (m.element(k).rateState == s) return rational(decimalOf(m.element(k).initial));
  return 0;
}

}  // namespace

bool analyseStateModel(const StateModel& model, ReactiveAnalysis& a) {
  a = ReactiveAnalysis{};
  RunReport report;
  if (!computeTransferFunction(model, a.tf, report)) return false;
  a.states = model.order;
  a.den = stateNumerator(model, StateVector{}, 1.0);  // det(sI - A)
  a.num = stateNumerator(model, model.b, model.d);
  a.zeroInput = stateNumerator(model, model.x0, 0.0);
  return !a.den.empty();
}

bool analyseReactive(const ReactiveNetwork& net, const OutputSelection& output, const ReactiveRules& rules,
                     ReactiveAnalysis& analysis, RunReport& report) {
  analysis = ReactiveAnalysis{};
  const int n = net.network.stateCount;
  if (n < 0 || n > std::min(rules.stateLimit, kMaxStates)) {
    report.add(RunStatus::TooManyStates);
    return false;
  }
  if (net.outputElement < 1 || net.outputElement > net.network.elementCount) {
    report.add(RunStatus::InvalidOutputDevice);
    return false;
  }
  analysis.states = n;
  SDomainEquations f;
  if (!f.build(net, rules, report)) return false;

  bool anyInitial = false;
  const StateVector x0 = initialValues(net.network);
  for (int s = 1; s <= n; ++s) anyInitial = anyInitial || x0[static_cast<std::size_t>(s)] != 0.0;
  const bool initial = rules.initialValues;
  // One factorisation serves the output's numerators; the border rows that
  // read the states themselves matter only where states depend on others
  // (the degree below the states), which a second one then holds.
  PencilProblem problem;
  f.stamp(net, output, initial, false, problem);
  Pencil pencil;
  if (pencil.factor(problem) != PencilStatus::Ok) {
    report.add(RunStatus::Singular);
    return false;
  }
  const int m = exactDegree(pencil.determinant());
  const bool stateRows = initial && anyInitial && m < n;
  if (stateRows) {
    problem = PencilProblem{};
    f.stamp(net, output, initial, true, problem);
    if (pencil.factor(problem) != PencilStatus::Ok) {
      report.add(RunStatus::Singular);
      return false;
    }
  }
  const IntegerPolynomial& det = pencil.determinant();
  const mpq_class lead(det[static_cast<std::size_t>(m)]);
  // Border row r over det, with its scaling and Cramer's sign.
  auto bordered = [&](int r, int k) { return dividedBy(pencil.bordered(r, k), -(lead * pencil.borderScale(r))); };
  analysis.den = dividedBy(det, lead);
  analysis.num = bordered(0, 0);
  if (initial) analysis.zeroInput = bordered(0, 1);
  analysis.tf = roundedTransferFunction(analysis.num, analysis.den);

  // Dependent states with initial values: what they hold at t = 0+, the limit
  // of s X(s) of the zero-input response.
  if (stateRows) {
    for (int s = 1; s <= n; ++s) {
      const ExactPolynomial xs = bordered(s, 1);
      const int d = exactDegree(xs);
      if (d >= m) continue;  // not a finite value at 0+
      // d = -1 is the zero polynomial: 0 (at order 0 there is no coefficient m - 1).
      const mpq_class value = d >= 0 && d == m - 1 ? xs[static_cast<std::size_t>(d)] : mpq_class(0);
      const double given = x0[static_cast<std::size_t>(s)];
      if (value == initialValue(net.network, s)) continue;
      ConsistentState c;
      for (int k = 1; k <= net.network.elementCount; ++k)
        if (net.network.element(k).rateState == s) {
          c.device = k;
          c.current = !net.network.element(k).is(ElementKind::Norator);
        }
      c.given = given;
      c.value = ratioToDouble(value);
      analysis.consistent.push_back(c);
    }
  }
  return true;
}

}  // namespace zarb
