/*
 * Finds which device values of a modelled network get a symbol, and translates element values into
 * GiNaC expressions. circuitSymbols builds the list, whose symbolic flags may then be changed;
 * ElementValues copies it, so the flags must be final before it is constructed. From then on
 * stored and reciprocal return a symbol or an exact number according to those flags.
 */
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
  Field field;
  std::string_view prefix;
  std::string_view latex;
};

// A kind and field without a row here get no symbol, and the value enters the equations as a
// number. An NOA device has two rows, so device 5 can give both A5 and GBP5.
constexpr Field V1 = Field::Value1, V2 = Field::Value2;
constexpr SymbolNaming kNaming[] = {
    {DeviceKind::RES, V1, "R", "R"},  {DeviceKind::CAP, V1, "C", "C"},  {DeviceKind::IND, V1, "L", "L"},
    {DeviceKind::VS, V1, "V", "V"},   {DeviceKind::CS, V1, "I", "I"},   {DeviceKind::VVS, V1, "E", "E"},
    {DeviceKind::VCS, V1, "G", "G"},  {DeviceKind::CVS, V1, "H", "H"},  {DeviceKind::CCS, V1, "F", "F"},
    {DeviceKind::NOA, V1, "A", "A"},  {DeviceKind::NOA, V2, "GBP", "\\mathrm{GBP}"},
};

const SymbolNaming* namingOf(DeviceKind kind, Field field) {
  for (const SymbolNaming& n : kNaming)
    if (n.kind == kind && n.field == field) return &n;
  return nullptr;
}

}  // namespace

SymbolList circuitSymbols(const ModelNetwork& network, const DeviceList& list, Program program, bool sourceValues) {
  SymbolList out;
  for (int k = 1; k <= network.elementCount; ++k) {
    const ModelElement& e = network.element(k);
    const bool enters = e.is(ElementKind::Admittance) || e.rateState != 0 ||
                        (sourceValues && e.is(ElementKind::CurrentSource) && e.driveState == 0);
    const ElementValue& v = e.value;
    // Device 0 marks a number of the model itself. The range test must come before list.slot is
    // asked for the device.
    if (!enters || v.device < 1 || v.device > list.deviceCount) continue;
    const CatalogEntry* entry = findDevice(list.slot(v.device).codeText(), program);
    const SymbolNaming* naming = entry ? namingOf(entry->kind, v.field) : nullptr;
    if (!naming) continue;
    // Several elements can carry the same device value, which still gets a single symbol.
    const auto known = [&](const ElementSymbol& x) { return x.device == v.device && x.field == v.field; };
    if (std::any_of(out.begin(), out.end(), known)) continue;
    const std::string number = std::to_string(v.device);
    out.push_back({v.device, v.field, std::string(naming->prefix) + number,
                   std::string(naming->latex) + "_{" + number + "}", v.stored, true});
  }
  std::sort(out.begin(), out.end(),
            [](const ElementSymbol& a, const ElementSymbol& b) { return std::pair(a.device, a.field) < std::pair(b.device, b.field); });
  return out;
}

// Every listed symbol gets its pair of GiNaC symbols, even one whose flag is off; only symbolic()
// looks at the flag.
ElementValues::ElementValues(const SymbolList& symbols) : symbols_(symbols) {
  for (std::size_t i = 0; i < symbols_.size(); ++i) {
    const ElementSymbol& x = symbols_[i];
    index_[{x.device, x.field}] = i;
    // GiNaC tells symbols apart by identity, not by name, so these objects must be the ones used
    // everywhere; a new symbol called "R2" would be a different unknown.
    x_.emplace_back(x.name);
    inverse_.emplace_back("1/" + x.name);
    order_[x_.back()] = static_cast<int>(i);
    pairs_.emplace_back(inverse_.back(), x_.back());
    // Between GiNaC expressions == builds an equation, here used as a substitution rule, and
    // compares nothing.
    reciprocals_.append(inverse_.back() == 1 / x_.back());
    const GiNaC::numeric stored = exactValue(ElementValue{x.stored});
    storedValues_.append(x_.back() == stored);
    // Zero has no inverse and GiNaC would throw, so such a reciprocal gets no rule. A stored 4
    // gives X == 4 and 1/X == 1/4.
    if (!stored.is_zero()) storedValues_.append(inverse_.back() == stored.inverse());
  }
}

// Holds only the symbols X, so a parsed "1/R2" is a power of R2 and not the reciprocal symbol.
GiNaC::symtab ElementValues::table() const {
  GiNaC::symtab t;
  for (std::size_t i = 0; i < symbols_.size(); ++i) t[symbols_[i].name] = x_[i];
  return t;
}

// Reciprocal symbols are not in order_ and give -1 as well.
int ElementValues::order(const GiNaC::symbol& x) const {
  const auto found = order_.find(x);
  return found == order_.end() ? -1 : found->second;
}

// Sets at only when it returns a symbol; null means that the caller must use the number.
const ElementSymbol* ElementValues::symbolic(const ElementValue& v, std::size_t& at) const {
  if (v.device == 0) return nullptr;
  const auto found = index_.find({v.device, v.field});
  if (found == index_.end() || !symbols_[found->second].symbolic) return nullptr;
  at = found->second;
  return &symbols_[at];
}

GiNaC::ex ElementValues::stored(const ElementValue& v) const {
  std::size_t at = 0;
  if (symbolic(v, at)) return x_[at];
  return exactValue(v);
}

GiNaC::ex ElementValues::reciprocal(const ElementValue& v) const {
  std::size_t at = 0;
  if (symbolic(v, at)) return inverse_[at];
  const GiNaC::numeric n = exactValue(v);
  // Not met: a value that would enter as 1/0 is modelled as a short.
  return n.is_zero() ? GiNaC::ex(0) : GiNaC::ex(n.inverse());
}

}  // namespace zarb
