// mirelant's decoding of a chat-completion answer body.
#include <cstdint>

#include "corvane/json/json.hpp"
#include "fuzz_check.hpp"
#include "nvidia/nim.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = corvane::fuzz::textOf(data, size);
  auto answer = corvane::json::parse(text);
  // Text that is not JSON ends the run here, because answer.value() below needs a parsed value;
  // the decoders' results are dropped, so no output is checked.
  if (!answer) return 0;
  (void)nvidia::nim::parseJSON(answer.value());
  (void)nvidia::nim::parseMessageContent(answer.value());
  (void)nvidia::nim::showLazy(text);
  return 0;
}
