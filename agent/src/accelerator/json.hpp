#pragma once
// The accelerator's own JSON value. Objects keep their members in order and may hold a key
// more than once; numbers are signed 64-bit integers only; equality is sensitive to order.
// Values never change once built, so sub-values are shared between copies.
//
// A state file may be damaged or hostile and nest arbitrarily deep, so equality and
// destruction walk the tree with an explicit stack instead of recursing once per level.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "corvane/core/result.hpp"
#include "corvane/core/textform.hpp"

namespace accelerator {

class Json;
using JMember = std::pair<std::string, Json>;

struct JObject {
  std::vector<JMember> members;
};
struct JArray {
  std::vector<Json> elements;
};
struct JString {
  std::string text;  // UTF-8; may hold U+0000
};
struct JNumber {
  std::int64_t number = 0;
};
struct JBool {
  bool flag = false;
};
struct JNull {};

using JsonNode = std::variant<JObject, JArray, JString, JNumber, JBool, JNull>;

class Json {
 public:
  Json() = default;  // JNull
  Json(JObject v);
  Json(JArray v);
  Json(JString v);
  Json(JNumber v);
  Json(JBool v);
  Json(JNull) {}
  Json(const Json&) = default;
  Json(Json&&) noexcept = default;
  Json& operator=(const Json&) = default;
  Json& operator=(Json&& other) noexcept;
  ~Json();

  // The alternative held, in declaration order: 0 object, 1 array, 2 string, 3 number,
  // 4 bool, 5 null.
  std::size_t index() const { return node_ ? node_->index() : 5; }
  const JsonNode& node() const;
  template <class T>
  const T* get() const {
    return node_ ? std::get_if<T>(node_.get()) : nullptr;
  }
  bool isNull() const { return index() == 5; }

  friend bool operator==(const Json& a, const Json& b);
  friend bool operator!=(const Json& a, const Json& b) { return !(a == b); }

 private:
  friend void releaseJsonTree(std::shared_ptr<const JsonNode> root);
  std::shared_ptr<const JsonNode> node_;  // empty for JNull
};

// Shorthands for building values.
inline Json jobject(std::vector<JMember> members) { return Json(JObject{std::move(members)}); }
inline Json jarray(std::vector<Json> elements) { return Json(JArray{std::move(elements)}); }
inline Json jstring(std::string text) { return Json(JString{std::move(text)}); }
inline Json jnumber(std::int64_t n) { return Json(JNumber{n}); }
inline Json jbool(bool b) { return Json(JBool{b}); }
inline Json jnull() { return Json(); }

// Text form in constructor notation ("JObject [(\"a\",JNumber (-1))]"), through the engine.
CORVANE_POSITIONAL(JObject, members)
CORVANE_POSITIONAL(JArray, elements)
CORVANE_POSITIONAL(JString, text)
CORVANE_POSITIONAL(JNumber, number)
CORVANE_POSITIONAL(JBool, flag)
CORVANE_POSITIONAL(JNull)
void showsPrec(std::string& out, int prec, const Json& value);

void appendTextForm(int prec, const Json& value, std::string& out);
std::string textForm(const Json& value);
std::string textFormList(const std::vector<Json>& values);

// The members of an object, or "<label> is not an object".
corvane::Result<std::vector<JMember>> asObject(std::string_view label, const Json& value);
// Every member with the key gets the string value; no member is added; a non-object stays.
Json patchJsonString(std::string_view key, std::string_view text, const Json& value);
// "present" or "missing".
std::string present(bool flag);

// The first member with the key, or nullptr.
const Json* findMember(const std::vector<JMember>& members, std::string_view key);

}  // namespace accelerator
