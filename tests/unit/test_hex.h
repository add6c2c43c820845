// Byte fixtures written as hexadecimal text ("4B 02 03 00 02 82"); blanks and
// line breaks between bytes are ignored.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace zarb::test {

// Any character that is not a hex digit separates bytes, but it may not split one: "4B 02" gives
// 75 and 2, while "4 B" throws.
inline std::vector<std::uint8_t> hexBytes(std::string_view text) {
  auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  std::vector<std::uint8_t> bytes;
  // Holds the first digit of a byte until its second arrives; -1 means none is pending.
  int high = -1;
  for (char c : text) {
    int d = digit(c);
    if (d < 0) {
      if (high >= 0) throw std::invalid_argument("odd hex digit in fixture");
      continue;
    }
    if (high < 0) {
      high = d;
    } else {
      bytes.push_back(static_cast<std::uint8_t>(high * 16 + d));
      high = -1;
    }
  }
  // Catches a lone digit at the very end, where no separator follows to reveal it.
  if (high >= 0) throw std::invalid_argument("odd hex digit in fixture");
  return bytes;
}

// Joins the parts in the order given; empty parts add nothing.
inline std::vector<std::uint8_t> concat(std::initializer_list<std::vector<std::uint8_t>> parts) {
  std::vector<std::uint8_t> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

}  // namespace zarb::test
