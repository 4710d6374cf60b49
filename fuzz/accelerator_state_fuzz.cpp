// The accelerator's state reader: every text it accepts prints, in the state file layout, to
// a text that reads back equal; a decoded state saves to bytes that decode to the same state.
#include <cstdint>

#include "accelerator/json_print.hpp"
#include "accelerator/json_read.hpp"
#include "accelerator/state_decode.hpp"
#include "accelerator/state_file.hpp"
#include "fuzz_check.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace corvane;
  const std::string_view text = fuzz::textOf(data, size);
  auto value = accelerator::parseJson(text);
  if (!value) {
    fuzz::require(value.error() == "invalid json", "a refused text gives exactly invalid json");
    return 0;
  }
  const std::string printed = accelerator::renderJson(*value);
  auto again = accelerator::parseJson(printed);
  fuzz::require(again.ok(), "a printed value reads");
  fuzz::require(*again == *value, "a printed value reads back equal");
  auto state = accelerator::parseStateText(text);
  if (state) {
    auto back = accelerator::parseStateText(accelerator::stateFileText(*state));
    fuzz::require(back.ok(), "a saved state reads");
    fuzz::require(*back == *state, "a saved state reads back equal");
  }
  return 0;
}
