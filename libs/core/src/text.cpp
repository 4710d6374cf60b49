#include "corvane/core/text.hpp"

namespace corvane::text {

namespace {
bool space(char32_t cp) { return unicode::isSpace(cp); }
}  // namespace

std::string_view trimStartView(std::string_view text) { return dropWhileStart(space, text); }
std::string_view trimView(std::string_view text) { return dropWhileEnd(space, trimStartView(text)); }
std::string trim(std::string_view text) { return std::string(trimView(text)); }
std::string trimStart(std::string_view text) { return std::string(trimStartView(text)); }

// Byte comparison equals code-point comparison for UTF-8: a complete encoded prefix can only
// match the text's bytes up to a code-point boundary.
bool isPrefixOf(std::string_view prefix, std::string_view text) { return text.substr(0, prefix.size()) == prefix; }
bool contains(std::string_view needle, std::string_view haystack) {
  return haystack.find(needle) != std::string_view::npos;
}

std::vector<std::string> lines(std::string_view text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    out.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

std::string unlines(const std::vector<std::string>& lines) {
  std::size_t size = 0;
  for (const auto& l : lines) size += l.size() + 1;
  std::string out;
  out.reserve(size);
  for (const auto& l : lines) out.append(l).push_back('\n');
  return out;
}

}  // namespace corvane::text
