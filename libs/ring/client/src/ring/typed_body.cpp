/*
 * Runs reified terms against one fixed table whose rows hold a function key, its input and output
 * types and the function that realizes it. Validation and realization both start from lookupSpec,
 * and realizeReifiedTerm passes the payload on once the term has matched its row. The realizations
 * ignore the term: they decode the payload, compute, and render the text through the codec's
 * artifact result. The two reports run the same pieces on built-in payloads and keep their text in
 * function-local statics.
 */
#include "ring/typed_body.hpp"

#include <type_traits>

#include "corvane/foundation/datatype_codec.hpp"
#include "corvane/foundation/functions.hpp"
#include "corvane/foundation/reify.hpp"

namespace ring {

namespace codec = corvane::foundation::codec;
namespace graph = corvane::foundation::graph;
namespace functions = corvane::foundation::functions;
using corvane::fail;
using corvane::Result;

// knownReifiedFunctions is derived from these rows, so a new row is known there too. Its types
// must also be among knownReifiedTypes, or checkReified refuses every term that matches the row.
const std::vector<ReifiedSpec>& knownReifiedSpecs() {
  static const std::vector<ReifiedSpec> specs = {
      {{"ring-demo", 1}, {{"int", 1}, {"bool", 1}}, {"text", 1}, realizeRingDemo},
      {{"function-list-demo", 1}, {{"int", 1}}, {"bool", 1}, realizeFunctionListDemo},
      {{"function-graph-demo", 1}, {{"int", 1}}, {"text", 1}, realizeFunctionGraphDemo},
  };
  return specs;
}

const std::vector<Key>& knownReifiedFunctions() {
  static const std::vector<Key> keys = [] {
    std::vector<Key> out;
    for (const auto& spec : knownReifiedSpecs()) out.push_back(spec.specFunction);
    return out;
  }();
  return keys;
}

const std::vector<Key>& knownReifiedTypes() { return codec::knownCodecTypeKeys(); }

// Returns a copy of the row, so the result does not point into the table. Name and version must
// both match: ring-demo/2 finds nothing.
Result<ReifiedSpec> lookupSpec(const ReifiedTerm& term) {
  for (const auto& spec : knownReifiedSpecs())
    if (spec.specFunction == term.reifiedFunction) return spec;
  return fail("unknown reified function: " + renderKey(term.reifiedFunction));
}

Result<void> validateReifiedTerm(const ReifiedTerm& term) {
  const auto spec = lookupSpec(term);
  if (!spec) return fail(spec.error());
  // Compared as whole lists, so order and length count: bool/1, int/1 does not pass for ring-demo.
  if (auto r = expect("reified input types", spec->specInputTypes, term.reifiedInputTypes); !r) return r;
  // The one-element lists show in the message as brackets: expected [("text",1)], got
  // [("bool",1)].
  if (auto r = expect("reified output type", std::vector<Key>{spec->specOutputType}, std::vector<Key>{term.reifiedOutputType}); !r)
    return r;
  // The text is held against the bare name, since lookupSpec has already matched the version:
  // "ring-demo" passes, "ring-demo/1" does not.
  if (term.reifiedTerm != spec->specFunction.first)
    return fail("reified term does not name its governed function: " + term.reifiedTerm);
  return corvane::success();
}

Result<std::string> realizeReifiedTerm(const ReifiedTerm& term, std::string_view payload) {
  const auto spec = lookupSpec(term);
  if (!spec) return fail(spec.error());
  // A term that did not come through checkJob is still matched against its row before specRealize
  // runs.
  if (const auto valid = validateReifiedTerm(term); !valid) return fail(valid.error());
  return spec->specRealize(term, payload);
}

// --- ring-demo ---

std::string reifyRingDemo(std::int64_t n, bool b) {
  return corvane::foundation::reify::Function<"ring-demo">::function()(n)(b);
}

namespace {
// The outer alternative of the shaped pair, which its type decides.
template <class Shaped>
constexpr bool isNode(const Shaped&) {
  return corvane::foundation::datatype::isHFreePrimeNode<std::remove_cvref_t<Shaped>>;
}
}  // namespace

Result<std::string> realizeRingDemo(const ReifiedTerm&, std::string_view payload) {
  const auto decoded = codec::decodePairIntBool(payload);
  if (!decoded) return fail(decoded.error());
  const auto [n, b] = decoded.value();
  // isNode answers from the pair's static type, not from n and b, so this test comes out the same
  // for every payload.
  if (!isNode(codec::pairIntBool(n, b))) return fail("codec pair shape collapsed unexpectedly");
  return codec::renderArtifactResult(codec::artifactResult(reifyRingDemo(n, b)));
}

const std::string& datatypePayloadReport() {
  static const std::string report = [] {
    std::string pair;
    if (const auto decoded = codec::decodePairIntBool("7 True"); !decoded)
      pair = "fail: " + decoded.error();
    else
      pair = isNode(codec::pairIntBool(decoded->first, decoded->second)) ? "pair" : "pure";
    const std::string sum = codec::renderArtifactResult(codec::artifactResult("typed"));
    const std::string bad = codec::decodePairIntBool("seven True") ? "accepted" : "rejected";
    return "typed-datatype: ok\npair=" + pair + "\nsum=" + sum + "\nbad-payload=" + bad + "\n";
  }();
  return report;
}

// --- function-list-demo and function-graph-demo ---

namespace {
// The example chain wrapped and evaluated once.
const std::function<bool(mpz_class)>& evenPipeline() {
  // realizeFunctionListDemo and functionListJobReport share this one predicate, so the chain is
  // not evaluated again for each payload.
  static const std::function<bool(mpz_class)> pipeline = functions::eval(functions::Functions_(functions::egFunctions()));
  return pipeline;
}

std::string flag(bool b) { return b ? "True" : "False"; }
}  // namespace

Result<std::string> realizeFunctionListDemo(const ReifiedTerm&, std::string_view payload) {
  const auto n = codec::decodeIntPayload(payload);
  if (!n) return fail(n.error());
  const mpz_class unbounded(static_cast<signed long>(n.value()));
  return codec::renderArtifactResult(codec::artifactResult(flag(evenPipeline()(unbounded))));
}

Result<std::string> realizeGraphDemo(const graph::Graph& g, std::string_view payload) {
  const auto n = codec::decodeIntPayload(payload);
  if (!n) return fail(n.error());
  const auto value = graph::realizeGraph(g, graph::GraphInt{n.value()});
  if (!value) return fail(value.error());
  if (const auto* text = std::get_if<graph::GraphText>(&value.value()))
    return codec::renderArtifactResult(codec::artifactResult(text->value));
  return fail("graph result shape mismatch: " + corvane::textform::show(value.value()));
}

Result<std::string> realizeFunctionGraphDemo(const ReifiedTerm&, std::string_view payload) {
  return realizeGraphDemo(graph::closedGraphExample(), payload);
}

// The report passes this term to a realization that ignores it, so its fields do not change the
// output; they do agree with the function-graph-demo row and would pass validateReifiedTerm.
const ReifiedTerm& functionListReportTerm() {
  static const ReifiedTerm term{{"function-graph-demo", 1}, {{"int", 1}}, {"text", 1}, true, "function-graph-demo"};
  return term;
}

const std::string& functionListJobReport() {
  static const std::string report = [] {
    const std::string pipeline = flag(evenPipeline()(mpz_class(0)));
    // Called directly, without lookup or validation. A failure becomes an "error=" text inside the
    // graph line, so the report still comes out whole.
    const auto graphRun = realizeFunctionGraphDemo(functionListReportTerm(), "2");
    const std::string graphLine = graphRun ? graphRun.value() : "error=" + graphRun.error();
    return "typed-function-list: ok\npipeline=" + pipeline + "\ngraph=" + graphLine + "\n";
  }();
  return report;
}

}  // namespace ring
