/*
 * Turns rows from several stores into memory candidates and selects those that fit a query.
 * evidenceCandidates drives it: it calls the readers it is given, builds transcripts if asked,
 * then passes each section's rows through a builder and a word test until the limit is reached. A
 * store that fails to read contributes no rows and raises no error. The builders also set the
 * trust class, which is confirmed only for passed or fully verified work.
 */
#include "frobbits/memory/evidence.hpp"

#include <algorithm>
#include <filesystem>

#include "corvane/core/files.hpp"
#include "corvane/core/utf8.hpp"
#include "frobbit/pallex_client.hpp"
#include "frobbits/museum.hpp"
#include "frobbits/scrapheap/fragments.hpp"
#include "frobbits/workflow/store/current.hpp"
#include "frobbits/workflow/store/history.hpp"

namespace frobbits::memory {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kExcerptLimit = 3200;

ring::TrustClass passedTrust(const std::string& status) {
  return status == "passed" ? ring::TrustClass::TrustCompileConfirmed : ring::TrustClass::TrustProposed;
}

// The file below the folder that the reference names, or nothing when the reference is
// absolute, climbs with "..", or leads (links followed) out of the folder.
std::optional<fs::path> evidenceFile(const fs::path& folder, const std::string& reference) {
  const fs::path relative(reference);
  // Appending a path with a root can replace the folder instead of extending it. The root tests
  // also catch Windows forms such as C:x, which has a root name but is not absolute.
  if (relative.is_absolute() || relative.has_root_name() || relative.has_root_directory()) return std::nullopt;
  // Tests the components as written, so a/../b is refused although it would stay inside.
  for (const auto& part : relative)
    if (part == "..") return std::nullopt;
  std::error_code ec;
  const fs::path file = folder / relative;
  // Follows links, and refuses missing files and directories. An empty reference names the folder
  // itself and ends here.
  if (!fs::is_regular_file(file, ec)) return std::nullopt;
  // Both sides are resolved, so an evidence folder that is itself reached through a link still
  // compares correctly.
  const fs::path realFolder = fs::canonical(folder, ec);
  if (ec) return std::nullopt;
  const fs::path realFile = fs::canonical(file, ec);
  if (ec) return std::nullopt;
  // With the folder at /e, a file at /e/a/t.txt gives a/t.txt and is accepted, while a link
  // leading to /x/t.txt gives ../x/t.txt and is refused.
  const auto inside = realFile.lexically_relative(realFolder);
  if (inside.empty() || *inside.begin() == "..") return std::nullopt;
  return realFile;
}

}  // namespace

std::string readEvidenceExcerpt(const std::string& reference) {
  const auto folder = frobbit::frobbitsEvidenceDirPath();
  // Each failure here returns the reference as the text, so a transcript candidate is still built
  // when its file cannot be read.
  if (!folder) return reference;
  const auto file = evidenceFile(folder.value(), reference);
  if (!file) return reference;
  const auto text = corvane::files::readText(*file);
  if (!text) return reference;
  return corvane::utf8::take(text.value(), kExcerptLimit);
}

ring::MemoryCandidate planCandidate(const workflow::WorkflowPlan& plan, const std::vector<workflow::WorkflowStage>& stages) {
  std::string content;
  bool any = false;
  bool allVerified = true;
  for (const auto& stage : stages) {
    // Both id and version must match, as stages of another version of the same plan may be in the
    // list.
    if (stage.stageWorkflowId != plan.planWorkflowId || stage.stagePlanVersion != plan.planVersion) continue;
    any = true;
    allVerified = allVerified && stage.stageState == workflow::StageState::StageVerified;
    content.append(stage.stageId).append(": ").append(stage.stageObjective).append(" VERIFY ").append(stage.stageVerification).append("\n");
  }
  // The test of any is needed because allVerified starts out true: a plan without own stages would
  // otherwise count as confirmed. Two own stages with one verified give TrustProposed.
  const auto trust = any && allVerified ? ring::TrustClass::TrustCompileConfirmed : ring::TrustClass::TrustProposed;
  return ring::MemoryCandidate{
      ring::SourceRef{ring::SourceClass::SourceAcceleratePlan, plan.planWorkflowId + "/v" + std::to_string(plan.planVersion),
                      plan.planContextHash, trust},
      "Zuriduraza plan " + plan.planWorkflowId + " status=" + plan.planStatus, std::move(content), plan.planFailureRef};
}

// Trust follows the passed flag, not the score, which appears only in the text. The stamp in the
// key separates repeated studies of one target by the same agent.
ring::MemoryCandidate ringStudyCandidate(const academy::RingStudyRow& row) {
  return ring::MemoryCandidate{
      ring::SourceRef{ring::SourceClass::SourceAcademyEvidence,
                      row.ringRowAgent + "/" + row.ringRowTarget + "/" + row.ringRowStamp, row.ringRowEvidenceHash,
                      row.ringRowPassed ? ring::TrustClass::TrustCompileConfirmed : ring::TrustClass::TrustProposed},
      "ring-study depth=" + std::to_string(row.ringRowDepth) + " target=" + row.ringRowTarget,
      "ring-study score=" + std::to_string(row.ringRowScore) + " mode=" + row.ringRowMode, row.ringRowTarget};
}

// The hash is the one stored with the attempt and is not computed from the excerpt, which may be
// cut short.
ring::MemoryCandidate transcriptCandidate(const academy::ClosedLoopAttempt& attempt) {
  auto excerpt = readEvidenceExcerpt(attempt.closedLoopEvidence);
  return ring::MemoryCandidate{
      ring::SourceRef{ring::SourceClass::SourceCompilerTranscript, attempt.closedLoopEvidence, attempt.closedLoopHash,
                      passedTrust(attempt.closedLoopStatus)},
      "compiler transcript " + attempt.closedLoopDrill + " " + attempt.closedLoopStatus, std::move(excerpt),
      attempt.closedLoopDrill};
}

// Its content is the evidence reference, not the file's text, so no file is read here.
ring::MemoryCandidate closedLoopCandidate(const academy::ClosedLoopAttempt& attempt) {
  return ring::MemoryCandidate{
      ring::SourceRef{ring::SourceClass::SourceClosedLoopAttempt,
                      attempt.closedLoopOperator + "/" + attempt.closedLoopDrill + "/" + attempt.closedLoopStamp,
                      attempt.closedLoopHash, passedTrust(attempt.closedLoopStatus)},
      attempt.closedLoopExam + " " + attempt.closedLoopStatus, attempt.closedLoopEvidence, attempt.closedLoopDrill};
}

bool memoryIsInfixOf(std::string_view needle, std::string_view haystack) {
  return haystack.find(needle) != std::string_view::npos;
}

bool matchesQuery(std::string_view queryText, const ring::MemoryCandidate& candidate) {
  return matchesQueryWords(queryWords(queryText), candidate);
}

bool matchesQueryWords(const std::vector<std::string>& words, const ring::MemoryCandidate& candidate) {
  if (words.empty()) return true;
  // Only the candidate's text is folded here, so the words must arrive already folded. Matching is
  // by substring: the word ring also matches string.
  const std::string text = lowerText(candidate.candidateRef.sourceKey + " " + candidate.candidateSummary + " " +
                                     candidate.candidateRelevanceHint + " " + candidate.candidateContent);
  return std::any_of(words.begin(), words.end(), [&](const std::string& word) { return memoryIsInfixOf(word, text); });
}

const EvidenceReaders& defaultEvidenceReaders() {
  // Filled by position, so the order must follow the fields of EvidenceReaders.
  static const EvidenceReaders readers{
      academy::readClosedLoopAttempts,
      academy::readRingStudyRows,
      readRepairMemories,
      academy::readAcademyExperience,
      museum::museumCandidates,
      []() -> corvane::Result<std::vector<ring::MemoryCandidate>> {
        auto stored = scrapheap::readStoredScrapFragments();
        if (!stored) return corvane::fail(stored.error());
        std::vector<ring::MemoryCandidate> candidates;
        for (const auto& s : stored.value()) candidates.push_back(scrapheap::fragmentCandidate(s));
        return candidates;
      },
      workflow::store::readWorkflowPlans,
      workflow::store::readWorkflowStages,
      transcriptCandidate};
  return readers;
}

std::vector<ring::MemoryCandidate> evidenceCandidates(const ring::MemoryQuery& query, const EvidenceReaders& readers) {
  // Phase 1: every store is read on every call, whatever is asked.
  const auto attemptsRead = readers.closedLoopAttempts();
  const std::vector<academy::ClosedLoopAttempt> attempts =
      attemptsRead ? attemptsRead.value() : std::vector<academy::ClosedLoopAttempt>{};
  const auto ringRows = readers.ringStudyRows();
  const auto repairs = readers.repairMemories();
  const auto experience = readers.academyExperience();
  const auto museum = readers.museum();
  const auto fragments = readers.scrapFragments();
  const auto plans = readers.workflowPlans();
  const auto stagesRead = readers.workflowStages();
  // If the stages cannot be read, plans are still offered, but with empty content and as
  // TrustProposed.
  const std::vector<workflow::WorkflowStage> stages =
      stagesRead ? stagesRead.value() : std::vector<workflow::WorkflowStage>{};

  const auto asked = [&](ring::SourceClass c) {
    return std::find(query.querySourceClasses.begin(), query.querySourceClasses.end(), c) !=
           query.querySourceClasses.end();
  };
  // Phase 2: the transcripts, every one read before any selection.
  std::vector<ring::MemoryCandidate> transcripts;
  // Runs before the limit is looked at, so a transcript query with a limit of zero still builds
  // every transcript.
  if (asked(ring::SourceClass::SourceCompilerTranscript))
    for (const auto& attempt : attempts) transcripts.push_back(readers.transcript(attempt));

  // Phase 3: the sections in order under one limit.
  std::vector<ring::MemoryCandidate> found;
  if (query.queryMaxCandidates <= 0) return found;
  std::string queryText = query.queryObjective + " " + query.queryLocalQuestion;
  for (const auto* list : {&query.queryUnresolved, &query.querySymbols, &query.queryModules})
    for (const auto& item : *list) queryText.append(" ").append(item);
  // Split once here instead of once per candidate, which is why section calls matchesQueryWords
  // and not matchesQuery.
  const auto words = queryWords(queryText);
  const auto full = [&] { return static_cast<std::int64_t>(found.size()) >= query.queryMaxCandidates; };
  // Builds and offers each row's candidate until the limit is reached.
  const auto section = [&](const auto& rows, const auto& build) {
    for (const auto& row : rows) {
      // Checked before building, so no candidate is made once the limit is reached. Earlier
      // sections therefore take precedence: with a limit of 3 and three matching attempts, later
      // sections add nothing.
      if (full()) return;
      auto candidate = build(row);
      if (matchesQueryWords(words, candidate)) found.push_back(std::move(candidate));
    }
  };
  // For rows that are already candidates; it returns a copy, because section moves its candidate
  // into the result.
  const auto same = [](const ring::MemoryCandidate& c) { return c; };
  // This one source class opens four sections: ring studies, experience, museum and fragments.
  const bool evidence = asked(ring::SourceClass::SourceAcademyEvidence);
  if (asked(ring::SourceClass::SourceClosedLoopAttempt)) section(attempts, closedLoopCandidate);
  if (evidence && ringRows) section(ringRows.value(), ringStudyCandidate);
  if (evidence && experience) section(experience.value(), academy::experienceCandidate);
  if (evidence) section(museum, same);
  if (evidence && fragments) section(fragments.value(), same);
  if (asked(ring::SourceClass::SourceRepairSummary) && repairs)
    section(repairs.value(), [](const StoredRepair& r) { return repairMemoryCandidate(r.second, r.first); });
  if (asked(ring::SourceClass::SourceAcceleratePlan) && plans)
    section(plans.value(), [&](const workflow::WorkflowPlan& p) { return planCandidate(p, stages); });
  // Needs no test of the requested classes, since the list stays empty unless transcripts were
  // asked for.
  section(transcripts, same);
  return found;
}

}  // namespace frobbits::memory
