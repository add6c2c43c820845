// Complex arithmetic of the AC solution: pairs of single-precision reals,
// phases in degrees. There is no complex division anywhere in the solution.
#pragma once

#include "core/circuit/input_function.h"

namespace zarb {

// Degrees to radians: arctan(1)/45, evaluated in single precision at run time
// so the factor is the one the rest of the arithmetic is rounded against.
float degreesToRadians();

// The real and imaginary parts of the phasor of magnitude m and phase p degrees.
float phasorRe(float m, float p);
float phasorIm(float m, float p);

// (re^2 + im^2) ** 0.5. Should the sum of squares overflow although the value
// itself is representable, the magnitude is found by scaling instead, so a
// finite phasor never shows an infinite magnitude.
float magnitude(float re, float im);

// The four-quadrant angle of re + j im in degrees, -180 to +180; 0 for 0 + j0.
float phaseDegrees(float re, float im);

ComplexPair complexMultiply(ComplexPair a, ComplexPair b);

}  // namespace zarb
