// The JSON reader: whatever reads writes back to a text that reads the same.
#include <cstdint>

#include "corvane/json/json.hpp"
#include "fuzz_check.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace corvane;
  const std::string_view text = fuzz::textOf(data, size);
  (void)json::holdsTrailingGarbage(text);
  // Each repeated-key rule gets its own pass, so a text refused under one is still tried under the
  // other.
  for (auto repeated : {json::RepeatedKeys::LastWins, json::RepeatedKeys::FirstWins}) {
    auto value = json::parse(text, repeated);
    if (!value) continue;
    const std::string written = json::dump(value.value());
    auto again = json::parse(written);
    fuzz::require(again.ok(), "written JSON reads");
    // Compares two written texts, not the input: the first write may change spacing, but the
    // second must match it byte for byte.
    fuzz::require(json::dump(again.value()) == written, "written JSON reads back the same");
    (void)json::dumpPretty(value.value());
  }
  return 0;
}
