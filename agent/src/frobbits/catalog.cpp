/*
 * Holds the built-in job catalogue and the seed agents as fixed tables, with small lookups on ids
 * and rank words. Both tables are built on first use and then handed out by const reference, so
 * callers share one copy that does not change. catalogJobSkills searches the job table, whereas
 * jobKind looks only at how an id begins and so answers for ids outside the catalogue as well.
 * parseRank and renderRank translate between the rank type and its words.
 */
#include "frobbits/catalog.hpp"

namespace frobbits {

namespace {

// Fills in the status "open", which each catalogue job starts with, and passes the rest on by
// position. Reward, budget and risk are three integers in a row, so swapped numbers still compile:
// 34, 10, 4 for "gan-plan-001" means reward 34, budget 10 and risk 4.
WorldJob job(std::string id, std::string title, Rank rank, std::vector<std::string> skills, std::int64_t reward,
             std::int64_t budget, std::int64_t risk, std::string deliverable) {
  return WorldJob{std::move(id), std::move(title), "open", rank, std::move(skills), reward, budget, risk,
                  std::move(deliverable)};
}

}  // namespace

// The list is never resized after it is built, so references and pointers to its jobs stay valid
// while the program runs. Callers that need a changed job must copy it.
const std::vector<WorldJob>& jobs() {
  using enum Rank;
  // A function-local static is initialised once, on the first call; other threads calling at that
  // moment wait until it is complete. The ids must stay unique, because a lookup by id stops at
  // the first match, and their prefixes matter, because jobKind derives the kind from them.
  static const std::vector<WorldJob> catalogue = {
      job("gan-plan-001", "design simple GAN implementation plan", Vadire,
          {"implementation-planning", "ml-architecture", "budgeting"}, 34, 10, 4,
          "A scoped plan naming source files, model shapes, training data, acceptance checks, and follow-up "
          "compiler-assist jobs."),
      job("gan-scaffold-001", "create simple GAN package scaffold", Vadire, {"implementation", "haskell", "project-shape"},
          40, 14, 5, "A buildable package/app skeleton for the simple GAN, with no training logic beyond placeholders."),
      job("gan-model-001", "implement generator and discriminator modules", Vadire,
          {"implementation", "ml-architecture", "haskell"}, 48, 18, 7,
          "Generator and discriminator code with explicit tensor/vector shape comments and a minimal deterministic "
          "smoke path."),
      job("gan-train-001", "implement minimal adversarial training loop", Vadire,
          {"implementation", "training-loop", "haskell"}, 52, 22, 8,
          "A bounded training loop with fixed seed, tiny dataset sampler, loss reporting, and no unbounded runtime "
          "behavior."),
      job("gan-smoke-001", "add deterministic GAN smoke command", Vadire, {"implementation", "testing", "reporting"}, 36,
          12, 5, "A command that runs a tiny deterministic training smoke and prints compact loss/sample evidence."),
      job("gan-compile-001", "triage GAN scaffold compiler failures", Frobbit,
          {"compiler-assistant", "compile-triage", "haskell"}, 24, 8, 3,
          "Compiler diagnostic split, first blocking error, and patch recommendation without broad implementation "
          "work."),
      job("gan-compile-002", "triage GAN model compiler failures", Frobbit,
          {"compiler-assistant", "compile-triage", "haskell"}, 28, 9, 4,
          "Compiler diagnostic split for generator/discriminator code, with minimal patch recommendation only."),
      job("gan-compile-003", "triage GAN training-loop compiler failures", Frobbit,
          {"compiler-assistant", "compile-triage", "haskell"}, 30, 10, 4,
          "Compiler diagnostic split for training-loop code, including shape/type mismatch notes and minimal patch "
          "recommendation."),
      job("gan-review-001", "validate GAN implementation result for leaderboard landing", Vadire,
          {"cross-validation", "testing", "reporting"}, 32, 10, 4,
          "A workboard result record with job id, competitor, score, cost, transcript hash, and smoke evidence."),
      job("job-seed-l2-eval-001", "run seed-level-2 shallow-vs-deep evaluation", Vadire,
          {"benchmarking", "deep-ring", "evaluation"}, 36, 18, 5,
          "Land a seed-level-2-soft leaderboard record via frobbits seed-leaderboard-level-2-soft."),
      job("drill-compile-stage-001", "stage-1 compile drill: missing value triage", Frobbit,
          {"compiler-assistant", "compile-triage", "stage-1"}, 18, 6, 2,
          "Run a simple missing-symbol compiler drill and return ACTION/LOCATION shaped triage evidence."),
      job("drill-compile-stage-002", "stage-2 compile drill: type mismatch patch plan", Frobbit,
          {"compiler-assistant", "haskell", "stage-2"}, 24, 8, 3,
          "Run a typed compile drill and return blocker diagnosis, minimal patch plan, and verification command."),
      job("drill-compile-stage-003", "stage-3 compile drill: multi-error blocker ordering", Vadire,
          {"compiler-assistant", "blocker-ordering", "stage-3"}, 34, 12, 5,
          "Run a staged compile drill with multiple diagnostics and return first-blocker ordering plus evidence."),
      job("assessment-impl-quality-001", "qualitative assessment: implementation completeness", Vadire,
          {"implementation-assessment", "qualitative-review", "rubric"}, 48, 16, 6,
          "Assess a completed coding challenge for completeness, bugfix quality, formatting, and suitability of the "
          "contributing agent."),
      job("assessment-agent-fit-001", "qualitative assessment: agent strengths and task fit", Vadire,
          {"qualitative-review", "agent-fit", "creative-evaluation"}, 44, 14, 5,
          "Compare returned work records and identify which agents are strongest at bugfixing, creative "
          "implementation, Haskell formatting, and verification discipline."),
      job("bounty-yaml-parser-001", "vadire bounty: simple YAML parser under 25 mirelant turns", Vadire,
          {"implementation", "haskell", "accelerate", "budgeting"}, 120, 25, 6,
          "Complete a simple YAML parser within the turn budget using accelerate planning; winner and runner-up "
          "rewards apply."),
      job("bounty-toml-reader-001", "vadire bounty: minimal TOML table reader", Vadire,
          {"implementation", "haskell", "accelerate"}, 100, 20, 5,
          "Implement a bounded TOML table reader with accelerate todo sequencing."),
      job("bounty-json-lines-001", "vadire bounty: JSON lines validator", Vadire,
          {"implementation", "haskell", "accelerate"}, 90, 18, 4,
          "Implement a JSON lines validator under a strict mirelant turn cap."),
  };
  return catalogue;
}

// Gives the starting profiles as constants. A balance or score that changes later has to live in a
// copy, since this list keeps its first values for the whole run.
const std::vector<FrobbitOperator>& seedAgents() {
  using enum Rank;
  // The values go to the fields of FrobbitOperator by position, and several neighbours share a
  // type, so a new row should be checked against the struct: a swapped pair of numbers or of text
  // lists would not be caught by the compiler.
  static const std::vector<FrobbitOperator> agents = {
      {"wrench", Frobbit, 42, {"compile-triage", "needs-context", "haskell"}, {"frobbit", "pallex"}, 48, 3, 4,
       "current compiler assistant; cautious, often asks for source context"},
      {"patchbit", Frobbit, 85, {"patch-synthesis", "diff-hygiene", "haskell"}, {"frobbit", "veyrin"}, 64, 8, 3,
       "small source patches once enough file context is present"},
      {"ledger", Vadire, 160, {"job-selection", "cross-validation", "budgeting"}, {"pallex", "quarn", "accelerate"}, 91,
       26, 2, "validation, budget control, routing, promotion, and accelerate planning for coding bounties"},
      {"quartz", Vadire, 145, {"parser-implementation", "haskell", "patch-synthesis"}, {"frobbit", "pallex", "accelerate"},
       86, 18, 4, "implementation-focused vadire for bounded parser and data-format bounties"},
      {"solder", Vadire, 132, {"compile-repair", "verification", "budgeting"}, {"frobbit", "veyrin", "accelerate"}, 89,
       16, 3, "verification-focused vadire for compile-clean implementation bounties"},
      {"arbiter", Vadire, 240,
       {"implementation-assessment", "qualitative-review", "haskell-style", "creative-evaluation"},
       {"frobbits", "quarn", "pallex"}, 94, 41, 2,
       "advanced assessment agent for implementation completeness, code quality, and agent fit"},
  };
  return agents;
}

// Sorts a job id into a kind by its prefix alone, without checking that the job exists.
// "job-seed-l2-eval-001" gives "pacing-seed", while "gan-plan-001" matches no prefix and gives
// "production", as an unknown or empty id does.
std::string jobKind(std::string_view jobId) {
  static constexpr std::pair<std::string_view, std::string_view> kinds[] = {
      {"drill-", "pacing-compiler"},
      {"bounty-", "pacing-coding"},
      {"assessment-", "pacing-assessment"},
      {"job-seed-", "pacing-seed"},
  };
  // The first matching prefix wins. No prefix here begins another, so their order is free for now;
  // a longer one such as "bounty-yaml-" would have to stand before "bounty-" to be reached. The
  // match is case-sensitive and includes the hyphen.
  for (const auto& [prefix, kind] : kinds)
    if (jobId.starts_with(prefix)) return std::string(kind);
  return "production";
}

// Accepts exact lower-case words only, with no trimming; any other word gives no rank, leaving the
// caller to choose between an error and a default.
std::optional<Rank> parseRank(std::string_view word) {
  if (word == "frobbit") return Rank::Frobbit;
  // Two words lead to one rank, but renderRank writes only "vadire", so text that is parsed and
  // rendered again loses "corvane-agent". The three words renderRank writes are all read back as
  // the same rank.
  if (word == "corvane-agent" || word == "vadire") return Rank::Vadire;
  if (word == "pre-frobbit") return Rank::PreFrobbit;
  return std::nullopt;
}

std::string renderRank(Rank rank) {
  // There is no default case, so a compiler with switch warnings on can point out a rank added to
  // the enum but not here.
  switch (rank) {
    case Rank::PreFrobbit: return "pre-frobbit";
    case Rank::Frobbit: return "frobbit";
    case Rank::Vadire: return "vadire";
  }
  // Reached only by a value outside the three ranks, such as one cast from a bad integer.
  return "pre-frobbit";
}

// Scans the table from the start and returns a copy of the skills, so the caller may change it
// freely. "gan-smoke-001" gives "implementation", "testing" and "reporting".
std::vector<std::string> catalogJobSkills(std::string_view jobId) {
  for (const auto& j : jobs())
    if (j.jobId == jobId) return j.jobSkills;
  // Each catalogue job lists at least one skill, so an empty result means that the id is not in
  // the catalogue; a job added without skills would blur that.
  return {};
}

}  // namespace frobbits
