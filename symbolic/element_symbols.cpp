#include "symbolic/element_symbols.h"

#include <algorithm>
#include <string_view>

#include "symbolic/exact_value.h"

namespace zarb {
namespace {

// How the values of each device kind are named: the letter of its netlist
// element (the name zarbnet gives it) and the device number.
struct SymbolNaming {
  DeviceKind kind;
  int field;
  std::string_view prefix;
  std::string_view latex;
};

constexpr SymbolNaming kNaming[] = {
    {DeviceKind::RES, 1, "R", "R"},   {DeviceKind::CAP, 1, "C", "C"},   {DeviceKind::IND, 1, "L", "L"},
    {DeviceKind::VS, 1, "V", "V"},    {DeviceKind::CS, 1, "I", "I"},    {DeviceKind::VVS, 1, "E", "E"},
    {DeviceKind::VCS, 1, "G", "G"},   {DeviceKind::CVS, 1, "H", "H"},   {DeviceKind::CCS, 1, "F", "F"},
    {DeviceKind::NOA, 1, "A", "A"},   {DeviceKind::NOA, 2, "GBP", "\\mathrm{GBP}"},
};

const SymbolNaming* namingOf(DeviceKind kind, int field) {
  for (const SymbolNaming& n : kNaming)
    if (n.kind == kind && n.field == field) return &n;
  return nullptr;
}

}  // namespace

SymbolList circuitSymbols(const ModelNetwork& network, const DeviceList& list, Program program) {
  SymbolList out;
  for (int k = 1; k <= network.elementCount; ++k) {
    const ElementOrigin& o = network.element(k).origin;
    if (o.device < 1 || o.device > list.deviceCount) continue;
    const Device& d = list.slot(o.device);
    const CatalogEntry* entry = findDevice(d.codeText(), program);
    const SymbolNaming* naming = entry ? namingOf(entry->kind, o.field) : nullptr;
    if (!naming) continue;
    const auto known = [&](const ElementSymbol& x) { return x.device == o.device && x.field == o.field; };
    if (std::any_of(out.begin(), out.end(), known)) continue;
    const std::string number = std::to_string(o.device);
    out.push_back({o.device, o.field, std::string(naming->prefix) + number,
                   std::string(naming->latex) + "_{" + number + "}", o.field == 1 ? d.value1 : d.value2, true});
  }
  std::sort(out.begin(), out.end(),
            [](const ElementSymbol& a, const ElementSymbol& b) { return std::pair(a.device, a.field) < std::pair(b.device, b.field); });
  return out;
}

ElementValues::ElementValues(const SymbolList& symbols, const DeviceList& list) : symbols_(symbols), list_(list) {
  for (std::size_t i = 0; i < symbols_.size(); ++i) {
    const ElementSymbol& x = symbols_[i];
    index_[{x.device, x.field}] = i;
    x_.emplace_back(x.name);
    inverse_.emplace_back("1/" + x.name);
    order_[x_.back()] = static_cast<int>(i);
    pairs_.emplace_back(inverse_.back(), x_.back());
    reciprocals_.append(inverse_.back() == 1 / x_.back());
    const GiNaC::numeric stored = exactStoredValue(x.stored);
    storedValues_.append(x_.back() == stored);
    if (!stored.is_zero()) storedValues_.append(inverse_.back() == stored.inverse());
  }
}

int ElementValues::order(const GiNaC::symbol& x) const {
  const auto found = order_.find(x);
  return found == order_.end() ? -1 : found->second;
}

GiNaC::ex ElementValues::fromOrigin(const ElementOrigin& o) const {
  GiNaC::ex value;
  const auto found = index_.find({o.device, o.field});
  if (found != index_.end() && symbols_[found->second].symbolic) {
    value = o.power < 0 ? inverse_[found->second] : x_[found->second];
  } else {
    const Device& d = list_.slot(o.device);
    const GiNaC::numeric stored = exactStoredValue(o.field == 1 ? d.value1 : d.value2);
    value = o.power < 0 ? stored.inverse() : stored;
  }
  return o.negated ? -value : value;
}

GiNaC::ex ElementValues::conductance(const ModelElement& e) const {
  if (e.origin.device != 0) return fromOrigin(e.origin);
  const GiNaC::numeric ohms = exactDouble(e.re);
  return ohms.is_zero() ? GiNaC::ex(0) : GiNaC::ex(ohms.inverse());  // an infinite resistance conducts nothing
}

GiNaC::ex ElementValues::current(const ModelElement& e) const {
  return e.origin.device != 0 ? fromOrigin(e.origin) : GiNaC::ex(exactDouble(e.re));
}

GiNaC::ex ElementValues::stateValue(const ModelElement& e, double modelValue) const {
  return e.origin.device != 0 ? fromOrigin(e.origin) : GiNaC::ex(exactDouble(modelValue));
}

}  // namespace zarb
