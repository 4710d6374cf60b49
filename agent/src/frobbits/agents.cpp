/*
 * Answers the roster commands that enrol an agent, replace its traits, list the profiles or delete
 * one. The routes that take words check them and return usage text on bad input, then call the
 * function that makes the change. That function makes sure the profile path is available, edits
 * the list inside a callback given to changeOperatorProfiles, and turns the outcome into text.
 * Variables captured by the callback carry what it found back to the answer. Enrolling and
 * deleting also run a lane operation after the profile change has returned.
 */
#include "frobbits/agents.hpp"

#include <algorithm>

#include "corvane/core/intlex.hpp"
#include "corvane/core/utf8.hpp"
#include "frobbits/agents/lanes.hpp"
#include "frobbits/catalog/render.hpp"
#include "frobbits/text.hpp"
#include "frobbits/workboard/policy.hpp"
#include "frobbits/workboard/profiles2.hpp"

namespace frobbits::agents {

// The first test turns away the empty name, a leading hyphen and names such as ".." before
// anything is decoded. The loop then goes by code points, not bytes, so "ström_2.a" passes while
// "a b" and "a/b" fail.
bool validName(std::string_view name) {
  if (name.empty() || name.front() == '-' || name.find_first_not_of('.') == std::string_view::npos) return false;
  for (std::size_t pos = 0; pos < name.size();) {
    // This call moves pos past the code point it reads and is the loop's only advance.
    const char32_t cp = corvane::utf8::next(name, pos);
    if (!corvane::unicode::isAlphaNum(cp) && cp != U'-' && cp != U'_' && cp != U'.') return false;
  }
  return true;
}

std::vector<std::string> splitComma(std::string_view text) { return workboard::parseListField(text); }

// "12" gives 12, while "-1" parses but is refused and "abc" does not parse; both of these give
// nothing.
std::optional<std::int64_t> readNonnegative(std::string_view text) {
  const auto value = corvane::intlex::readInteger(text, corvane::intlex::IntMode::Exact);
  if (value && *value >= 0) return value;
  return std::nullopt;
}

namespace {

// The store's reader takes a line that begins so for a header: such an agent would vanish.
bool readsAsHeader(std::string_view name) { return name.starts_with("agent-name") || name.starts_with("operator-name"); }

// Only enrolment applies the header test. Deletion checks validName alone, so "agent-name2" is
// refused here but accepted by agent-delete.
bool enrollable(std::string_view name) { return validName(name) && !readsAsHeader(name); }

std::string unavailable(std::string_view word, const std::string& detail) {
  return std::string(word) + ": unavailable\nerror: " + detail;
}

}  // namespace

const std::string enrolUsage =
    "agent-enrol <name>\n"
    "agent-enrol <name> <wallet> <skills-csv> <tools-csv> <context>\n"
    "Creates the operator profile and ensures brannock lane quessel-agents/sbx/core/<name>.\n"
    "agent-delete <name>  (alias agent-destroy) removes profile + lane.\n";

const std::string agentTraitsUsage = "agent-traits-set expects <name> <skills-csv> <tools-csv> <context>";

std::string agentEnrolRoute(const std::vector<std::string>& words) {
  if (words.size() == 1) {
    if (!enrollable(words[0])) return enrolUsage;
    // The one-word form fills in the rest: an empty wallet, one skill, one tool and a fixed
    // context.
    return enrol(words[0], 0, {"haskell"}, {"frobbit"}, "enrolled agent");
  }
  // The long form takes exactly five elements, so a context of several words must already be a
  // single element of the vector.
  if (words.size() != 5 || !enrollable(words[0])) return enrolUsage;
  const auto wallet = readNonnegative(words[1]);
  const std::string context = trimBlock(words[4]);
  // A wallet that does not parse and a context that is blank once trimmed both stop here, before
  // anything is stored. Skills and tools may be empty: "," gives an empty list.
  if (!wallet || context.empty()) return enrolUsage;
  return enrol(words[0], *wallet, splitComma(words[2]), splitComma(words[3]), context);
}

// Enrolling a name twice leaves the stored profile alone, with its rank, wallet and counters, but
// still runs the lane step. Repeating the command is therefore a way to ensure the lane of an
// existing agent.
std::string enrol(const std::string& name, std::int64_t wallet, const std::vector<std::string>& skills,
                  const std::vector<std::string>& tools, const std::string& context) {
  if (auto path = workboard::operatorProfilesPath(); !path) return unavailable("agent-enrol", path.error());
  bool exists = false;
  auto changed = workboard::changeOperatorProfiles([&](std::vector<FrobbitOperator>& profiles) -> corvane::Result<bool> {
    for (const auto& p : profiles)
      if (p.operatorName == name) exists = true;
    if (exists) return false;
    profiles.push_back(FrobbitOperator{name, Rank::PreFrobbit, wallet, skills, tools, 0, 0, 0, context});
    return true;
  });
  if (!changed) return "agent-enrol: failed\nerror: " + changed.error();
  // Reached only when the profile change did not fail, so a failed change starts no lane
  // operation. A lane failure does not alter the verdict: its text simply stands below the "ok" or
  // "already exists" line.
  const std::string lane = ensureAgentBrannockLane(name);
  if (exists) return "agent-enrol: agent already exists: " + name + "\n" + lane + "\n";
  return "agent-enrol: ok\nagent: " + name + "\nstatus: pre-frobbit\n" + lane + "\nnext: corvane-agent academy-exam " +
         name + " frobbit-foundation\n";
}

std::string agentTraitsSetRoute(const std::vector<std::string>& words) {
  if (words.size() != 4) return agentTraitsUsage;
  const std::string context = trimBlock(words[3]);
  if (context.empty()) return agentTraitsUsage;
  // The name is not validated, since an unknown one just matches no profile and is reported as not
  // found.
  return updateAgentTraits(words[0], splitComma(words[1]), splitComma(words[2]), context);
}

std::string updateAgentTraits(const std::string& name, const std::vector<std::string>& skills,
                              const std::vector<std::string>& tools, const std::string& context) {
  if (auto path = workboard::operatorProfilesPath(); !path) return unavailable("agent-traits-set", path.error());
  std::optional<FrobbitOperator> updated;
  auto changed = workboard::changeOperatorProfiles([&](std::vector<FrobbitOperator>& profiles) -> corvane::Result<bool> {
    for (auto& p : profiles) {
      if (p.operatorName != name) continue;
      p.operatorSkills = skills;
      p.operatorTools = tools;
      p.operatorContext = context;
      // Every match is changed, but only the first is copied out, for the policy hash. The
      // optional doubles as the found flag: still empty after the loop means that no profile had
      // the name.
      if (!updated) updated = p;
    }
    return updated.has_value();
  });
  if (!changed) return "agent-traits-set: failed\nerror: " + changed.error();
  if (!updated) return "agent-traits-set: agent not found: " + name;
  return "agent-traits-set: ok\nagent: " + name + "\npolicy-hash: " + workboard::agentPolicyHash(*updated) + "\n";
}

// Path and profiles are both fetched before either is checked, and an error in the path is
// reported first.
std::string agentsRoute() {
  const auto path = workboard::operatorProfilesPath();
  const auto profiles = workboard::agentsIO();
  if (!path) return unavailable("agents", path.error());
  if (!profiles) return unavailable("agents", profiles.error());
  std::string text = "agents:\n  source: " + path.value() + "\n  count: " + std::to_string(profiles->size()) + "\n";
  for (const auto& p : profiles.value()) text += catalog::renderOperator(p) + "\n";
  return text;
}

const std::string agentDeleteUsage =
    "agent-delete <name>\n"
    "Removes enrolled profile (if any) and deletes brannock lane quessel-agents/sbx/core/<name>.\n"
    "Catalog seed agents are code-defined; rename seeds separately if a name must leave the roster.\n";

std::string deleteAgent(const std::string& name) {
  if (auto path = workboard::operatorProfilesPath(); !path) return unavailable("agent-delete", path.error());
  bool removed = false;
  auto changed = workboard::changeOperatorProfiles([&](std::vector<FrobbitOperator>& profiles) -> corvane::Result<bool> {
    // erase_if drops every profile of that name and returns how many went, so duplicates are
    // removed together.
    removed = std::erase_if(profiles, [&](const FrobbitOperator& p) { return p.operatorName == name; }) > 0;
    return removed;
  });
  // The lane goes whether or not a profile did, and after the roster's lock is released.
  const std::string lane = deleteAgentBrannockLane(name);
  // The lane text is added even to a failed profile change, because the lane operation has already
  // run by then.
  if (!changed) return "agent-delete: profile failed\nerror: " + changed.error() + "\n" + lane + "\n";
  // The answer is "ok" even when no profile was stored under the name; the profile line tells the
  // two cases apart.
  return "agent-delete: ok\nagent: " + name + "\nprofile: " +
         (removed ? "removed" : "not enrolled (catalog-only or absent)") + "\n" + lane + "\n";
}

std::string agentDeleteRoute(const std::vector<std::string>& words) {
  if (words.size() != 1 || !validName(words[0])) return agentDeleteUsage;
  return deleteAgent(words[0]);
}

}  // namespace frobbits::agents
