// The lines that follow a failed solution ("No solution found", "Could not
// solve system", "Check for parallel norators"): the cause in the circuit, as
// far as it can be found, in one or two lines.
#pragma once

#include <string>
#include <vector>

#include "core/circuit/device_list.h"
#include "core/network/failure_diagnosis.h"

namespace zarb {

class Console;

std::vector<std::string> diagnosisLines(const DeviceList& list, const FailureDiagnosis& diagnosis);

// Diagnoses the circuit and prints the lines (nothing when no cause is found).
void reportFailureCause(Console& con, const DeviceList& list, FailureKind failure);

}  // namespace zarb
