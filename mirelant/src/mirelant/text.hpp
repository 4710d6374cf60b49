#pragma once
// Mirelant's small text tests, by code point and case-sensitive; the route predicates are
// written with isInfixOf.
#include <string>
#include <string_view>
#include <vector>

namespace mirelant {

// The empty prefix is a prefix of every text, the empty text included.
bool isPrefixOf(std::string_view prefix, std::string_view text);
// The suffixes that are not empty, longest first; the empty text has none.
std::vector<std::string> tails(std::string_view text);
// Whether the needle is a prefix of one of tails(text): so no needle, not even the empty one,
// is found in the empty text.
bool isInfixOf(std::string_view needle, std::string_view text);

}  // namespace mirelant
