// The text-form reader over outside text: records, positional values, lists, pairs, choices and
// texts, at every precedence. Whatever reads must print back to a text that reads the same.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "corvane/core/textform.hpp"
#include "corvane/core/textread.hpp"
#include "fuzz_check.hpp"

namespace {

using namespace corvane::textform;

// Outer holds this type both in an optional and in a choice, so its positional form is also read
// nested inside other values.
struct Inner {
  std::int64_t n;
  std::string s;
  // The round trip compares whole values, so both structs need equality over all their fields.
  bool operator==(const Inner&) const = default;
};
CORVANE_POSITIONAL(Inner, n, s)

struct Outer {
  std::string name;
  std::vector<std::pair<std::string, std::int64_t>> scores;
  std::optional<Inner> inner;
  Either<Inner, Unit> choice;
  bool flag;
  bool operator==(const Outer&) const = default;
};
CORVANE_RECORD(Outer, name, scores, inner, choice, flag)

template <class T>
void readAndRoundTrip(std::string_view text) {
  // The precedence applies only to the first read: show and readWhole take none, so a value
  // accepted at 11 must also print and read back at the outer level.
  for (int prec : {0, 11}) {
    auto r = readsPrec<T>(prec, text);
    if (!r) continue;
    corvane::fuzz::require(r->count >= 1, "a reading counts at least once");
    const std::string shown = show(r->value);
    const auto again = readWhole<T>(shown);
    // has_value comes first because dereferencing an empty optional is undefined.
    corvane::fuzz::require(again.has_value() && *again == r->value, "a printed value reads back the same");
  }
}

}  // namespace

// The same bytes are tried as each type in turn; a refusal by one does not stop the next.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = corvane::fuzz::textOf(data, size);
  readAndRoundTrip<Outer>(text);
  readAndRoundTrip<std::vector<std::pair<std::string, std::int64_t>>>(text);
  readAndRoundTrip<std::pair<std::pair<std::int64_t, std::int64_t>, std::string>>(text);
  readAndRoundTrip<std::string>(text);
  readAndRoundTrip<Unit>(text);
  return 0;
}
