// The engine of both reactive programs: the s-domain equations of the
// modelled network, solved exactly. Every capacitor voltage, inductor current
// and nonideal op-amp output is a variable X(s) beside the node voltages and
// the currents of the state and output norators; the state sources inject X
// and each state adds its rate equation in the Laplace domain
//   CAP  J - C s X = -C v(0)      IND  V - L s X = -L i(0)      NOA  GBP J - s X = 0,
// with the initial values as companion sources (the rate element's value and
// its rule give each: model_network.h). The determinant of that
// pencil is D(s) up to a constant, its degree the number of independent
// states (loops of capacitors and voltage sources and cutsets of inductors and
// current sources lower it), and the determinants bordered with the input and
// the output give N(s) (Cramer), bordered with the initial values the
// zero-input response. The determinants are exact (core/exact/pencil.h).
#pragma once

#include <vector>

#include "core/circuit/device_list.h"
#include "core/network/run_report.h"
#include "reactive/reactive_model.h"
#include "reactive/state_model.h"
#include "reactive/transfer_function.h"

namespace zarb {

// A state whose initial value the circuit cannot hold at t = 0+ (parallel
// capacitors of different v(0), series inductors of different i(0)): the
// value conservation of charge (flux) gives it.
struct ConsistentState {
  int device = 0;
  bool current = false;  // an inductor current; else a capacitor voltage
  double given = 0.0;
  double value = 0.0;
};

struct ReactiveAnalysis {
  int states = 0;             // reactive elements modelled
  TransferFunction tf;        // rounded once from the exact polynomials
  ExactPolynomial den;        // monic, of degree tf.order
  ExactPolynomial num;
  ExactPolynomial zeroInput;  // transient: the zero-input response is zeroInput(s) / den(s)
  std::vector<ConsistentState> consistent;  // transient, those that change at t = 0+
};

// The same analysis of a state model given as such (its x0 the initial
// state): den = det(sI - A), num and zeroInput by the exact route.
bool analyseStateModel(const StateModel& model, ReactiveAnalysis& analysis);

// Solves the network of buildReactiveModel for the output selection, within
// the rules' limits. Merge failures, too many variables and a singular system
// go to the report; returns !report.aborted().
bool analyseReactive(const ReactiveNetwork& net, const OutputSelection& output, const ReactiveRules& rules,
                     ReactiveAnalysis& analysis, RunReport& report);

}  // namespace zarb
