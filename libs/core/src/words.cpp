/*
 * Splits text at runs of white space, so leading, trailing or repeated blanks yield no empty
 * words.
 */
#include "corvane/core/words.hpp"

#include "corvane/core/utf8.hpp"

namespace corvane {

std::vector<std::string> splitWords(std::string_view text) {
  std::vector<std::string> words;
  std::string current;
  bool inWord = false;
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t start = pos;
    const char32_t cp = utf8::next(text, pos);
    if (unicode::isSpace(cp)) {
      if (inWord) words.push_back(std::move(current)), current.clear();
      inWord = false;
    } else {
      // Copies the original bytes, not the decoded character, so malformed input passes through
      // unchanged.
      current.append(text.substr(start, pos - start));
      inWord = true;
    }
  }
  if (inWord) words.push_back(std::move(current));
  return words;
}

}  // namespace corvane
