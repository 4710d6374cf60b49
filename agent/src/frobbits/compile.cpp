/*
 * Sends the words after `compile` to the usage text, a workboard job or one closed loop run, and
 * answers with text each time. The manifest path and the typed path both end up with a
 * CompileTarget and meet in runDirectCompile, which runs the loop and renders its report. A
 * manifest that is unreadable or names no target is answered before any loop starts.
 */
#include "frobbits/compile.hpp"

#include "corvane/core/text.hpp"
#include "frobbits/compile_job.hpp"
#include "frobbits/router/services.hpp"
#include "frobbits/routes/jobs.hpp"

namespace frobbits {

namespace {

// The descriptions of the usage lines begin at the 46th character.
std::string usageLine(std::string_view form, std::string_view description) {
  // "  compile <operator>" has 20 characters and so gets 25 spaces. The test also guards the
  // unsigned subtraction, which would wrap for a form longer than 45.
  std::string line(form);
  if (line.size() < 45) line.append(45 - line.size(), ' ');
  return line + std::string(description) + "\n";
}

// Every line of the section ended by one line feed.
std::string sectionLines(std::string_view section) {
  std::string out;
  for (const auto line : corvane::lineFeedLines(section)) {
    out += line;
    out += '\n';
  }
  return out;
}

}  // namespace

std::string compileUsage() {
  const auto target = readCompileTarget();
  std::string text = "compile: primary Frobbit closed-loop route\n"
                     "flow: Veyrin vaziroz -> read-hs -> Pallex intelligence -> Veyrin land\n"
                     "usage:\n";
  text += usageLine("  compile <operator>", "manifest compile target");
  text += "  compile <operator> <veyrin.config> <repo> [positive-attempts]\n";
  text += usageLine("  compile job <job-id>", "workboard-assigned job");
  text += "standalone: frobbit --fix-compile-loop <veyrin.config> <repo> [attempts]\n\n";
  // A manifest error takes the place of the target section, so the usage lines are shown either
  // way.
  text += target ? sectionLines(renderCompileTarget(target.value()))
                 : "compile-target: error\n" + sectionLines(target.error());
  return text;
}

std::string compileFromManifest(const std::string& operatorName) {
  const auto target = readCompileTarget();
  if (!target) return "compile: manifest unavailable\nerror: " + target.error();
  // The result holds an optional: the first test caught a failed read, this one a readable
  // manifest without a target. Only after both may the target be dereferenced.
  if (!target.value())
    return "compile: compile target not configured\n"
           "hint: run frobbits environment-setup or set compile-veyrin-config and compile-repo in manifest.txt\n";
  return runDirectCompile(operatorName, *target.value());
}

CompileTarget explicitCompileTarget(const std::string& veyrinConfig, const std::string& repository,
                                    std::int64_t attempts) {
  // The values are positional and must follow the order of CompileTarget's fields.
  return CompileTarget{veyrinConfig, std::nullopt,           std::nullopt, repository,
                       attempts,     CompileMode::ClosedLoop, "diff-json", defaultImplementationRingDepth,
                       defaultImplementationIterationMax};
}

std::string compileExplicit(const std::string& operatorName, const std::string& veyrinConfig,
                            const std::string& repository, std::int64_t attempts) {
  return runDirectCompile(operatorName, explicitCompileTarget(veyrinConfig, repository, attempts));
}

std::string runDirectCompile(const std::string& operatorName, const CompileTarget& target) {
  return frobbit::renderReport(runClosedCompileLoop(operatorName, target));
}

std::string compileRoute(const std::vector<std::string>& words) {
  if (words.empty()) return compileUsage();
  // "job" is a keyword only when something follows it. Alone it falls through to the one-word case
  // and is taken as an operator name; words after the job id are ignored.
  if (words[0] == "job" && words.size() >= 2) return router::agentCompileRunFromManifest(words[1]);
  switch (words.size()) {
    case 1: return compileFromManifest(words[0]);
    // Without a typed count the loop is given 3 attempts.
    case 3: return compileExplicit(words[0], words[1], words[2], 3);
    case 4: {
      const auto attempts = routes::parsePositiveInt(words[3]);
      if (!attempts) return "compile expects a positive attempt count";
      return compileExplicit(words[0], words[1], words[2], *attempts);
    }
    // Two words, or more than four, fit no form and get the usage text.
    default: return compileUsage();
  }
}

}  // namespace frobbits
