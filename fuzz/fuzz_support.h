// What the fuzz targets share: the four programs' circuit kinds (extension
// and limits, as the programs and zarbnet read them) and a check that stops
// the run with a message (libFuzzer then keeps the input that broke it).
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>

#include "core/circuit/program_circuits.h"

namespace zarb::fuzz {

inline std::span<const ProgramCircuit> programs() { return programCircuits(); }

inline void require(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  std::abort();
}

inline std::span<const std::uint8_t> bytesOf(const std::uint8_t* data, std::size_t size) { return {data, size}; }

}  // namespace zarb::fuzz
