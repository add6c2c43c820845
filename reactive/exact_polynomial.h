// The exact arithmetic lives in core/exact/; this name is kept for the root finder.
#pragma once

#include "core/exact/exact_polynomial.h"
