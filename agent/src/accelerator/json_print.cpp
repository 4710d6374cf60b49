#include "accelerator/json_print.hpp"

#include <cstdint>
#include <vector>

#include "corvane/core/utf8.hpp"

namespace accelerator {

namespace {

void appendSpaces(std::string& out, std::int64_t count) {
  if (count > 0) out.append(static_cast<std::size_t>(count), ' ');
}

// Writes the text's characters with the five escapes. Bytes that are no UTF-8 (a value that
// did not come from the reader, such as a command-line word) are written as U+FFFD, the
// character the reader would make of them, so every printed string reads back as it was
// printed; a surrogate's three-byte form stays.
void appendString(std::string& out, std::string_view text) {
  out += '"';
  std::size_t run = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    const char* esc = nullptr;
    switch (c) {
      case '\\': esc = "\\\\"; break;
      case '"': esc = "\\\""; break;
      case '\t': esc = "\\t"; break;
      case '\n': esc = "\\n"; break;
      case '\r': esc = "\\r"; break;
      default: break;
    }
    if (esc) {
      out.append(text.substr(run, i - run));
      out += esc;
      run = ++i;
      continue;
    }
    if (c < 0x80) {
      ++i;
      continue;
    }
    std::size_t end = i;
    const char32_t cp = corvane::utf8::next(text, end, corvane::utf8::Surrogates::Keep);
    if (cp == corvane::utf8::kReplacement && !(end - i == 3 && text.substr(i, 3) == "\xEF\xBF\xBD")) {
      out.append(text.substr(run, i - run));
      corvane::utf8::append(out, cp);
      run = end;
    }
    i = end;
  }
  out.append(text.substr(run));
  out += '"';
}

// An open container being printed: which of its items comes next.
struct Frame {
  const JsonNode* node;
  std::size_t next;
  std::int64_t level;
};

}  // namespace

std::string spaces(std::int64_t count) { return count > 0 ? std::string(static_cast<std::size_t>(count), ' ') : ""; }

std::string renderString(std::string_view text) {
  std::string out;
  appendString(out, text);
  return out;
}

std::string renderJsonIndent(std::int64_t level, const Json& value) {
  std::string out;
  std::vector<Frame> open;
  // Writes a scalar or an empty container whole, or opens a container and leaves its items
  // to the loop below.
  auto start = [&](const Json& v, std::int64_t at) {
    const JsonNode& node = v.node();
    switch (node.index()) {
      case 0:
        if (std::get<JObject>(node).members.empty()) {
          out += "{\n\n";
          appendSpaces(out, at);
          out += '}';
        } else {
          out += "{\n";
          open.push_back({&node, 0, at});
        }
        break;
      case 1:
        if (std::get<JArray>(node).elements.empty()) {
          out += "[]";
        } else {
          out += "[\n";
          open.push_back({&node, 0, at});
        }
        break;
      case 2:
        appendString(out, std::get<JString>(node).text);
        break;
      case 3:
        out += std::to_string(std::get<JNumber>(node).number);
        break;
      case 4:
        out += std::get<JBool>(node).flag ? "true" : "false";
        break;
      default:
        out += "null";
        break;
    }
  };
  start(value, level);
  while (!open.empty()) {
    Frame& top = open.back();
    const bool isObject = top.node->index() == 0;
    const std::size_t size =
        isObject ? std::get<JObject>(*top.node).members.size() : std::get<JArray>(*top.node).elements.size();
    if (top.next == size) {
      out += '\n';
      appendSpaces(out, top.level);
      out += isObject ? '}' : ']';
      open.pop_back();
      continue;
    }
    const std::size_t i = top.next++;
    const std::int64_t inner = top.level > INT64_MAX - 2 ? top.level : top.level + 2;
    if (i > 0) out += ",\n";
    appendSpaces(out, inner);
    if (isObject) {
      const JMember& m = std::get<JObject>(*top.node).members[i];
      appendString(out, m.first);
      out += ": ";
      start(m.second, inner);  // may invalidate `top`
    } else {
      start(std::get<JArray>(*top.node).elements[i], inner);
    }
  }
  return out;
}

std::string renderJson(const Json& value) { return renderJsonIndent(0, value); }

}  // namespace accelerator
