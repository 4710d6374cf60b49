#pragma once
// The rows of the frobbits router's word table (Frobbits.Routes) and of the agent dispatcher's
// own-word table (Frobbits.Agent). A row is plain constant data: the command word, the shape
// its arguments must have, the usage text returned for any other shape, and the binding that
// runs the word's service. The tables are constexpr arrays, so nothing is built at start-up.
//
// Each group of rows lives in its own file (router/<group>.cpp); binding a service that lands
// later is a change to one binding function there.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace frobbits::router {

using Args = std::vector<std::string>;

// What a row accepts. The arguments are the words after the command word.
enum class ShapeKind {
  Ignored,         // any number; the binding gets none
  Counts,          // one of the counts in `counts` (a bit per count); the binding gets all
  FixedAndText,    // at least n; the first n-1 as given, the n-th and later joined by blanks
  WholeList,       // any number; the binding gets all
  AtLeast,         // at least n; the binding gets the first n (later ones are ignored)
  AtLeastAll,      // at least n; the binding gets all (the option-and-rest shape with n = 1)
  AloneOnly,       // none; with any argument the word counts as unknown
  AloneOrRefused,  // none; with any argument the usage text
};

struct Shape {
  ShapeKind kind = ShapeKind::Ignored;
  std::uint32_t counts = 0;  // Counts: bit k set when k arguments are accepted
  int n = 0;                 // FixedAndText, AtLeast, AtLeastAll
};

constexpr Shape ignored() { return {ShapeKind::Ignored, 0, 0}; }
constexpr Shape exactly(int k) { return {ShapeKind::Counts, std::uint32_t{1} << k, 0}; }
constexpr Shape oneOf(int a, int b) { return {ShapeKind::Counts, (std::uint32_t{1} << a) | (std::uint32_t{1} << b), 0}; }
constexpr Shape oneOf(int a, int b, int c) {
  return {ShapeKind::Counts, (std::uint32_t{1} << a) | (std::uint32_t{1} << b) | (std::uint32_t{1} << c), 0};
}
constexpr Shape zeroOrOne() { return oneOf(0, 1); }
constexpr Shape fixedAndText(int k) { return {ShapeKind::FixedAndText, 0, k}; }
constexpr Shape wholeList() { return {ShapeKind::WholeList, 0, 0}; }
constexpr Shape atLeast(int k) { return {ShapeKind::AtLeast, 0, k}; }
constexpr Shape optionAndRest() { return {ShapeKind::AtLeastAll, 0, 1}; }
constexpr Shape aloneOnly() { return {ShapeKind::AloneOnly, 0, 0}; }
constexpr Shape aloneOrRefused() { return {ShapeKind::AloneOrRefused, 0, 0}; }

// Runs a row's service with the arguments its shape passes on; returns the whole answer.
using Binding = std::string (*)(const Args& args);
// A text appended to a row's usage text (a catalogue that lists the valid ids).
using UsageTail = std::string (*)();

struct Row {
  std::string_view word;
  Shape shape;
  std::string_view usage;  // empty when the row accepts every shape
  Binding run;
  UsageTail usageTail = nullptr;
};

// The outcome of fitting the arguments to a row's shape.
enum class Fit { Run, Usage, Unknown };

struct Fitted {
  Fit fit = Fit::Run;
  Args args;  // what the binding receives, when fit is Run
};

Fitted applyShape(const Shape& shape, const Args& rest);

// The row's usage text, with its tail when it has one.
std::string usageText(const Row& row);

// Answers one row: its usage text, the unknown-word answer (through `unknown`) or its binding's
// text.
std::string answer(const Row& row, const Args& rest, std::string (*unknown)(std::string_view word, const Args& rest));

// The answer of a service that is not part of this build: the command word with
// ": unavailable", then an "error: " line. It touches nothing.
std::string unavailable(std::string_view word);

// The attempt counts that rows read themselves: exactly one integer literal above 0.
std::optional<std::int64_t> readPositiveCount(std::string_view text);

// Looks a word up among tables, comparing exactly; nullptr when no row has it.
const Row* findRow(std::span<const std::span<const Row>> tables, std::string_view word);

// The router's rows, by group (one file each).
std::span<const Row> frameRows();
std::span<const Row> academyRows();
std::span<const Row> agentRows();
std::span<const Row> benchmarkRows();
std::span<const Row> compileRows();
std::span<const Row> economyRows();
std::span<const Row> jobRows();
std::span<const Row> workboardRows();
std::span<const Row> workflowRows();
std::span<const Row> scrapheapRows();
std::span<const Row> writebackRows();

// Every group of the router's table.
std::span<const std::span<const Row>> routerTables();

}  // namespace frobbits::router
