// Strict JSON reading: refuses repeated keys, trailing text and nesting deeper
// than a limit, so that the page, a file or the network cannot hand the
// program an ambiguous document or one that exhausts the stack.
#pragma once

#include <cstddef>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/result.hpp"

namespace kestrane {

using nlohmann::json;

inline constexpr std::size_t kDefaultMaxDepth = 128;

struct StrictOptions {
  std::size_t max_depth = kDefaultMaxDepth;
  bool allow_duplicate_keys = false;
};

// Parses `text` as exactly one JSON value: white space around it, nothing
// else (no byte-order mark before it, no NUL byte anywhere). The error names
// what was wrong ("duplicate key", "nesting deeper than 128", "trailing
// characters", "byte-order mark", or the syntax error's position) without
// echoing the input.
Result<json> parse_strict(std::string_view text, const StrictOptions& options = {});

// Serialises without throwing on invalid UTF-8 in strings (replaced).
std::string dump_json(const json& value);

// How argument refusals name a value: "string \"12\"", "integer `5`",
// "floating point `12.0`", "sequence", "map" …
std::string describe_json_value(const json& value);

// "invalid type: <value>, expected <what>", the wording of every refusal.
std::string invalid_type_text(const json& value, std::string_view expected);

}  // namespace kestrane
