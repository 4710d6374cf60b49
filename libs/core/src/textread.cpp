/*
 * Readers for tokens and simple values in Haskell's read notation. Each takes a position, skips
 * white space where a token may start, and returns the position just past what it read, or nothing
 * on a mismatch. The caller's position is never changed, so another reader can be tried from the
 * same place. Value readers are built on the token readers and also report in how many ways the
 * text can be read.
 */
#include "corvane/core/textread.hpp"

#include <limits>
#include <unicode/uchar.h>

#include "corvane/core/utf8.hpp"

namespace corvane::textform::read_detail {

namespace {

// Each of these is a token by itself. The comma, semicolon and backquote would otherwise pass the
// category test below and merge with neighbouring operator characters.
bool isPunctuationToken(char32_t c) {
  switch (c) {
    case ',': case ';': case '(': case ')': case '[': case ']': case '{': case '}': case '`': return true;
    default: return false;
  }
}

bool isSymbolChar(char32_t c) {
  if (isPunctuationToken(c)) return false;
  switch (u_charType(static_cast<UChar32>(c))) {
    case U_MATH_SYMBOL:
    case U_CURRENCY_SYMBOL:
    case U_MODIFIER_SYMBOL:
    case U_OTHER_SYMBOL: return true;
    case U_DASH_PUNCTUATION: return true;
    // Quotes start literals and the underscore belongs to identifiers, so neither may be part of
    // an operator.
    case U_OTHER_PUNCTUATION: return c != '\'' && c != '"';
    case U_CONNECTOR_PUNCTUATION: return c != '_';
    default: return false;
  }
}

bool isIdentStart(char32_t c) { return c == '_' || unicode::isLetter(c); }
// An apostrophe may continue an identifier but not start one: x' is a single word.
bool isIdentChar(char32_t c) { return c == '_' || c == '\'' || unicode::isAlphaNum(c); }

// The end of the run of characters from `pos` that satisfy `pred`.
template <class Pred>
std::size_t runEnd(std::string_view text, std::size_t pos, Pred pred) {
  while (pos < text.size()) {
    std::size_t next = pos;
    // Decoding works on a copy of the position, so the character that ends the run is left unread.
    if (!pred(utf8::next(text, next))) break;
    pos = next;
  }
  return pos;
}

char32_t peek(std::string_view text, std::size_t pos) {
  if (pos >= text.size()) return 0;
  return utf8::next(text, pos);
}

// A text written as "[" character literals "]", each literal optionally in parentheses.
std::optional<Parsed<std::string>> charList(const ReadInput& in, std::size_t pos) {
  auto at = punct(in.text, pos, '[');
  if (!at) return std::nullopt;
  Parsed<std::string> out{{}, 0, 1};
  // Only here is an empty list accepted; past this point at least one literal is required.
  if (auto close = punct(in.text, *at, ']')) {
    out.end = *close;
    return out;
  }
  for (;;) {
    // Parentheses are counted for each literal separately, so [('a'), 'b'] reads as "ab".
    const auto [opens, inner] = countOpens(in.text, *at);
    const std::size_t quote = skipSpace(in.text, inner);
    const auto c = literal::readCharLiteral(in.text, quote, in.escapes);
    if (!c) return std::nullopt;
    const auto end = closes(in.text, c->end, opens);
    if (!end) return std::nullopt;
    utf8::append(out.value, c->codePoint);
    if (auto close = punct(in.text, *end, ']')) {
      out.end = *close;
      return out;
    }
    at = punct(in.text, *end, ',');
    if (!at) return std::nullopt;
  }
}

}  // namespace

// Saturates instead of wrapping. Dividing first avoids the overflow: for 2^33 and 2^31 the
// quotient is 2^31 - 1, less than b, so the maximum is returned.
std::uint64_t multiply(std::uint64_t a, std::uint64_t b) {
  constexpr auto kMax = std::numeric_limits<std::uint64_t>::max();
  if (a != 0 && b > kMax / a) return kMax;
  return a * b;
}

std::size_t skipSpace(std::string_view text, std::size_t pos) { return unicode::skipSpace(text, pos); }

// Comparing one byte is enough for an ASCII c, as no byte of a multi-byte UTF-8 character is below
// 0x80.
std::optional<std::size_t> punct(std::string_view text, std::size_t pos, char c) {
  pos = skipSpace(text, pos);
  if (pos < text.size() && text[pos] == c) return pos + 1;
  return std::nullopt;
}

// Takes the longest run, and the returned view points into text, so it must not outlive it.
std::optional<std::pair<std::string_view, std::size_t>> anyIdent(std::string_view text, std::size_t pos) {
  pos = skipSpace(text, pos);
  if (pos >= text.size() || !isIdentStart(peek(text, pos))) return std::nullopt;
  const std::size_t end = runEnd(text, pos, isIdentChar);
  return std::pair{text.substr(pos, end - pos), end};
}

// Compares the whole word: looking for "True" does not match the start of "Truer".
std::optional<std::size_t> ident(std::string_view text, std::size_t pos, std::string_view name) {
  auto word = anyIdent(text, pos);
  if (!word || word->first != name) return std::nullopt;
  return word->second;
}

// The full operator run has to match, so "-" is not found at the start of "->" or "--".
std::optional<std::size_t> symbol(std::string_view text, std::size_t pos, std::string_view sym) {
  pos = skipSpace(text, pos);
  const std::size_t end = runEnd(text, pos, isSymbolChar);
  if (end == pos || text.substr(pos, end - pos) != sym) return std::nullopt;
  return end;
}

// Returns the count and the position after the last opening parenthesis. White space behind it is
// not skipped, and with none found the position comes back unchanged.
std::pair<std::size_t, std::size_t> countOpens(std::string_view text, std::size_t pos) {
  std::size_t n = 0;
  for (;;) {
    const std::size_t p = skipSpace(text, pos);
    if (p >= text.size() || text[p] != '(') return {n, pos};
    ++n;
    pos = p + 1;
  }
}

// Must be given the count from countOpens, so that the pairs balance. A count of 0 succeeds
// without moving.
std::optional<std::size_t> closes(std::string_view text, std::size_t pos, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    auto next = punct(text, pos, ')');
    if (!next) return std::nullopt;
    pos = *next;
  }
  return pos;
}

std::optional<Parsed<std::string>> textValue(const ReadInput& in, std::size_t pos) {
  const auto [opens, inner] = countOpens(in.text, pos);
  const std::size_t start = skipSpace(in.text, inner);
  std::optional<Parsed<std::string>> value;
  // A quoted literal has one reading. For a character list in one pair of parentheses the count
  // becomes 2.
  std::uint64_t count = 1;
  if (start < in.text.size() && in.text[start] == '"') {
    auto lit = literal::readTextLiteral(in.text, start, in.escapes);
    if (lit) value = Parsed<std::string>{std::move(lit->text), lit->end, 1};
  } else {
    value = charList(in, start);
    // Each enclosing pair may belong to the text or to its character list.
    count = static_cast<std::uint64_t>(opens) + 1;
  }
  if (!value) return std::nullopt;
  // Closing parentheses beyond the number opened are left for the caller, who may be inside an
  // outer pair.
  const auto end = closes(in.text, value->end, opens);
  if (!end) return std::nullopt;
  value->end = *end;
  value->count = count;
  return value;
}

std::optional<Parsed<std::int64_t>> integer(const ReadInput& in, std::size_t pos) {
  return enclosed<std::int64_t>(in.text, pos, 0, 1 << 30, [&](std::size_t p) -> std::optional<Parsed<std::int64_t>> {
    bool negative = false;
    // The minus is a token of its own, so white space may separate it from the digits.
    if (auto minus = symbol(in.text, p, "-")) {
      negative = true;
      p = *minus;
    }
    p = skipSpace(in.text, p);
    const auto digits = intlex::scanUnsignedLiteral(in.text, p);
    if (!digits) return std::nullopt;
    // The sign goes in together with the digits because 9223372036854775808 fits in 64 bits only
    // as a negative number.
    const auto value = intlex::exactValue(*digits, negative);
    if (!value) return std::nullopt;
    return Parsed<std::int64_t>{*value, digits->end, 1};
  });
}

std::optional<Parsed<bool>> flag(const ReadInput& in, std::size_t pos) {
  return enclosed<bool>(in.text, pos, 0, 1 << 30, [&](std::size_t p) -> std::optional<Parsed<bool>> {
    // Reading a full identifier first makes a longer word such as "Falsehood" fail.
    auto word = anyIdent(in.text, p);
    if (!word) return std::nullopt;
    if (word->first == "True") return Parsed<bool>{true, word->second, 1};
    if (word->first == "False") return Parsed<bool>{false, word->second, 1};
    return std::nullopt;
  });
}

std::optional<Parsed<Unit>> unit(const ReadInput& in, std::size_t pos) {
  // "()" is its own pair of parentheses, the innermost of the opening run.
  const auto [opens, inner] = countOpens(in.text, pos);
  // At least one pair is required, and further pairs around it are accepted: "(())" opens two and
  // closes two.
  if (opens == 0) return std::nullopt;
  const auto end = closes(in.text, inner, opens);
  if (!end) return std::nullopt;
  return Parsed<Unit>{Unit{}, *end, 1};
}

}  // namespace corvane::textform::read_detail
