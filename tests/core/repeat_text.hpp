// A text made of one piece written n times: the long inputs the length tests need.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kestrane::testing {

inline std::string repeat(std::string_view piece, std::size_t n) {
  std::string out;
  out.reserve(piece.size() * n);
  for (std::size_t i = 0; i < n; ++i) out += piece;
  return out;
}

}  // namespace kestrane::testing
