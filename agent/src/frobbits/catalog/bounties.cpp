// The coding bounties and the staged plan a bounty workflow follows.
#include "frobbits/catalog.hpp"

namespace frobbits {

// Built on the first call and shared from then on; callers get a reference that stays valid until
// the program exits. The ids must stay distinct, because the lookup below stops at its first
// match.
const std::vector<VadireBounty>& vadireBounties() {
  static const std::vector<VadireBounty> list = {
      {"bounty-yaml-parser-001", "write a simple YAML parser", 25, 120, 40,
       "Implement a small Haskell YAML parser module that handles mappings, sequences, and scalar strings for a "
       "restricted test subset. Stay within the mirelant turn budget and land compile-clean evidence.",
       "module compiles; roundtrip fixture parses and re-serializes deterministically",
       {"haskell", "implementation", "accelerate"}},
      {"bounty-toml-reader-001", "write a minimal TOML table reader", 20, 100, 30,
       "Implement a table-only TOML reader for key/value pairs and one nested table. Budget discipline is part of "
       "the score.",
       "fixture table reads correctly; no unbounded parsing loops", {"haskell", "implementation", "accelerate"}},
      {"bounty-json-lines-001", "write a JSON lines validator", 18, 90, 25,
       "Implement a JSON lines validator that reports the first invalid line number and reason.",
       "validator catches malformed line; valid fixture passes", {"haskell", "implementation", "accelerate"}},
  };
  return list;
}

// Hands back a copy, so a caller may change its bounty without touching the shared table. The
// whole id has to match: "bounty-yaml" finds nothing.
std::optional<VadireBounty> lookupVadireBounty(std::string_view bountyId) {
  for (const auto& bounty : vadireBounties())
    if (bounty.bountyId == bountyId) return bounty;
  return std::nullopt;
}

// The ids are spelled out again here, apart from the table. Renaming a bounty there without
// changing its test here still compiles, but the bounty then drops to the generic plan.
std::vector<std::string> bountyWorkflowSteps(const VadireBounty& bounty) {
  if (bounty.bountyId == "bounty-json-lines-001")
    return {"define line validator types and error report", "parse and validate each line independently",
            "report first failing line with reason", "add fixture pass/fail cases and compile evidence"};
  if (bounty.bountyId == "bounty-toml-reader-001")
    return {"define table schema and parse entry point", "parse top-level key/value pairs", "parse one nested table",
            "add fixture tests and compile evidence"};
  if (bounty.bountyId == "bounty-yaml-parser-001")
    return {"define YAML AST and public parse/emit API", "implement scalar parsing for plain and quoted strings",
            "implement sequence parsing", "implement mapping parsing",
            "add fixture roundtrip tests and report compile status"};
  // Reached after all three comparisons fail, so a new bounty works without a branch of its own.
  // "bounty-yaml-parser-001" never gets here: it fails two tests, matches the third and returns
  // five steps.
  return {"plan module layout and acceptance checks", "implement core parser or validator logic", "add fixture tests",
          "compile and report evidence"};
}

}  // namespace frobbits
