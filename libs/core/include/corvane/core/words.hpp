#pragma once
// Splitting a command line given as one argument into words, at the one white-space test
// (unicode::isSpace): runs of white space separate, and none leads or trails a word.
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

std::vector<std::string> splitWords(std::string_view text);

}  // namespace corvane
