#include "frobbits/memory/evidence.hpp"

#include <algorithm>
#include <filesystem>

#include "corvane/core/files.hpp"
#include "corvane/core/utf8.hpp"
#include "frobbit/pallex_client.hpp"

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
  if (relative.is_absolute() || relative.has_root_name() || relative.has_root_directory()) return std::nullopt;
  for (const auto& part : relative)
    if (part == "..") return std::nullopt;
  std::error_code ec;
  const fs::path file = folder / relative;
  if (!fs::is_regular_file(file, ec)) return std::nullopt;
  const fs::path realFolder = fs::canonical(folder, ec);
  if (ec) return std::nullopt;
  const fs::path realFile = fs::canonical(file, ec);
  if (ec) return std::nullopt;
  const auto inside = realFile.lexically_relative(realFolder);
  if (inside.empty() || *inside.begin() == "..") return std::nullopt;
  return realFile;
}

}  // namespace

std::string readEvidenceExcerpt(const std::string& reference) {
  const auto folder = frobbit::frobbitsEvidenceDirPath();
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
    if (stage.stageWorkflowId != plan.planWorkflowId || stage.stagePlanVersion != plan.planVersion) continue;
    any = true;
    allVerified = allVerified && stage.stageState == workflow::StageState::StageVerified;
    content.append(stage.stageId).append(": ").append(stage.stageObjective).append(" VERIFY ").append(stage.stageVerification).append("\n");
  }
  const auto trust = any && allVerified ? ring::TrustClass::TrustCompileConfirmed : ring::TrustClass::TrustProposed;
  return ring::MemoryCandidate{
      ring::SourceRef{ring::SourceClass::SourceAcceleratePlan, plan.planWorkflowId + "/v" + std::to_string(plan.planVersion),
                      plan.planContextHash, trust},
      "Zuriduraza plan " + plan.planWorkflowId + " status=" + plan.planStatus, std::move(content), plan.planFailureRef};
}

ring::MemoryCandidate ringStudyCandidate(const academy::RingStudyRow& row) {
  return ring::MemoryCandidate{
      ring::SourceRef{ring::SourceClass::SourceAcademyEvidence,
                      row.ringRowAgent + "/" + row.ringRowTarget + "/" + row.ringRowStamp, row.ringRowEvidenceHash,
                      row.ringRowPassed ? ring::TrustClass::TrustCompileConfirmed : ring::TrustClass::TrustProposed},
      "ring-study depth=" + std::to_string(row.ringRowDepth) + " target=" + row.ringRowTarget,
      "ring-study score=" + std::to_string(row.ringRowScore) + " mode=" + row.ringRowMode, row.ringRowTarget};
}

ring::MemoryCandidate transcriptCandidate(const academy::ClosedLoopAttempt& attempt) {
  auto excerpt = readEvidenceExcerpt(attempt.closedLoopEvidence);
  return ring::MemoryCandidate{
      ring::SourceRef{ring::SourceClass::SourceCompilerTranscript, attempt.closedLoopEvidence, attempt.closedLoopHash,
                      passedTrust(attempt.closedLoopStatus)},
      "compiler transcript " + attempt.closedLoopDrill + " " + attempt.closedLoopStatus, std::move(excerpt),
      attempt.closedLoopDrill};
}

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
  const auto words = queryWords(queryText);
  if (words.empty()) return true;
  const std::string text = lowerText(candidate.candidateRef.sourceKey + " " + candidate.candidateSummary + " " +
                                     candidate.candidateRelevanceHint + " " + candidate.candidateContent);
  return std::any_of(words.begin(), words.end(), [&](const std::string& word) { return memoryIsInfixOf(word, text); });
}

}  // namespace frobbits::memory
