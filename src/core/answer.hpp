// The value a command answers to the page. Answers are records whose keys the
// page reads in the order each record declares them, so they are built as
// order-keeping JSON objects: a sorted object would reorder them.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "core/result.hpp"

namespace kestrane {

using AnswerJson = nlohmann::ordered_json;
using CommandAnswer = Result<AnswerJson>;

// Serialises an answer in its own key order, without throwing on invalid
// UTF-8 in strings (replaced). The overload for sorted JSON would otherwise be
// reached through a conversion that sorts the keys.
std::string dump_json(const AnswerJson& value);

}  // namespace kestrane
