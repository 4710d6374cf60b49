/*
 * Turns JSON text into Json values through small rules that pass a position along; those returning
 * an optional move it only after a match. parseJson skips the leading white space, has jsonValue
 * read one value, then requires that only white space follows. jsonValue picks a rule by the first
 * character and keeps unfinished containers on its own stack. jsonObject and jsonArray check the
 * opening bracket and hand over to it, and jsonPair reads a single member with the same helpers.
 */
#include "accelerator/json_read.hpp"

#include <vector>

#include "corvane/core/intlex.hpp"
#include "corvane/core/utf8.hpp"

namespace accelerator {

namespace jsonrules {

namespace {

using corvane::unicode::skipSpace;
using corvane::utf8::Surrogates;

// The bound is tested first, so callers may ask about a position at or past the end and get false.
bool at(std::string_view text, std::size_t pos, char c) { return pos < text.size() && text[pos] == c; }

bool literalAt(std::string_view text, std::size_t pos, std::string_view word) {
  // Near the end substr yields a shorter view that cannot equal the word, so a cut-off "tru"
  // fails. The position must not exceed the text's size, or substr throws.
  return text.substr(pos, word.size()) == word;
}

int hexValue(char c) { return corvane::intlex::digitValue(c, 16); }

// Appends the literal's characters from `pos` until a quote, a backslash that starts no
// valid escape, or the end. Returns false when a backslash starts no valid escape.
bool appendStringChars(std::string_view text, std::size_t& pos, std::string& out) {
  while (pos < text.size()) {
    const auto byte = static_cast<unsigned char>(text[pos]);
    if (byte == '"') return true;
    if (byte == '\\') {
      // The escape is read on a copy of the position, so after a bad one pos still marks its
      // backslash.
      std::size_t p = pos;
      const auto c = escapedChar(text, p);
      if (!c) return false;
      corvane::utf8::append(out, *c, Surrogates::Keep);
      pos = p;
    } else if (byte < 0x80) {
      out += static_cast<char>(byte);
      ++pos;
    } else {
      // A byte from 0x80 up belongs to a longer sequence, so the character is decoded whole and
      // encoded again instead of being copied bytewise.
      corvane::utf8::append(out, corvane::utf8::next(text, pos, Surrogates::Keep), Surrogates::Keep);
    }
  }
  // Running off the end also returns true; jsonString detects the missing quote with its own
  // check.
  return true;
}

}  // namespace

std::optional<std::string> countHex(std::string_view text, std::size_t& pos, std::int64_t count) {
  if (count <= 0) return std::string();
  // Clamping pos keeps the unsigned subtraction from wrapping, and a position past the end fails
  // here before substr could throw.
  if (text.size() - std::min(pos, text.size()) < static_cast<std::uint64_t>(count)) return std::nullopt;
  const std::string_view digits = text.substr(pos, static_cast<std::size_t>(count));
  for (char c : digits) {
    if (hexValue(c) < 0) return std::nullopt;
  }
  pos += digits.size();
  return std::string(digits);
}

std::optional<char32_t> unicodeChar(std::string_view text, std::size_t& pos) {
  if (!at(text, pos, 'u')) return std::nullopt;
  std::size_t p = pos + 1;
  const auto digits = countHex(text, p, 4);
  if (!digits) return std::nullopt;
  char32_t cp = 0;
  // Each digit multiplies what came before by 16: "00e9" gives 14 * 16 + 9 = 233. Two escapes
  // forming a surrogate pair stay two values, since nothing here looks at a following escape.
  for (char c : *digits) cp = cp * 16 + static_cast<char32_t>(hexValue(c));
  pos = p;
  return cp;
}

std::optional<char32_t> escapedChar(std::string_view text, std::size_t& pos) {
  if (!at(text, pos, '\\') || pos + 1 >= text.size()) return std::nullopt;
  char32_t c = 0;
  switch (text[pos + 1]) {
    case '"': c = '"'; break;
    case '\\': c = '\\'; break;
    case '/': c = '/'; break;
    case 'b': c = 0x08; break;
    case 'f': c = 0x0C; break;
    case 'n': c = '\n'; break;
    case 'r': c = '\r'; break;
    case 't': c = '\t'; break;
    case 'u': {
      std::size_t p = pos + 1;
      const auto u = unicodeChar(text, p);
      if (!u) return std::nullopt;
      pos = p;
      return u;
    }
    default:
      return std::nullopt;
  }
  pos += 2;
  return c;
}

std::optional<std::string> jsonStringChar(std::string_view text, std::size_t& pos) {
  if (pos >= text.size() || text[pos] == '"') return std::nullopt;
  std::string out;
  if (text[pos] == '\\') {
    std::size_t p = pos;
    const auto c = escapedChar(text, p);
    if (!c) return std::nullopt;
    corvane::utf8::append(out, *c, Surrogates::Keep);
    pos = p;
    return out;
  }
  corvane::utf8::append(out, corvane::utf8::next(text, pos, Surrogates::Keep), Surrogates::Keep);
  return out;
}

std::string jsonStringChars(std::string_view text, std::size_t& pos) {
  std::string out;
  // The returned flag does not matter here: a bad escape simply ends the run, and the characters
  // before it are the result.
  appendStringChars(text, pos, out);
  return out;
}

std::optional<std::string> jsonString(std::string_view text, std::size_t& pos) {
  if (!at(text, pos, '"')) return std::nullopt;
  std::size_t p = pos + 1;
  std::string out;
  if (!appendStringChars(text, p, out) || !at(text, p, '"')) return std::nullopt;
  pos = p + 1;
  return out;
}

std::optional<Json> jsonBool(std::string_view text, std::size_t& pos) {
  if (literalAt(text, pos, "true")) {
    pos += 4;
    return jbool(true);
  }
  if (literalAt(text, pos, "false")) {
    pos += 5;
    return jbool(false);
  }
  return std::nullopt;
}

std::optional<Json> jsonNull(std::string_view text, std::size_t& pos) {
  if (!literalAt(text, pos, "null")) return std::nullopt;
  pos += 4;
  return jnull();
}

std::optional<Json> jsonNumber(std::string_view text, std::size_t& pos) {
  const bool negative = at(text, pos, '-');
  // The scanner takes unsigned literals, so the sign is stepped over and applied afterwards by
  // wrappedValue: for "-12" at position 3 the scan starts at 4.
  const std::size_t digits = pos + (negative ? 1 : 0);
  const auto literal = corvane::intlex::scanUnsignedLiteral(text, digits, /*decimalOnly=*/true);
  if (!literal) return std::nullopt;
  pos = literal->end;
  return jnumber(corvane::intlex::wrappedValue(*literal, negative));
}

bool comma(std::string_view text, std::size_t& pos) {
  // White space on both sides of a comma is consumed. Without a comma pos stays in front of that
  // space, so callers must skip it themselves before looking for a closing bracket.
  const std::size_t p = skipSpace(text, pos);
  if (!at(text, p, ',')) return false;
  pos = skipSpace(text, p + 1);
  return true;
}

namespace {

// One open object or array of the explicit stack.
struct Open {
  bool isObject;
  std::vector<JMember> members;
  std::vector<Json> elements;
  std::string key;  // the key of the member whose value is being read
};

// A member's key, the colon and the white space around it, up to its value.
bool memberHead(std::string_view text, std::size_t& pos, std::string& key) {
  // A key without its colon fails with pos already moved, so callers pass a position of their own,
  // not their caller's.
  auto k = jsonString(text, pos);
  if (!k) return false;
  pos = skipSpace(text, pos);
  if (!at(text, pos, ':')) return false;
  pos = skipSpace(text, pos + 1);
  key = std::move(*k);
  return true;
}

}  // namespace

// For [1,{"a":2}] the array is opened, 1 is stored, the object is opened with key "a", and 2 is
// stored. The closing brace turns the object into a value for the array, and the closing bracket
// turns the array into the result. All work runs on a local position, so a failure at any depth
// leaves the caller's untouched.
std::optional<Json> jsonValue(std::string_view text, std::size_t& posRef) {
  std::size_t pos = posRef;
  std::vector<Open> open;
  for (;;) {
    // Read one value at `pos`, or open a container and go round for its first item.
    std::optional<Json> value;
    if (pos >= text.size()) return std::nullopt;
    switch (text[pos]) {
      case '{': {
        pos = skipSpace(text, pos + 1);
        // Empty containers are completed at once and never pushed. A closing bracket is therefore
        // accepted only here or after a stored item, which is why a trailing comma is rejected.
        if (at(text, pos, '}')) {
          ++pos;
          value = jobject({});
          break;
        }
        Open o{true, {}, {}, {}};
        if (!memberHead(text, pos, o.key)) return std::nullopt;
        open.push_back(std::move(o));
        continue;
      }
      case '[': {
        pos = skipSpace(text, pos + 1);
        if (at(text, pos, ']')) {
          ++pos;
          value = jarray({});
          break;
        }
        open.push_back(Open{false, {}, {}, {}});
        continue;
      }
      case '"': {
        auto s = jsonString(text, pos);
        if (!s) return std::nullopt;
        value = jstring(std::move(*s));
        break;
      }
      case 't':
      case 'f':
        value = jsonBool(text, pos);
        break;
      case 'n':
        value = jsonNull(text, pos);
        break;
      default:
        value = jsonNumber(text, pos);
        break;
    }
    if (!value) return std::nullopt;
    // Hand the value to the innermost open container; close every container that ends here.
    for (;;) {
      if (open.empty()) {
        posRef = pos;
        return value;
      }
      Open& top = open.back();
      if (top.isObject) {
        // The key is moved out here and filled again by memberHead after a comma. Keys are not
        // compared, so repeated ones are all added in order.
        top.members.emplace_back(std::move(top.key), std::move(*value));
        pos = skipSpace(text, pos);
        if (comma(text, pos)) {
          if (!memberHead(text, pos, top.key)) return std::nullopt;
          break;
        }
        if (!at(text, pos, '}')) return std::nullopt;
        ++pos;
        // The finished container becomes the value for the next round of this loop. Its items must
        // be moved out before pop_back destroys the entry that top refers to.
        value = jobject(std::move(top.members));
      } else {
        top.elements.push_back(std::move(*value));
        // This leaves only the inner loop; the outer one then reads the next element at pos.
        if (comma(text, pos)) break;
        pos = skipSpace(text, pos);
        if (!at(text, pos, ']')) return std::nullopt;
        ++pos;
        value = jarray(std::move(top.elements));
      }
      open.pop_back();
    }
  }
}

std::optional<Json> jsonObject(std::string_view text, std::size_t& pos) {
  if (!at(text, pos, '{')) return std::nullopt;
  return jsonValue(text, pos);
}

std::optional<Json> jsonArray(std::string_view text, std::size_t& pos) {
  if (!at(text, pos, '[')) return std::nullopt;
  return jsonValue(text, pos);
}

std::optional<JMember> jsonPair(std::string_view text, std::size_t& pos) {
  std::size_t p = pos;
  std::string key;
  if (!memberHead(text, p, key)) return std::nullopt;
  auto value = jsonValue(text, p);
  if (!value) return std::nullopt;
  // Unlike jsonValue, a pair also consumes the white space behind its value.
  pos = skipSpace(text, p);
  return JMember{std::move(key), std::move(*value)};
}

}  // namespace jsonrules

corvane::Result<Json> parseJson(std::string_view text) {
  std::size_t pos = corvane::unicode::skipSpace(text, 0);
  auto value = jsonrules::jsonValue(text, pos);
  // Text left over after a complete value, as in "1 2", is an error just like an unreadable value.
  if (!value || corvane::unicode::skipSpace(text, pos) != text.size()) return corvane::fail(std::string(kInvalidJson));
  return std::move(*value);
}

std::int64_t readIntDefault(std::int64_t fallback, const std::optional<std::string>& text) {
  if (!text) return fallback;
  // A missing text and one that is no integer both give the fallback, so callers cannot tell them
  // apart.
  return corvane::intlex::readInteger(*text, corvane::intlex::IntMode::LedgerInteger).value_or(fallback);
}

}  // namespace accelerator
