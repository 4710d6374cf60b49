#pragma once
// The typed side of ring job bodies: the fixed table of the three governed functions a
// reified body may name, the validation of a term against it, and realization, which decodes
// a payload with the Foundation codec and runs one of three built-in demonstrations. Every
// failure is an error text, passed on unchanged; the constants are built once, on first use,
// from any thread.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "corvane/core/result.hpp"
#include "corvane/core/textform.hpp"
#include "corvane/foundation/graph.hpp"
#include "ring/job.hpp"

namespace ring {

// A realization: a term and a payload text to a result text or an error text.
using Realize = std::function<corvane::Result<std::string>(const ReifiedTerm& term, std::string_view payload)>;

// One governed function. No equality and no text form.
struct ReifiedSpec {
  Key specFunction;
  std::vector<Key> specInputTypes;
  Key specOutputType;
  Realize specRealize;
};

// ring-demo/1, function-list-demo/1, function-graph-demo/1, in this order.
const std::vector<ReifiedSpec>& knownReifiedSpecs();
// specFunction of each row, in table order.
const std::vector<Key>& knownReifiedFunctions();
// The codec's knownCodecTypeKeys itself: int/1, bool/1, text/1, pair/1, sum/1.
const std::vector<Key>& knownReifiedTypes();

// Success when the two are equal; otherwise "<label> mismatch: expected <expected>, got
// <actual>", each in its text form.
template <class T>
  requires std::equality_comparable<T> && requires(std::string& out, const T& v) { corvane::textform::showsPrec(out, 0, v); }
corvane::Result<void> expect(std::string_view label, const T& expected, const T& actual) {
  if (expected == actual) return corvane::success();
  return corvane::fail(std::string(label) + " mismatch: expected " + corvane::textform::show(expected) + ", got " +
                       corvane::textform::show(actual));
}

// The row of the term's function, or "unknown reified function: " and its key.
corvane::Result<ReifiedSpec> lookupSpec(const ReifiedTerm& term);
// Lookup, input types, output type, then the term text against the function's name; the first
// failure is the result. The closed flag is not read.
corvane::Result<void> validateReifiedTerm(const ReifiedTerm& term);
// Lookup, validation, then the row's realization on the payload, its result unchanged.
corvane::Result<std::string> realizeReifiedTerm(const ReifiedTerm& term, std::string_view payload);

// --- ring-demo ---

// n in decimal, ":", True or False, through the function of the name "ring-demo".
std::string reifyRingDemo(std::int64_t n, bool b);
// The payload as an integer and a boolean, shaped as a datatype pair, given to reifyRingDemo
// and passed through an artifact result. The term is not used.
corvane::Result<std::string> realizeRingDemo(const ReifiedTerm& term, std::string_view payload);
// "typed-datatype: ok", "pair=", "sum=", "bad-payload=" over built-in payloads.
const std::string& datatypePayloadReport();

// --- function-list-demo and function-graph-demo ---

// Whether the payload's integer is even, through the example chain: "True" or "False".
corvane::Result<std::string> realizeFunctionListDemo(const ReifiedTerm& term, std::string_view payload);
// The payload's integer through the built-in closed graph: "False" for even, "True" for odd.
corvane::Result<std::string> realizeFunctionGraphDemo(const ReifiedTerm& term, std::string_view payload);
// The graph demonstration over any graph: its GraphText result's text; another value gives
// "graph result shape mismatch: " and its text form; a graph failure passes through.
corvane::Result<std::string> realizeGraphDemo(const corvane::foundation::graph::Graph& graph, std::string_view payload);
// The term of the function-graph-demo row that the report realizes.
const ReifiedTerm& functionListReportTerm();
// "typed-function-list: ok", "pipeline=" on 0, "graph=" on the payload 2.
const std::string& functionListJobReport();

}  // namespace ring
