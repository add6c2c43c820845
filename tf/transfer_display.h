// The T command of the transfer-function sub-menu: the general form of N(s)/D(s)
// and the coefficients of both polynomials.
#pragma once

namespace zarb {

class Console;
struct TransferFunction;

// Clears the screen, shows the form and one line per power of s, highest
// first (N(k) and D(k) side by side: both polynomials have order + 1
// coefficients), and waits for RETURN.
void showTransferFunction(Console& con, const TransferFunction& tf);

}  // namespace zarb
