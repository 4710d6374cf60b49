// The route-entry reader: a program's route self-description as other tools print it.
#include <cstdint>
#include <vector>

#include "corvane/core/route_records.hpp"
#include "corvane/core/textread.hpp"
#include "fuzz_check.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace corvane;
  const std::string_view text = fuzz::textOf(data, size);
  // Compares two optionals: routes holds a value here, so a failed second read gives nullopt,
  // compares unequal and stops the run. The variable does not hide the namespace of the same name
  // before "::".
  if (auto routes = textform::readWhole<std::vector<routes::VerifiedRoute>>(text))
    fuzz::require(textform::readWhole<std::vector<routes::VerifiedRoute>>(textform::show(*routes)) == routes,
                  "printed routes read back the same");
  // Opt-outs are only read, with no round trip.
  if (auto optouts = textform::readList<routes::RouteOptout>(text)) (void)optouts;
  (void)textform::readWhole<routes::VerifiedRoute>(text);
  return 0;
}
