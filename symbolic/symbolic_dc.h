// The DC values of the devices in the element symbols: every chosen device's
// voltage and current (as the DC result table defines them) as a rational
// function of the symbols in lowest terms.
#pragma once

#include <ginac/ginac.h>

#include <vector>

#include "core/circuit/device_list.h"
#include "core/devices/model_network.h"
#include "symbolic/element_symbols.h"
#include "symbolic/ratio.h"
#include "symbolic/symbolic_budget.h"

namespace zarb {

struct DeviceFormulas {
  int device = 0;
  Ratio voltage;
  Ratio current;
};

// network: the DC program's modelled network of list. devices: the device
// numbers to give, in order.
SymbolicStatus symbolicDc(const ModelNetwork& network, const DeviceList& list, const ElementValues& values,
                          const std::vector<int>& devices, SymbolicBudget& budget, std::vector<DeviceFormulas>& out);

}  // namespace zarb
