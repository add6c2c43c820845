// Complex arithmetic of the AC solution: pairs of double-precision reals,
// phases in degrees. There is no complex division anywhere in the solution.
#pragma once

namespace zarb {

// A complex value of the analyses. (ComplexPair, its single-precision
// cousin, is only the stored layout of the transient input's poles.)
struct ComplexValue {
  double re = 0.0;
  double im = 0.0;
};

// Degrees to radians: arctan(1)/45.
double degreesToRadians();

// The real and imaginary parts of the phasor of magnitude m and phase p degrees
// (exact where p is a multiple of 90 degrees: a quarter turn has no residue).
double phasorRe(double m, double p);
double phasorIm(double m, double p);

// (re^2 + im^2) ** 0.5. Should the sum of squares overflow or underflow
// although the value itself is representable, the magnitude is found by
// scaling instead, so a finite phasor never shows an infinite magnitude and
// a nonzero one never a magnitude of 0.
double magnitude(double re, double im);

// The four-quadrant angle of re + j im in degrees, -180 to +180; 0 for 0 + j0.
double phaseDegrees(double re, double im);

ComplexValue complexMultiply(ComplexValue a, ComplexValue b);

}  // namespace zarb
