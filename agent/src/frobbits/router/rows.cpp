/*
 * Turns a command word and its arguments into the text of an answer. findRow searches the tables
 * gathered by routerTables; answer then fits the remaining words to the row's shape through
 * applyShape and runs the handler, returns the usage text or defers to the unknown callback.
 * Handlers receive the list applyShape lets through, not the raw words, which is why they can
 * index it without tests.
 */
#include "frobbits/router/rows.hpp"

#include <array>

#include "frobbits/routes/jobs.hpp"

namespace frobbits::router {

Fitted applyShape(const Shape& shape, const Args& rest) {
  const std::size_t k = rest.size();
  const auto n = static_cast<std::size_t>(shape.n);
  switch (shape.kind) {
    case ShapeKind::Ignored:
      return {Fit::Run, {}};
    case ShapeKind::Counts:
      // Bit k of the mask means that k arguments are accepted: 0b10010 admits one or four. The k <
      // 32 test comes first because shifting a 32-bit value by its full width or more is
      // undefined.
      if (k < 32 && (shape.counts >> k & 1u)) return {Fit::Run, rest};
      return {Fit::Usage, {}};
    case ShapeKind::FixedAndText: {
      // Zero is refused because back() below needs an element to append to.
      if (k < n || n == 0) return {Fit::Usage, {}};
      Args passed(rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(n));
      // Later words join the last one with one blank each; an empty word still adds its blank.
      for (std::size_t i = n; i < k; ++i) (passed.back() += ' ') += rest[i];
      return {Fit::Run, std::move(passed)};
    }
    case ShapeKind::WholeList:
      return {Fit::Run, rest};
    case ShapeKind::AtLeast:
      if (k < n) return {Fit::Usage, {}};
      // Words beyond the first n are dropped here, whereas AtLeastAll keeps them.
      return {Fit::Run, Args(rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(n))};
    case ShapeKind::AtLeastAll:
      if (k < n) return {Fit::Usage, {}};
      return {Fit::Run, rest};
    case ShapeKind::AloneOnly:
      return {k == 0 ? Fit::Run : Fit::Unknown, {}};
    case ShapeKind::AloneOrRefused:
      return {k == 0 ? Fit::Run : Fit::Usage, {}};
  }
  return {Fit::Usage, {}};
}

std::string usageText(const Row& row) {
  std::string text(row.usage);
  if (row.usageTail) text += row.usageTail();
  return text;
}

std::string answer(const Row& row, const Args& rest, std::string (*unknown)(std::string_view word, const Args& rest)) {
  Fitted fitted = applyShape(row.shape, rest);
  switch (fitted.fit) {
    case Fit::Run:
      return row.run(fitted.args);
    case Fit::Usage:
      return usageText(row);
    case Fit::Unknown:
      // The callback gets the original words, since fitted.args is empty in this case.
      return unknown(row.word, rest);
  }
  return usageText(row);
}

std::optional<std::int64_t> readPositiveCount(std::string_view text) { return routes::parsePositiveInt(text); }

std::string unavailable(std::string_view word) {
  std::string text(word);
  text += ": unavailable\nerror: not available in this build";
  return text;
}

// The first match wins, in table order; an unknown word gives nullptr, which callers must test
// for.
const Row* findRow(std::span<const std::span<const Row>> tables, std::string_view word) {
  for (const auto& table : tables)
    for (const auto& row : table)
      if (row.word == word) return &row;
  return nullptr;
}

std::span<const std::span<const Row>> routerTables() {
  // Function-local and built from constant spans: nothing here runs before it is asked for.
  static const std::array<std::span<const Row>, 11> tables = {
      frameRows(),    academyRows(), agentRows(),    benchmarkRows(), compileRows(),  economyRows(),
      jobRows(),      workboardRows(), workflowRows(), scrapheapRows(), writebackRows(),
  };
  return tables;
}

}  // namespace frobbits::router
