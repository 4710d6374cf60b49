#pragma once
// The content digest that ids, policy hashes and ledger hash columns are built on: a 64-bit
// wrapping hash over the text's code points (h := h * 131 + code point, from 0), written as a
// signed decimal number. Invalid UTF-8 counts as U+FFFD, like everywhere else.
#include <cstdint>
#include <string>
#include <string_view>

namespace corvane {

std::int64_t contentDigestValue(std::string_view utf8Text);
// The decimal text of contentDigestValue: "0" for the empty text, "-" before a negative value.
std::string contentDigest(std::string_view utf8Text);

}  // namespace corvane
