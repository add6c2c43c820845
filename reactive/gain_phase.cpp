#include "reactive/gain_phase.h"

namespace zarb {

FrequencyQuantity frequencyQuantityOf(std::string_view code) {
  return code == "F " ? FrequencyQuantity::Gain : FrequencyQuantity::Phase;
}

double gainPhaseAt(const TransferFunction&, double, FrequencyQuantity) { return 0.0; }

}  // namespace zarb
