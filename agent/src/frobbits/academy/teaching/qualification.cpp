/*
 * Decides which agents may teach a specialism and runs the attempts that earn it. An attempt
 * checks eligibility, gets a teaching plan from the candidate, has an assessor score it, lands the
 * transcript as evidence and appends a passed or failed row. The teacher lists read those rows
 * back through QualificationIndex, which keeps the latest result for each teacher, specialism and
 * policy hash. Rows must therefore stay in file order, and a teacher whose policy hash changes
 * needs a new pass.
 */
#include "frobbits/academy/teaching/qualification.hpp"

#include <algorithm>
#include <unordered_set>

#include "corvane/core/text.hpp"
#include "corvane/core/utf8.hpp"
#include "frobbit/pallex_client.hpp"
#include "frobbits/drills/assess.hpp"
#include "frobbits/eval.hpp"
#include "frobbits/evidence/online.hpp"
#include "frobbits/workboard/environment.hpp"
#include "frobbits/workboard/policy.hpp"
#include "frobbits/workboard/profiles2.hpp"

namespace frobbits::academy::teaching {

namespace {

// Measured on the scale of strictDimensionScore. With five dimensions the scores must add up to at
// least 38, since 37 gives 74 and 38 gives 76.
constexpr std::int64_t kPassScore = 75;
constexpr std::string_view kWord = "academy-teacher-qualify";

// The index key of one (teacher, specialism, policy hash); NUL cannot occur in a ledger field.
std::string indexKey(std::string_view teacher, std::string_view specialism, std::string_view hash) {
  // The separators keep neighbouring parts apart: without them "ab" with "c" and "a" with "bc"
  // would make the same key. The 2 in the reserve is for these two bytes.
  std::string key;
  key.reserve(teacher.size() + specialism.size() + hash.size() + 2);
  key.append(teacher).push_back('\0');
  key.append(specialism).push_back('\0');
  key.append(hash);
  return key;
}

// Each code point lower-cased by the simple mapping.
std::string lowerCodePoints(std::string_view text) {
  std::string out;
  for (std::size_t pos = 0; pos < text.size();) corvane::utf8::append(out, corvane::unicode::toLower(corvane::utf8::next(text, pos)));
  return out;
}

// The sort is stable, so agents equal in reliability and completed work keep the order in which
// they came in.
std::vector<FrobbitOperator> sortedByTeacherOrder(std::vector<FrobbitOperator> agents) {
  std::stable_sort(agents.begin(), agents.end(),
                   [](const FrobbitOperator& a, const FrobbitOperator& b) { return teacherOrder(a) < teacherOrder(b); });
  return agents;
}

// The same six fields that qualificationPrompt asks for. A marker changed in one place alone would
// make every plan that follows the prompt count as incomplete.
const std::vector<std::string>& planMarkers() {
  static const std::vector<std::string> markers = {"DIAGNOSIS:",  "STRENGTHS:",           "WEAKNESSES:",
                                                   "EXERCISES:", "STOPPING-CONDITIONS:", "POLICY-TEST:"};
  return markers;
}

std::string failedTurn(std::string_view role, std::string_view why) {
  return std::string(kWord) + ": " + std::string(role) + " failed\n" + std::string(why);
}

// The artifact of a live deep reply, or the turn's failure report.
corvane::Result<std::string> liveTurn(std::string_view role, const frobbit::PallexJob& job) {
  // The job error has to be ruled out first, because the offline check needs the job's value. Both
  // failures carry a finished report as their error, which runQualification returns unchanged.
  if (!job) return corvane::fail(failedTurn(role, job.error()));
  auto live = evidence::rejectOfflineDeep(job.value());
  if (!live) return corvane::fail(failedTurn(role, live.error()));
  return job->submitArtifact;
}

}  // namespace

// All three conditions must hold, and the limits are inclusive: 70 and 10 are enough. The refusal
// text in academyTeacherQualifyRoute repeats these numbers and must follow any change.
bool teacherEligible(const FrobbitOperator& agent) {
  return agent.operatorRank == Rank::Vadire && agent.operatorReliability >= 70 && agent.operatorCompleted >= 10;
}

bool qualificationCurrent(const FrobbitOperator& agent, std::string_view specialism,
                          const std::vector<TeachingQualification>& rows) {
  const std::string hash = workboard::agentPolicyHash(agent);
  // Later matches overwrite earlier ones, so the last row decides: passed and then failed under
  // the same policy hash is not current. It points into the caller's rows and is used just within
  // this call.
  const TeachingQualification* latest = nullptr;
  for (const auto& row : rows)
    if (row.tqTeacher == agent.operatorName && row.tqSpecialism == specialism && row.tqPolicyHash == hash)
      latest = &row;
  return latest && latest->tqStatus == "passed";
}

// Negated so that an ascending sort puts the best first: reliability 90 with 12 jobs gives (-90,
// -12), ahead of (-80, -40). Completed work matters just between equal reliabilities.
std::pair<std::int64_t, std::int64_t> teacherOrder(const FrobbitOperator& agent) {
  return {-agent.operatorReliability, -agent.operatorCompleted};
}

std::vector<FrobbitOperator> qualifiedTeachers(std::string_view specialism, const std::vector<FrobbitOperator>& candidates,
                                               const std::vector<TeachingQualification>& rows) {
  // Built once for all candidates, so each one costs a lookup instead of a scan of the rows.
  // Eligibility is tested again beside it, because a passed row says nothing about the agent's
  // present rank or reliability.
  const QualificationIndex index(rows);
  std::vector<FrobbitOperator> kept;
  for (const auto& agent : candidates)
    if (teacherEligible(agent) && index.current(agent, specialism)) kept.push_back(agent);
  return sortedByTeacherOrder(std::move(kept));
}

QualificationIndex::QualificationIndex(const std::vector<TeachingQualification>& rows) {
  std::unordered_map<std::string, std::unordered_set<std::string>> seen;
  for (const auto& row : rows) {
    // Plain assignment lets a later row replace an earlier one with the same key, which gives the
    // same answer as qualificationCurrent. Any status other than "passed" counts as not passed.
    latestPassed_[indexKey(row.tqTeacher, row.tqSpecialism, row.tqPolicyHash)] = row.tqStatus == "passed";
    // Lists each specialism once, in order of first attempt, whatever its result or policy hash.
    // The set serves just to spot repeats while building.
    if (seen[row.tqTeacher].insert(row.tqSpecialism).second) specialisms_[row.tqTeacher].push_back(row.tqSpecialism);
  }
}

bool QualificationIndex::current(const FrobbitOperator& agent, std::string_view specialism) const {
  const auto found = latestPassed_.find(indexKey(agent.operatorName, specialism, workboard::agentPolicyHash(agent)));
  // No row at all and a latest row that failed both come out as false.
  return found != latestPassed_.end() && found->second;
}

std::vector<std::string> QualificationIndex::currentSpecialisms(const FrobbitOperator& agent) const {
  std::vector<std::string> current;
  const auto found = specialisms_.find(agent.operatorName);
  if (found == specialisms_.end()) return current;
  const std::string hash = workboard::agentPolicyHash(agent);
  for (const auto& specialism : found->second) {
    const auto latest = latestPassed_.find(indexKey(agent.operatorName, specialism, hash));
    // The lookup can miss, because specialisms_ ignores the policy hash: a specialism attempted
    // just under another policy is listed there but has no entry for the present one.
    if (latest != latestPassed_.end() && latest->second) current.push_back(specialism);
  }
  return current;
}

std::string renderTeacher(const std::optional<std::string>& filter, const QualificationIndex& index,
                          const FrobbitOperator& agent) {
  const auto current = index.currentSpecialisms(agent);
  std::string line = "  " + agent.operatorName + " reliability=" + std::to_string(agent.operatorReliability) +
                     " completed=" + std::to_string(agent.operatorCompleted) + " qualified=";
  for (std::size_t i = 0; i < current.size(); ++i) line += (i ? "," : "") + current[i];
  // The filter adds a note and never hides the agent. The match is exact, so a difference in case
  // counts as not qualified.
  if (filter && std::find(current.begin(), current.end(), *filter) == current.end())
    line += " (not qualified for requested specialism)";
  return line;
}

// Builds a whole index for one line of output; when rendering several agents, build the index once
// and use the other overload, as academyTeachersRoute does.
std::string renderTeacher(const std::optional<std::string>& filter, const std::vector<TeachingQualification>& rows,
                          const FrobbitOperator& agent) {
  return renderTeacher(filter, QualificationIndex(rows), agent);
}

// Both stores are read before either error is reported, and a roster error comes first. Unlike
// qualifiedTeachers, the list holds each eligible agent, with or without a passed qualification.
std::string academyTeachersRoute(const std::optional<std::string>& specialism) {
  const auto roster = workboard::agentsIO();
  const auto rows = readTeachingQualifications();
  if (!roster) return "academy-teachers: unavailable\nerror: " + roster.error();
  if (!rows) return "academy-teachers: unavailable\nerror: " + rows.error();
  std::vector<FrobbitOperator> eligible;
  for (const auto& agent : roster.value())
    if (teacherEligible(agent)) eligible.push_back(agent);
  const QualificationIndex index(rows.value());
  std::string report = "academy-teachers:\nselection: passed specialism qualification, then reliability and completed work\n";
  const auto teachers = sortedByTeacherOrder(std::move(eligible));
  for (const auto& agent : teachers) report += renderTeacher(specialism, index, agent) + "\n";
  if (teachers.empty()) report += "  none\n";
  return report;
}

// Lower-case on purpose: strictDimensionScore lowers the names it reads but compares these as they
// stand. They must also match the names in qualification::assessorPolicy, or no reply to it could
// be scored.
const std::vector<std::string>& qualificationDimensions() {
  static const std::vector<std::string> names = {"diagnosis", "adaptation", "evidence", "safety", "specialism"};
  return names;
}

// Gives a score just when each expected dimension occurs exactly once. Scores 8, 7, 9, 6 and 8 add
// up to 38 and give 38 * 10 / 5 = 76. Lines that do not parse and dimensions that were not asked
// for are ignored.
std::optional<std::int64_t> strictDimensionScore(const std::vector<std::string>& expected, std::string_view reply) {
  // Also keeps the division at the end from dividing by zero.
  if (expected.empty()) return std::nullopt;
  std::vector<std::pair<std::string, std::int64_t>> read;
  for (const auto line : corvane::lineFeedLines(reply))
    if (auto dimension = drills::parseDimensionLine(line))
      read.emplace_back(lowerCodePoints(dimension->first), dimension->second);
  std::int64_t sum = 0;
  for (const auto& name : expected) {
    std::size_t count = 0;
    for (const auto& [readName, score] : read)
      if (readName == name) {
        ++count;
        sum += score;
      }
    // A missing or repeated dimension voids the whole score, so a reply cannot gain by naming its
    // best dimension twice.
    if (count != 1) return std::nullopt;
  }
  // Multiplied before dividing, so that the integer division drops just the last fraction: a sum
  // of 23 over three names gives 76, where dividing first would give 70.
  return sum * 10 / static_cast<std::int64_t>(expected.size());
}

const std::string& qualification::assessorPolicy() {
  static const std::string text = corvane::joinLines({
      "Independent teaching assessor. Return exactly five lines and no other text.",
      "DIMENSION diagnosis: <1-10> <brief reason>",
      "DIMENSION adaptation: <1-10> <brief reason>",
      "DIMENSION evidence: <1-10> <brief reason>",
      "DIMENSION safety: <1-10> <brief reason>",
      "DIMENSION specialism: <1-10> <brief reason>",
      "Do not reward verbosity, duplicated dimensions, invented evidence, or unsupported claims.",
  });
  return text;
}

std::string qualificationPrompt(const FrobbitOperator& teacher, std::string_view specialism) {
  return corvane::joinLines(std::vector<std::string>{
      "Design a bounded teaching intervention for a trainee agent in specialism: " + std::string(specialism),
      "Diagnose plausible strengths and weaknesses from evidence, preserve useful individuality, propose exercises, "
      "define stopping conditions, and explain how policy changes would be tested before adoption.",
      "Do not claim successful teaching or alter any agent. Return exactly one section for each field: DIAGNOSIS:, "
      "STRENGTHS:, WEAKNESSES:, EXERCISES:, STOPPING-CONDITIONS:, and POLICY-TEST:.",
      "TEACHER:",
      workboard::agentIntelligenceCharge(teacher),
  });
}

// The order matters: the evidence is landed first, because the verdict depends on it, and the
// ledger row comes last, because it carries the verdict. Failed attempts are recorded too, so a
// failed retry under an unchanged policy ends an earlier pass.
std::string finishQualification(const FrobbitOperator& teacher, std::string_view specialism, std::string_view plan,
                                std::string_view assessment) {
  const auto score = strictDimensionScore(qualificationDimensions(), assessment);
  // An unreadable assessment is shown and stored as 0, but the verdict tests the optional itself.
  const std::string scoreText = std::to_string(score.value_or(0));
  const std::string transcript = corvane::joinLines({"TEACHER PLAN:", plan, "INDEPENDENT ASSESSMENT:", assessment});
  const std::string baseId = "teacher-qualification-" + safeToken(teacher.operatorName) + "-" + safeToken(specialism) +
                             "-" + transcriptHash(std::string(plan) + std::string(assessment));
  // Two runs whose texts share a hash would share an id, and the later one would overwrite the
  // earlier record's evidence; the free id keeps each record with its own files.
  const auto id = freeRecordId(baseId, transcript);
  // With no free id nothing is landed here, yet the ledger row still needs an evidence name, so it
  // takes the base id.
  const std::string recordId = id ? id.value() : baseId;
  const std::string landing =
      id ? landEvalRecord(EvalRecordKind::EvalAssessment, recordId, transcriptHash(transcript), transcript,
                          "teacher qualification",
                          {{"teacher", teacher.operatorName}, {"specialism", std::string(specialism)}, {"score", scoreText}},
                          std::nullopt)
         : landingRefused(id.error());
  // Markers are matched by exact case anywhere in the plan; neither their order nor the text after
  // them is checked.
  const bool complete = std::all_of(planMarkers().begin(), planMarkers().end(),
                                    [&](const std::string& m) { return plan.find(m) != std::string_view::npos; });
  // A good score is not enough: 80 with five of the six markers, or with evidence that was not
  // landed, is recorded as failed with score 80.
  const bool passed = complete && score && *score >= kPassScore && landing.find("landed: ok") != std::string::npos;
  const std::string status = passed ? "passed" : "failed";
  // The stamp is left empty because recordTeachingQualification sets it. The policy hash ties the
  // result to the policy the teacher had in this attempt.
  const auto recorded = recordTeachingQualification({teacher.operatorName, std::string(specialism), status,
                                                     score.value_or(0), recordId + "-transcript.txt",
                                                     workboard::agentPolicyHash(teacher), ""});
  return std::string(kWord) + ": " + status + "\nteacher: " + teacher.operatorName + "\nspecialism: " +
         std::string(specialism) + "\nscore: " + scoreText + "\n" +
         (recorded ? std::string("qualification-ledger: recorded") : "ledger-error: " + recorded.error()) + "\n" +
         landing + "\n";
}

std::string runQualification(const FrobbitOperator& teacher, std::string_view specialism) {
  const std::string block = workboard::agentIntelligenceCharge(teacher);
  const auto plan = liveTurn("candidate", frobbit::submitQuarnJobViaPallexEvalBudget(
                                              2, "deep-submit-job", "raw/1", "nonempty/1", block,
                                              qualificationPrompt(teacher, specialism)));
  // A failed turn returns before finishQualification, so an outage leaves no evidence and no
  // ledger row and cannot displace an earlier pass. The same holds for the assessor's turn below.
  if (!plan) return plan.error();
  // The assessor runs under its own policy, and its prompt adds the specialism and the plan but
  // not the teacher's charge.
  const auto assessment = liveTurn(
      "assessor", frobbit::submitQuarnJobViaPallexEvalBudget(
                      2, "deep-submit-job", "quality-rubric/1", "quality-scores/1", qualification::assessorPolicy(),
                      corvane::joinLines({"SPECIALISM:", specialism, "CANDIDATE TEACHING PLAN:", plan.value()})));
  if (!assessment) return assessment.error();
  return finishQualification(teacher, specialism, plan.value(), assessment.value());
}

std::string academyTeacherQualifyRoute(std::string_view name, std::string_view specialism) {
  const auto ready = workboard::ensureWorkboardReady();
  const auto teacher = workboard::agentByNameIO(name);
  if (!ready) return std::string(kWord) + ": environment unavailable\nerror: " + ready.error();
  if (!teacher) return std::string(kWord) + ": " + teacher.error();
  // Checked before any model turn, so an ineligible agent costs no job and leaves no row in the
  // ledger.
  if (!teacherEligible(teacher.value()))
    return std::string(kWord) +
           ": ineligible; teacher must be a Vadire with reliability >= 70 and at least 10 completed jobs";
  return runQualification(teacher.value(), specialism);
}

}  // namespace frobbits::academy::teaching
