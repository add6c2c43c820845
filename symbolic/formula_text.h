// Formulas in the element symbols as a reader writes them: plain text (R2*C4,
// s^2, sqrt(...)) or LaTeX (R_{2} C_{4}, s^{2}, \sqrt{...}). A rational
// function prints as one fraction in lowest terms, the numbers and the common
// monomial of its numerator and denominator taken out; the symbols of a
// product in device order, the terms of a sum in that order too.
#pragma once

#include <ginac/ginac.h>

#include <cstdint>
#include <string>
#include <vector>

#include "symbolic/element_symbols.h"
#include "symbolic/ratio.h"

namespace zarb {

enum class Notation : std::uint8_t { Text, Latex };

class FormulaPrinter {
 public:
  FormulaPrinter(const ElementValues& values, const GiNaC::symbol& s, Notation notation)
      : values_(values), s_(s), notation_(notation) {}

  // A rational function of the symbols.
  std::string value(const Ratio& c) const;
  // A polynomial in s, its coefficients given in ascending powers.
  std::string polynomial(const std::vector<Ratio>& ascending) const;
  // outside * sqrt(inside): the numbers and symbols of outside go under the
  // root, then the square of every number and symbol comes out as it stands
  // (values that make it real and positive); the sums stay where they are.
  std::string squareRoot(const Ratio& outside, const Ratio& inside) const;
  // "R7 = 2000, C4 = 1/100": the values that enter as numbers ("" for none).
  std::string numbersUsed() const;

 private:
  struct Factor {
    GiNaC::ex base;  // a symbol or a sum
    int exponent = 1;
  };
  struct Fraction {
    GiNaC::numeric coefficient = 1;
    std::vector<Factor> num;
    std::vector<Factor> den;
  };
  struct Part {
    std::string text;
    bool sum = false;
  };

  Fraction fraction(const Ratio& c) const;
  void addFactors(const GiNaC::ex& polynomial, GiNaC::numeric& coefficient, std::vector<Factor>& into) const;
  void sortFactors(std::vector<Factor>& factors) const;
  std::string sum(const GiNaC::ex& polynomial) const;
  int place(const GiNaC::symbol& x) const;  // in device order; after every symbol for one not of the circuit
  std::string symbol(const GiNaC::symbol& x, int exponent) const;
  std::string number(const GiNaC::numeric& n) const;
  std::vector<Part> parts(const std::vector<Factor>& factors) const;
  // sign, then number * leading * factors over denominator, as one term.
  std::string render(bool negative, const GiNaC::numeric& numerator, const std::vector<Part>& top,
                     const GiNaC::numeric& denominator, const std::vector<Part>& bottom) const;
  std::string term(const Ratio& c, int power, bool& negative) const;

  const ElementValues& values_;
  GiNaC::symbol s_;
  Notation notation_;
};

}  // namespace zarb
