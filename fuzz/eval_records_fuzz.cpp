// The evaluation records read back from the logs: operator assessment blocks.
#include <cstdint>

#include "frobbits/assessments/io.hpp"
#include "fuzz_check.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = corvane::fuzz::textOf(data, size);
  (void)frobbits::assessments::parseOperatorAssessments(text);
  (void)frobbits::assessments::readInt(text);
  return 0;
}
