/*
 * Turns JSON text into values and back, with one nesting limit for both ways of reading. A text
 * first passes a byte scan for depth; then nlohmann's parser builds the value, or its event reader
 * feeds a builder that keeps the first member of each key. The test for trailing garbage reads
 * events without that scan, as it builds no value. Writing is one recursive walk that appends to a
 * caller's string and hands strings, integers and reals to their own writers.
 */
#include "corvane/json/json.hpp"

#include <optional>
#include <vector>
#include <string>

#include <charconv>
#include <cmath>

#include "corvane/core/decimal.hpp"
#include "corvane/core/utf8.hpp"

namespace corvane::json {

namespace {

// The offset where the nesting of arrays and objects first passes kMaxDepth, if it does.
std::optional<std::size_t> tooDeep(std::string_view text) {
  // Counts brackets without checking that they match or that the text is JSON; that is left to the
  // reader. Brackets inside strings do not count, so "[[[[" in quotes has depth 0.
  std::size_t depth = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      // Skips the byte after a backslash, so an escaped quote does not end the string.
      if (c == '\\') ++i;
      else if (c == '"') inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      // The offset counts from zero: with 513 opening brackets the last one, at offset 512, is
      // returned, and parse reports it as byte 513.
      if (++depth > kMaxDepth) return i;
    } else if ((c == ']' || c == '}') && depth > 0) {
      // The condition above keeps a stray closing bracket from wrapping the unsigned depth below
      // zero.
      --depth;
    }
  }
  return std::nullopt;
}

}  // namespace

// Builds the value from the reader's events, keeping the first member of each key: a repeated
// key's value is still read whole (it must be valid JSON) but is not stored.
class FirstKeyBuilder : public Value::json_sax_t {
 public:
  // Set when the outermost value is complete; meaningful only after sax_parse has returned true.
  Value result;
  std::string error;

  bool null() override { return put(Value(nullptr)); }
  bool boolean(bool b) override { return put(Value(b)); }
  bool number_integer(number_integer_t v) override { return put(Value(v)); }
  bool number_unsigned(number_unsigned_t v) override { return put(Value(v)); }
  bool number_float(number_float_t v, const string_t&) override { return put(Value(v)); }
  bool string(string_t& s) override { return put(Value(std::move(s))); }
  bool binary(binary_t& b) override { return put(Value::binary(std::move(b))); }
  bool start_object(std::size_t) override { return open(Value::object()); }
  bool key(string_t& k) override {
    // The key waits in its object's own entry until put takes the value, so the keys of a nested
    // object cannot overwrite it.
    open_.back().key = std::move(k);
    return true;
  }
  bool end_object() override { return close(); }
  bool start_array(std::size_t) override { return open(Value::array()); }
  bool end_array() override { return close(); }
  // The one event that returns false, so whenever sax_parse fails the message is already in error.
  bool parse_error(std::size_t, const std::string&, const nlohmann::json::exception& e) override {
    error = e.what();
    return false;
  }

 private:
  struct Open {
    Value value;
    std::string key;  // the key of the member being read, in an object
  };
  // The containers begun but not yet ended, innermost last. Each is held by value and moved into
  // its parent when it closes.
  std::vector<Open> open_;

  bool open(Value container) {
    open_.push_back(Open{std::move(container), {}});
    return true;
  }
  bool close() {
    // The finished container leaves the stack before put runs, because put takes the last entry as
    // the parent.
    Open done = std::move(open_.back());
    open_.pop_back();
    if (open_.empty()) {
      result = std::move(done.value);
      return true;
    }
    return put(std::move(done.value));
  }
  bool put(Value v) {
    if (open_.empty()) {
      result = std::move(v);
      return true;
    }
    Value& parent = open_.back().value;
    // Works for scalars and closed containers alike. In {"k":{"a":1,"a":2},"k":3} the 1 is stored
    // and the 2 dropped; closing the inner object stores {"a":1} under k, and the 3 is then
    // dropped.
    if (parent.is_array()) parent.push_back(std::move(v));
    else if (!parent.contains(open_.back().key)) parent.emplace(open_.back().key, std::move(v));
    return true;
  }
};

Result<Value> parse(std::string_view text, RepeatedKeys repeated) {
  // Runs before the mode is looked at, so both modes refuse the same depth and no value read here
  // nests deeper than write is meant to recurse.
  if (const auto at = tooDeep(text))
    return fail("invalid JSON: nesting deeper than " + std::to_string(kMaxDepth) + " levels at byte " +
                std::to_string(*at + 1));
  if (repeated == RepeatedKeys::FirstWins) {
    FirstKeyBuilder builder;
    if (!Value::sax_parse(text.begin(), text.end(), &builder)) return fail("invalid JSON: " + builder.error);
    return std::move(builder.result);
  }
  // This reader throws on bad text, unlike the event reader above; the exception becomes a failure
  // with the same prefix.
  try {
    return Value::parse(text.begin(), text.end());
  } catch (const nlohmann::json::exception& e) {
    return fail(std::string("invalid JSON: ") + e.what());
  }
}

namespace {

// Takes every event and builds nothing: the reading only tells whether one whole value stands
// at the front of a text, so a large or deeply nested body costs no memory to look at.
struct FrontValueReader : Value::json_sax_t {
  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  bool start_object(std::size_t) override { return true; }
  bool key(string_t&) override { return true; }
  bool end_object() override { return true; }
  bool start_array(std::size_t) override { return true; }
  bool end_array() override { return true; }
  bool parse_error(std::size_t, const std::string&, const nlohmann::json::exception&) override { return false; }
};

}  // namespace

bool holdsTrailingGarbage(std::string_view text) {
  // A text that is valid as a whole has nothing left over. With that ruled out, a value found at
  // the front must have something else behind it: "{} x" fails here but reads as {} below, while
  // "{" fails both times.
  if (Value::accept(text.begin(), text.end())) return false;
  // Read without the end-of-input check: it stops after the first value, leaving the rest.
  FrontValueReader reader;
  return Value::sax_parse(text.begin(), text.end(), &reader, nlohmann::json::input_format_t::json, false);
}

void writeString(std::string& out, std::string_view text) {
  static constexpr char hex[] = "0123456789abcdef";
  // Invalid UTF-8 is replaced (U+FFFD), never passed on or thrown on.
  const std::string valid = utf8::isValid(text) ? std::string() : utf8::sanitize(text);
  // An empty copy means that the text was valid, and then the caller's bytes are read in place.
  // Otherwise the view points into the repaired copy, which has to live until the loop ends.
  const std::string_view s = valid.empty() ? text : std::string_view(valid);
  out += '"';
  for (const char ch : s) {
    // Where char is signed, bytes from 0x80 up would be negative and would pass the test for codes
    // below 0x20.
    const auto b = static_cast<unsigned char>(ch);
    switch (b) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (b < 0x20) {
          out += "\\u00";
          out += hex[b >> 4];
          out += hex[b & 0xF];
        } else {
          out += ch;
        }
    }
  }
  out += '"';
}

void writeInteger(std::string& out, std::int64_t value) {
  // The longest value, -9223372036854775808, takes 20 characters, so the conversion cannot run out
  // of room and its error code is ignored.
  char buf[24];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  (void)ec;
  out.append(buf, end);
}

void writeReal(std::string& out, double value) {
  if (!std::isfinite(value)) {
    out += "null";
    return;
  }
  // Negative zero compares equal too, so it loses its sign here.
  if (value == 0.0) {
    out += '0';
    return;
  }
  if (value < 0) out += '-';
  // value = c x 10^k with c the digits d1..dn and k = e - n.
  const auto [digits, e] = decimal::shortest(std::fabs(value));
  const int n = static_cast<int>(digits.size());
  // Put another way, value is 0.d1..dn x 10^e, so a positive e counts the digits before the point:
  // 1234567.5 has the digits 12345675 with n = 8, e = 7 and k = -1.
  const int k = e - n;
  // Tested first, so an integral value never gets an exponent: 1e20 is the digit 1 with k = 20 and
  // is written with twenty zeros.
  if (k >= 0) {
    out += digits;
    out.append(static_cast<std::size_t>(k), '0');
  } else if (e >= 0 && e <= 7) {
    if (e == 0) {
      out += "0.";
      out += digits;
    } else {
      // Here k is negative, so e is less than n and at least one digit is left to follow the
      // point.
      out.append(digits, 0, static_cast<std::size_t>(e));
      out += '.';
      out.append(digits, static_cast<std::size_t>(e));
    }
  } else {
    out += digits[0];
    out += '.';
    // A lone digit gets a zero after the point: 0.05 has the digit 5 and e = -1, which gives
    // 5.0e-2.
    out += n > 1 ? digits.substr(1) : "0";
    out += 'e';
    out += std::to_string(e - 1);
  }
}

// Recurses once per nesting level. Only parse enforces kMaxDepth, so code that builds a Value by
// hand has to keep it shallow itself.
void write(std::string& out, const Value& value) {
  switch (value.type()) {
    case Value::value_t::object: {
      // nlohmann's object keeps its members in the byte order of their keys.
      out += '{';
      bool first = true;
      for (auto it = value.begin(); it != value.end(); ++it) {
        if (!first) out += ',';
        first = false;
        writeString(out, it.key());
        out += ':';
        write(out, it.value());
      }
      out += '}';
      break;
    }
    case Value::value_t::array: {
      out += '[';
      bool first = true;
      for (const auto& element : value) {
        if (!first) out += ',';
        first = false;
        write(out, element);
      }
      out += ']';
      break;
    }
    case Value::value_t::string:
      writeString(out, value.get_ref<const std::string&>());
      break;
    case Value::value_t::boolean:
      out += value.get<bool>() ? "true" : "false";
      break;
    case Value::value_t::number_integer:
      writeInteger(out, value.get<std::int64_t>());
      break;
    // nlohmann reads non-negative integers as unsigned, up to 2^64 - 1, which is more than
    // writeInteger's signed parameter can hold.
    case Value::value_t::number_unsigned:
      out += std::to_string(value.get<std::uint64_t>());
      break;
    case Value::value_t::number_float:
      writeReal(out, value.get<double>());
      break;
    // Takes null itself, and also binary and discarded values, which have no JSON form.
    default:
      out += "null";
  }
}

std::string dump(const Value& value) {
  std::string out;
  write(out, value);
  return out;
}

std::string dumpPretty(const Value& value, int indent) {
  // The replace handler turns invalid UTF-8 into U+FFFD, where nlohmann's default would throw; the
  // false leaves non-ASCII characters unescaped.
  return value.dump(indent, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace corvane::json
