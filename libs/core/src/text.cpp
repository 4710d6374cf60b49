#include "corvane/core/text.hpp"

#include <array>

#include "corvane/core/utf8.hpp"

namespace corvane {

namespace {

// White space among the bytes below 0x80 (blank, TAB, LF, VT, FF, CR): decided by a table, so
// the common all-ASCII field is trimmed without decoding. A byte below 0x80 is always a code
// point of its own, also in lenient decoding, so this gives the same result as the decoder.
constexpr auto kAsciiSpace = [] {
  std::array<bool, 128> table{};
  for (char c : {' ', '\t', '\n', '\v', '\f', '\r'}) table[static_cast<unsigned char>(c)] = true;
  return table;
}();

}  // namespace

std::string_view trimStartView(std::string_view text) { return text.substr(unicode::skipSpace(text, 0)); }

std::string_view trimEndView(std::string_view text) {
  std::size_t end = text.size();
  while (end > 0) {
    const auto b = static_cast<unsigned char>(text[end - 1]);
    if (b >= 0x80) {
      // Only a text that ends in a byte above 0x7F is decoded, forwards, which keeps the
      // lenient reading of bad bytes the same as everywhere else.
      return dropWhileEnd([](char32_t cp) { return unicode::isSpace(cp); }, text.substr(0, end));
    }
    if (!kAsciiSpace[b]) break;
    --end;
  }
  return text.substr(0, end);
}

std::string_view trimView(std::string_view text) { return trimEndView(trimStartView(text)); }

std::string trim(std::string_view text) { return std::string(trimView(text)); }
std::string trimStart(std::string_view text) { return std::string(trimStartView(text)); }

// Byte comparison equals code-point comparison for UTF-8: a complete encoded prefix can only
// match the text's bytes up to a code-point boundary.
bool isPrefixOf(std::string_view prefix, std::string_view text) { return text.substr(0, prefix.size()) == prefix; }
bool contains(std::string_view needle, std::string_view haystack) {
  return haystack.find(needle) != std::string_view::npos;
}

std::string truncateWithMarker(std::string_view text, std::size_t limit) {
  const std::size_t cut = utf8::byteOffset(text, limit);
  if (cut >= text.size()) return std::string(text);
  std::string out(text.substr(0, cut));
  out += kTruncatedMarker;
  return out;
}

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

namespace {
template <class Lines>
std::string joined(const Lines& lines) {
  std::string text;
  for (const auto& line : lines) {
    text += line;
    text += '\n';
  }
  return text;
}
}  // namespace

std::string joinLines(std::initializer_list<std::string_view> lines) { return joined(lines); }
std::string joinLines(const std::vector<std::string_view>& lines) { return joined(lines); }
std::string joinLines(const std::vector<std::string>& lines) { return joined(lines); }

}  // namespace corvane
