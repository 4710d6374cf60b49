#include "frobbits/workboard/collect.hpp"

namespace frobbits::workboard {

std::string jsonStringPrefix(std::string_view text) {
  std::string value;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"') break;
    if (c != '\\' || i + 1 == text.size()) {
      value += c;
      continue;
    }
    const char next = text[++i];
    if (next == 'n') value += '\n';
    else if (next == '"' || next == '\\') value += next;
    else {
      value += '\\';
      value += next;
    }
  }
  return value;
}

std::optional<std::string> quotedJsonValue(std::string_view line) {
  const std::size_t colon = line.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const std::size_t quote = line.find('"', colon + 1);
  if (quote == std::string_view::npos) return std::nullopt;
  return jsonStringPrefix(line.substr(quote + 1));
}

std::optional<std::string> quarnResultOutput(std::string_view collected) {
  std::size_t start = 0;
  while (start < collected.size()) {
    std::size_t end = collected.find('\n', start);
    if (end == std::string_view::npos) end = collected.size();
    const std::string_view line = collected.substr(start, end - start);
    if (line.find("\"output\":") != std::string_view::npos) return quotedJsonValue(line);
    start = end + 1;
  }
  return std::nullopt;
}

}  // namespace frobbits::workboard
