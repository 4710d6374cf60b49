#pragma once
// Unwrapping a reply that is one quoted literal: a text literal ("...") or a bracketed list of
// character literals (['o','k']), read as a text value by the text-form reader (textread.hpp),
// which reads its literals with the one literal reader (literal.hpp).
#include <string>
#include <string_view>

namespace corvane {

// The denoted text when `text` is exactly one text literal or one list of character literals,
// with white space allowed around it and any number of balanced parentheses (white space
// allowed next to each) around the literal and around each list element. Anything else (plain
// text, two literals, an unclosed quote, an undefined escape, a code above U+10FFFF) comes back
// unchanged. The denoted text is not trimmed.
std::string unquote(std::string_view text);

}  // namespace corvane
