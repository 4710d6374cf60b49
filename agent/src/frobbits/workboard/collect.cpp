#include "frobbits/workboard/collect.hpp"

#include "corvane/core/text.hpp"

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
  for (const std::string_view line : corvane::lineFeedLines(collected))
    if (line.find("\"output\":") != std::string_view::npos) return quotedJsonValue(line);
  return std::nullopt;
}

}  // namespace frobbits::workboard
