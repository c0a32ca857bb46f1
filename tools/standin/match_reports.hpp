// The sample readings the stand-in writes for naming, peach-blossom,
// marriage-match and partnership records, from the record's own inputs (the
// saved body), in Chinese or English. They have the shape of the service's
// reports (titled sections, highlights, a summary and a disclaimer) and say
// that they are samples.
#pragma once

#include "standin.hpp"

namespace standin {

json naming_reading(const json& fields, bool zh);
json peach_blossom_reading(const json& fields, bool zh);
json marriage_reading(const json& fields, bool zh);
json partnership_reading(const json& fields, bool zh);

// The match scores the readings give: the two people's (`person1`,
// `person2`), and the mean of every pair of `persons`.
int marriage_score(const json& fields);
int partnership_score(const json& fields);

}  // namespace standin
