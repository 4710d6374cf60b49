#include "mirelant/nim_boundary.hpp"

#include "nvidia/nim.hpp"
#include "nvidia/nim_cleanup.hpp"

namespace mirelant {

namespace {

// The check keeps markers of its own, formed the same way as the clean-up's, so that it
// tests the clean-up against the texts a model writes rather than against itself.
const std::string& thinkOpen() {
  static const std::string marker = std::string("<") + "think" + ">";
  return marker;
}

const std::string& thinkClose() {
  static const std::string marker = std::string("<") + "/" + "think" + ">";
  return marker;
}

struct Check {
  std::string key;
  std::string input;
  std::string expected;
};

std::vector<Check> checks() {
  return {
      {"empty-think-prefix=", thinkOpen() + thinkClose() + "avocado", "avocado"},
      {"closed-think-suffix=", thinkOpen() + "reasoning" + thinkClose() + "\nBRANCH 1: alpha", "BRANCH 1: alpha"},
      {"bare-think-close=", thinkClose(), ""},
      {"passthrough=", "JOB job-1: ok", "JOB job-1: ok"},
  };
}

}  // namespace

std::string cogNimBoundaryReport(const CleanUp& cleanUp) {
  std::string report = "cog-nim-boundary: ok\n";
  report += "max-tokens=" + std::to_string(nvidia::nim::defaultMaxTokens) + "\n";
  for (const auto& check : checks()) {
    const std::string actual = cleanUp(check.input);
    report += check.key;
    report += actual == check.expected ? "ok" : "fail:" + actual;
    report += '\n';
  }
  return report;
}

std::string cogNimBoundary() {
  // Constants and a pure clean-up: the same on every call.
  static const std::string report =
      cogNimBoundaryReport([](std::string_view answer) { return nvidia::nim::finalAnswer(answer); });
  return report;
}

std::vector<CommandRow> cogNimBoundaryRows() {
  return {
      {"cog-nim-boundary", noArgs, [](const Args&) { return cogNimBoundary(); }},
      {"cog-nim-boundary", someArgs, answer("cog-nim-boundary expects no arguments")},
  };
}

}  // namespace mirelant
