// The proposal parsers of the landing modes: classification, the shielding and compiler-silencing
// checks, the fenced body and the fork patch.
#include <cstdint>

#include "frobbit/implementation_loop.hpp"
#include "frobbit/landing.hpp"
#include "fuzz_check.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace frobbit;
  const std::string_view text = corvane::fuzz::textOf(data, size);
  (void)parseLandingMode(text);
  (void)classifyProposal(text);
  (void)proposalContainsShielding(text);
  (void)proposalSilencesCompiler(text);
  (void)buildShowsDeferredErrors(text);
  (void)extractHsBody(text);
  (void)looksLikeFullHs(text);
  if (isForkPatch(text)) (void)normalizeForkPatch("fuzz-agent", text);
  return 0;
}
