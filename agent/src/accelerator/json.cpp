/*
 * Builds, compares, frees and prints immutable JSON trees whose nodes are held by shared pointers.
 * Copying a value therefore copies one pointer, and an edit such as patchJsonString builds a new
 * object and leaves other holders unaffected. Null has no node of its own, so node() lends out a
 * single static one. The destructor and move assignment both pass a solely owned tree to
 * releaseJsonTree, which empties it from a work list.
 */
#include "accelerator/json.hpp"

namespace accelerator {

namespace {
const JsonNode& nullNode() {
  static const JsonNode n{JNull{}};
  return n;
}
}  // namespace

Json::Json(JObject v) : node_(std::make_shared<const JsonNode>(std::move(v))) {}
Json::Json(JArray v) : node_(std::make_shared<const JsonNode>(std::move(v))) {}
Json::Json(JString v) : node_(std::make_shared<const JsonNode>(std::move(v))) {}
Json::Json(JNumber v) : node_(std::make_shared<const JsonNode>(v)) {}
Json::Json(JBool v) : node_(std::make_shared<const JsonNode>(v)) {}

const JsonNode& Json::node() const { return node_ ? *node_ : nullNode(); }

// Takes the children out of every node that this tree alone owns before the node goes, so
// no destructor runs more than one level deep.
void releaseJsonTree(std::shared_ptr<const JsonNode> root) {
  std::vector<std::shared_ptr<const JsonNode>> pending;
  pending.push_back(std::move(root));
  auto take = [&](Json& child) {
    // Moving the pointer out leaves the child empty, so its destructor finds nothing to do when
    // the parent goes. A child with another owner stays put and merely loses one reference.
    if (child.node_ && child.node_.use_count() == 1) pending.push_back(std::move(child.node_));
  };
  while (!pending.empty()) {
    std::shared_ptr<const JsonNode> node = std::move(pending.back());
    pending.pop_back();
    // A node that someone else still holds must not be emptied; dropping this pointer only lowers
    // its count.
    if (node.use_count() != 1) continue;
    // Sole owner: the node was made non-const by make_shared and nobody else can see it.
    auto& mutableNode = const_cast<JsonNode&>(*node);
    if (auto* o = std::get_if<JObject>(&mutableNode)) {
      for (auto& m : o->members) take(m.second);
    } else if (auto* a = std::get_if<JArray>(&mutableNode)) {
      for (auto& e : a->elements) take(e);
    }
  }
}

Json& Json::operator=(Json&& other) noexcept {
  if (this != &other) {
    std::shared_ptr<const JsonNode> old = std::move(node_);
    // The new value is in place and the source is left as null before the old tree is taken apart.
    node_ = std::move(other.node_);
    if (old && old.use_count() == 1) releaseJsonTree(std::move(old));
  }
  return *this;
}

Json::~Json() {
  // Only objects (0) and arrays (1) have children to unhook; for scalars and shared nodes, the
  // plain release of the pointer is enough.
  if (node_ && node_.use_count() == 1 && (node_->index() == 0 || node_->index() == 1)) {
    releaseJsonTree(std::move(node_));
  }
}

bool operator==(const Json& a, const Json& b) {
  std::vector<std::pair<const Json*, const Json*>> pending;
  pending.emplace_back(&a, &b);
  while (!pending.empty()) {
    auto [x, y] = pending.back();
    pending.pop_back();
    // Equal pointers settle the pair without a walk, so comparing a value with its own copy costs
    // one step.
    if (x->node_ == y->node_) continue;  // shared, or both null
    if (x->index() != y->index()) return false;
    const JsonNode& nx = x->node();
    const JsonNode& ny = y->node();
    switch (nx.index()) {
      case 0: {
        const auto& mx = std::get<JObject>(nx).members;
        const auto& my = std::get<JObject>(ny).members;
        if (mx.size() != my.size()) return false;
        // Pairs are pushed from last to first so that the first member is popped next. Keys are
        // compared position by position, so {"a":1,"b":2} and {"b":2,"a":1} differ.
        for (std::size_t i = mx.size(); i-- > 0;) {
          if (mx[i].first != my[i].first) return false;
          pending.emplace_back(&mx[i].second, &my[i].second);
        }
        break;
      }
      case 1: {
        const auto& ex = std::get<JArray>(nx).elements;
        const auto& ey = std::get<JArray>(ny).elements;
        if (ex.size() != ey.size()) return false;
        for (std::size_t i = ex.size(); i-- > 0;) pending.emplace_back(&ex[i], &ey[i]);
        break;
      }
      case 2:
        if (std::get<JString>(nx).text != std::get<JString>(ny).text) return false;
        break;
      case 3:
        if (std::get<JNumber>(nx).number != std::get<JNumber>(ny).number) return false;
        break;
      case 4:
        if (std::get<JBool>(nx).flag != std::get<JBool>(ny).flag) return false;
        break;
      default:
        break;
    }
  }
  return true;
}

void showsPrec(std::string& out, int prec, const Json& value) {
  std::visit([&](const auto& alt) { corvane::textform::showsPrec(out, prec, alt); }, value.node());
}

void appendTextForm(int prec, const Json& value, std::string& out) { showsPrec(out, prec, value); }

std::string textForm(const Json& value) { return corvane::textform::show(value); }

std::string textFormList(const std::vector<Json>& values) { return corvane::textform::show(values); }

corvane::Result<std::vector<JMember>> asObject(std::string_view label, const Json& value) {
  // The member list is copied, so the result outlives the value passed in, while the sub-values
  // stay shared.
  if (const auto* o = value.get<JObject>()) return o->members;
  return corvane::fail(std::string(label) + " is not an object");
}

Json patchJsonString(std::string_view key, std::string_view text, const Json& value) {
  const auto* o = value.get<JObject>();
  if (!o) return value;
  // The edit is made on a copy of the list. Patching "note" with "x" turns {"note":""} into
  // {"note":"x"}, and {} stays {}.
  std::vector<JMember> members = o->members;
  for (auto& m : members) {
    if (m.first == key) m.second = jstring(std::string(text));
  }
  return jobject(std::move(members));
}

std::string present(bool flag) { return flag ? "present" : "missing"; }

const Json* findMember(const std::vector<JMember>& members, std::string_view key) {
  for (const auto& m : members) {
    // The pointer leads into the caller's vector and is valid only while that vector lives and is
    // not changed.
    if (m.first == key) return &m.second;
  }
  return nullptr;
}

}  // namespace accelerator
