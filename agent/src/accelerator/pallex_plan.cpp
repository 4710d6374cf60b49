/*
 * Renders a linear plan as JSON text, building it line by line instead of through a JSON tree.
 * renderLinearPlan writes the header and calls renderSlot for each step, which calls renderAgent
 * for each effective agent. The cadence functions supply the texts that look one and two steps
 * ahead, and every string taken from the plan passes through plantext::jsonString. Positions and
 * slot indexes count from 0, while stages count from 1.
 */
#include "accelerator/pallex_plan.hpp"

#include <algorithm>
#include <limits>

#include "corvane/core/utf8.hpp"

namespace accelerator {

namespace {

// The effective-agent rule without the operator fallback: first occurrences, no empty names.
std::vector<std::string> distinctNamedAgents(const LinearPlanSpec& plan) {
  // The agents b, "", a, b give b, a: order is kept because the output lists agents as the plan
  // names them.
  std::vector<std::string> out;
  for (const auto& name : plan.planAgents) {
    if (name.empty()) continue;
    if (std::find(out.begin(), out.end(), name) == out.end()) out.push_back(name);
  }
  return out;
}

bool holds(const std::vector<std::string>& list, std::string_view item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

}  // namespace

std::vector<std::string> multiRules(bool multiAgent) {
  if (!multiAgent) return {};
  return {"Multi-agent firm tracks share slots; each agent keeps owned_paths.",
          "Coordinate on path collisions before landing; n+1 plan and n+2 lookahead required each turn."};
}

std::string headerInstruction(const std::vector<std::string>& hints) {
  if (holds(hints, "header-patch-first")) return "Prefer a minimal patch sequence with explicit verification after each step.";
  if (holds(hints, "header-location-scout")) {
    return "Locate exact source spans and dependencies before selecting an implementation step.";
  }
  return "State the next implementation action and the evidence needed to justify another turn.";
}

std::string planningInstruction(const std::vector<std::string>& hints, std::string_view step) {
  std::string out = "Execute one accelerate todo step: ";
  out += step;
  out += ". ";
  out += headerInstruction(hints);
  return out;
}

std::string stepAt(const LinearPlanSpec& plan, std::int64_t position) {
  // Negative positions are refused before the cast, which would turn them into huge unsigned
  // values.
  if (position < 0) return "";
  const auto p = static_cast<std::uint64_t>(position);
  if (p >= plan.planSteps.size()) return "";
  return plan.planSteps[p];
}

std::string cadencePlanText(const LinearPlanSpec& plan, std::int64_t position) {
  const std::string step = stepAt(plan, position);
  // An empty step is indistinguishable from a missing one, so it also yields the closing text.
  if (step.empty()) return "No further slot; close out verification and land evidence.";
  return "n+1 plan for next slot: " + planningInstruction(plan.planPowerupHints, step);
}

std::string cadenceLookaheadText(const LinearPlanSpec& plan, std::int64_t position) {
  // The largest position is handled apart because adding 1 to it would overflow a signed integer.
  const std::string step =
      position == std::numeric_limits<std::int64_t>::max() ? std::string() : stepAt(plan, position + 1);
  if (step.empty()) return "n+2 lookahead: terminal after next slot; list stop conditions and residual risk.";
  return "n+2 lookahead: " + step + ". Name blockers, deps, and stop conditions.";
}

std::vector<std::string> effectiveAgents(const LinearPlanSpec& plan) {
  std::vector<std::string> out = distinctNamedAgents(plan);
  // The result is never empty, so every slot gets at least one agent cell.
  if (out.empty()) out.push_back(plan.planOperator);
  return out;
}

std::vector<std::string> ownedPathsForAgent(const LinearPlanSpec& plan, const std::string& agent) {
  // Only distinct, non-empty names count, so a, a, "" is a single agent. With two or more, each
  // agent gets its own track path first and then the shared paths without repeats. A single agent
  // gets the plan's paths unchanged, or "src/" when there are none.
  if (distinctNamedAgents(plan).size() >= 2) {
    std::vector<std::string> out{"tracks/" + plan.planName + "/" + agent};
    for (const auto& path : plan.planOwnedPaths) {
      if (!holds(out, path)) out.push_back(path);
    }
    return out;
  }
  if (plan.planOwnedPaths.empty()) return {"src/"};
  return plan.planOwnedPaths;
}

namespace plantext {

namespace {

// Blocks joined by a line holding only ",", the joined text one entry of the enclosing
// block: every entry is followed by a line feed, so an empty line follows the last block.
std::string joinBlocks(const std::vector<std::string>& blocks) {
  std::string out;
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    if (i) out += ",\n";
    out += blocks[i];
  }
  return out;
}

void line(std::string& out, int indent, std::string_view text) {
  out.append(static_cast<std::size_t>(indent), ' ');
  out += text;
  out += '\n';
}

// The value is written as it is, so it must already be JSON text. The last member of an object
// passes false for the comma, since JSON allows none before the closing brace.
void member(std::string& out, int indent, std::string_view key, std::string_view value, bool comma = true) {
  out.append(static_cast<std::size_t>(indent), ' ');
  out += jsonString(key);
  out += ": ";
  out += value;
  if (comma) out += ',';
  out += '\n';
}

}  // namespace

// Produces lower-case hexadecimal digits, last digit first, each inserted at the front: 133 gives
// 5, then 8, and is padded to "0085". Zero runs no loop and becomes "0000"; longer numbers are not
// cut.
std::string pad4(std::uint64_t n) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string digits;
  while (n > 0) {
    digits.insert(digits.begin(), kDigits[n % 16]);
    n /= 16;
  }
  if (digits.size() < 4) digits.insert(0, 4 - digits.size(), '0');
  return digits;
}

std::string escape(char32_t c) {
  switch (c) {
    case '\\':
      return "\\\\";
    case '"':
      return "\\\"";
    case '\r':
      return "\\r";
    case '\n':
      return "\\n";
    case '\t':
      return "\\t";
    default:
      break;
  }
  if (c <= 0x1F || (c >= 0x7F && c <= 0x9F)) return "\\u" + pad4(c);
  return corvane::utf8::encode(c);
}

std::string jsonString(std::string_view text) {
  std::string out = "\"";
  out.reserve(text.size() + 2);
  std::size_t pos = 0;
  while (pos < text.size()) {
    const auto byte = static_cast<unsigned char>(text[pos]);
    // Printable ASCII other than the quote and the backslash is copied directly. Everything else
    // is decoded to a whole character first, because escape decides by code point and a control
    // such as 0x85 takes two bytes in UTF-8.
    if (byte >= 0x20 && byte < 0x7F && byte != '"' && byte != '\\') {
      out += static_cast<char>(byte);
      ++pos;
      continue;
    }
    out += escape(corvane::utf8::next(text, pos));
  }
  out += '"';
  return out;
}

std::string renderStringArray(const std::vector<std::string>& items) {
  if (items.empty()) return "[]";
  std::string out = "[";
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i) out += ", ";
    out += jsonString(items[i]);
  }
  out += ']';
  return out;
}

// Stages form a chain: stage 1 depends on nothing, and stage 3 depends on "stage-2" alone.
std::string renderDependencies(std::int64_t stage) {
  if (stage <= 1) return "[]";
  return "[" + jsonString("stage-" + std::to_string(stage - 1)) + "]";
}

std::string renderAgent(const LinearPlanSpec& plan, std::int64_t stage, std::string_view step,
                        std::string_view agent) {
  std::string out;
  line(out, 8, jsonString(agent) + ": {");
  line(out, 10, "\"accepted\": false,");
  member(out, 10, "stage_id", jsonString("stage-" + std::to_string(stage)));
  member(out, 10, "dependencies", renderDependencies(stage));
  member(out, 10, "responsibility", jsonString(step));
  member(out, 10, "owned_paths", renderStringArray(ownedPathsForAgent(plan, std::string(agent))));
  member(out, 10, "patch_goal", jsonString(step));
  // The stage is one more than the slot's index, so used as a position counted from 0 it names the
  // next step. With steps A, B, C, slot 0 has stage 1: its plan quotes B and its lookahead quotes
  // C. Slot 1 plans C and has a terminal lookahead, and slot 2 gets both closing texts.
  member(out, 10, "plan", jsonString(cadencePlanText(plan, stage)));
  member(out, 10, "lookahead", jsonString(cadenceLookaheadText(plan, stage)));
  member(out, 10, "notes",
         jsonString("Linear accelerate plan via Accelerator.PallexPlan; agent=" + std::string(agent)), false);
  line(out, 8, "}");
  return out;
}

std::string renderSlot(const LinearPlanSpec& plan, std::int64_t index, std::string_view step) {
  std::string out;
  line(out, 4, "{");
  member(out, 6, "index", std::to_string(index));
  member(out, 6, "objective", jsonString(step));
  line(out, 6, "\"status\": \"open\",");
  line(out, 6, "\"agents\": {");
  std::vector<std::string> cells;
  // Effective agents hold no repeats, so the names can serve as keys of the agents object. The
  // index is raised by 1 to give the stage.
  for (const auto& agent : effectiveAgents(plan)) cells.push_back(renderAgent(plan, index + 1, step, agent));
  out += joinBlocks(cells);
  out += '\n';
  line(out, 6, "}");
  line(out, 4, "}");
  return out;
}

}  // namespace plantext

std::string renderLinearPlan(const LinearPlanSpec& plan) {
  using namespace plantext;
  const std::vector<std::string> agents = effectiveAgents(plan);
  std::vector<std::string> rules = plan.planRules;
  // The shared-track rules follow the plan's own and appear only with two or more effective
  // agents, the same threshold at which ownedPathsForAgent adds track paths.
  for (auto& rule : multiRules(agents.size() > 1)) rules.push_back(std::move(rule));

  std::string out;
  line(out, 0, "{");
  member(out, 2, "format", jsonString("QX_FORK_ACCELERATOR_V1"));
  member(out, 2, "name", jsonString(plan.planName));
  member(out, 2, "plan_version", std::to_string(plan.planDocVersion));
  member(out, 2, "wemble", jsonString(plan.planWemble));
  member(out, 2, "quessel", jsonString(plan.planQuessel));
  member(out, 2, "global_objective", jsonString(plan.planGlobalObjective));
  member(out, 2, "agents", renderStringArray(agents));
  member(out, 2, "rules", renderStringArray(rules));
  line(out, 2, "\"cursor\": { \"slot\": 0 },");
  line(out, 2, "\"slots\": [");
  std::vector<std::string> slots;
  slots.reserve(plan.planSteps.size());
  for (std::size_t i = 0; i < plan.planSteps.size(); ++i) {
    // The slot index is the step's place in the plan, so the first slot matches the cursor's
    // starting value of 0.
    slots.push_back(renderSlot(plan, static_cast<std::int64_t>(i), plan.planSteps[i]));
  }
  out += joinBlocks(slots);
  // Without steps the joined text is empty and only a blank line stands between the brackets,
  // which is still a valid empty array.
  out += '\n';
  line(out, 2, "]");
  line(out, 0, "}");
  return out;
}

}  // namespace accelerator
