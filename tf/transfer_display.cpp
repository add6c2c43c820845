/*
 * Prints the coefficients of N(s) and D(s) side by side under the general form, then waits for
 * RETURN.
 */
#include "tf/transfer_display.h"

#include <algorithm>
#include <string>

#include "core/console/console.h"
#include "core/console/printable.h"

namespace zarb {
namespace {

// A power above the stored coefficients prints as 0, so both columns can run over the same k.
FormatItem coefficient(const ExactPolynomial& p, int k) {
  const auto i = static_cast<std::size_t>(k);
  return i < p.size() ? printable(p[i]) : FormatItem{0.0};
}

}  // namespace

void showTransferFunction(Console& con, const ExactPolynomial& num, const ExactPolynomial& den) {
  // The floor of 0 keeps the row k = 0 for a polynomial without a positive degree. With D of
  // degree 2 and N of degree 3 the order shown is 2, while the rows run from 3 down to 0.
  const int order = std::max(exactDegree(den), 0);
  const int numDegree = std::max(exactDegree(num), 0);
  con.setTextMode();
  con.line("General form of  Nth  order transfer function : ");
  con.emptyLine();
  con.line("N(M)*S**(M)  +  N(M-1)*S**(M-1)  +  N(M-2)*S**(M-2)  ...  +  N(0)");
  con.line(std::string(67, '-'));
  con.line(" D(N)*S**(N)  +  D(N-1)*S**(N-1)  +  D(N-2)*S**(N-2)  ...  +  D(0)");
  con.emptyLine();
  con.print("(A,I2)", {" System order =  ", static_cast<long long>(order)});
  con.emptyLine();
  // An improper N is printed to its degree, D(k) = 0 above the order.
  for (int k = std::max(order, numDegree); k >= 0; --k)
    con.print("(' N(', I2, ')  =  ', G11.5, 10X, 'D(', I2, ') = ', G11.5)",
              {static_cast<long long>(k), coefficient(num, k), static_cast<long long>(k), coefficient(den, k)});
  con.emptyLine();
  con.print("(A,\\)", {" Press <RETURN> to continue"});
  con.readLine();
}

}  // namespace zarb
