#include "corvane/core/text.hpp"

#include "corvane/core/utf8.hpp"

namespace corvane {

std::string_view trimStartView(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t next = pos;
    if (!unicode::isSpace(utf8::next(text, next))) break;
    pos = next;
  }
  return text.substr(pos);
}

std::string_view trimEndView(std::string_view text) {
  // Decoding forwards keeps the lenient reading of bad bytes the same as everywhere else.
  std::size_t end = 0;
  for (std::size_t pos = 0; pos < text.size();) {
    if (!unicode::isSpace(utf8::next(text, pos))) end = pos;
  }
  return text.substr(0, end);
}

std::string_view trimView(std::string_view text) { return trimEndView(trimStartView(text)); }

std::string trim(std::string_view text) { return std::string(trimView(text)); }

std::vector<std::string_view> lineFeedLines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t lf = text.find('\n', start);
    if (lf == std::string_view::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, lf - start));
    start = lf + 1;
  }
  return lines;
}

}  // namespace corvane
