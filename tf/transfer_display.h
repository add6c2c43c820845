// The T command of the transfer-function sub-menu: the general form of N(s)/D(s)
// and the coefficients of both polynomials.
#pragma once

#include "reactive/transfer_function.h"

namespace zarb {

class Console;

// Clears the screen, shows the form and one line per power of s, highest
// first (N(k) and D(k) side by side: both polynomials have order + 1
// coefficients), and waits for RETURN. Each coefficient is printed from its
// exact value: the nearest double where that holds it, its own digits
// where a double cannot (beyond the double range), never 0 unless it is 0.
void showTransferFunction(Console& con, const ExactPolynomial& num, const ExactPolynomial& den);

}  // namespace zarb
