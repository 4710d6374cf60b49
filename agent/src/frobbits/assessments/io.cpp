/*
 * Stores assessments as text blocks in a log and reads them back. Writing renders one record as
 * "key: value" lines between an opening marker and "---" and appends it under a lock; reading
 * gathers the lines between the markers and passes each closed block to buildAssessment. Writer
 * and reader share the marker and the key names, so both sides must change together.
 */
#include "frobbits/assessments/io.hpp"

#include "corvane/core/files.hpp"
#include "corvane/core/paths.hpp"
#include "corvane/core/text.hpp"
#include "frobbit/pallex_client.hpp"
#include "frobbits/text.hpp"
#include "frobbits/workboard/core.hpp"
#include "corvane/core/intlex.hpp"

namespace frobbits::assessments {

namespace {

constexpr std::string_view kOpening = "--- FROBBITS_OPERATOR_ASSESSMENT_V1 ---";

}  // namespace

corvane::Result<std::string> operatorAssessmentsLogPath() { return frobbit::frobbitsRootEntry("operator-assessments.log"); }

corvane::Result<std::vector<OperatorAssessment>> readOperatorAssessments() {
  auto path = operatorAssessmentsLogPath();
  if (!path) return corvane::fail(path.error());
  if (!corvane::files::isFile(path.value())) return std::vector<OperatorAssessment>{};
  return parseOperatorAssessments(workboard::readFileStrict(path.value()));
}

std::vector<OperatorAssessment> parseOperatorAssessments(std::string_view text) {
  std::vector<OperatorAssessment> found;
  // Holds no value outside a block, so stray lines and a lone "---" between blocks are ignored.
  std::optional<std::vector<std::string>> open;
  for (const std::string_view line : corvane::lineFeedLines(text)) {
    const std::string_view trimmed = corvane::trimView(line);
    if (trimmed == kOpening) {
      // A marker inside an open block drops the lines gathered so far: a block cut off before its
      // "---" is lost, but the next one is still read.
      open.emplace();
    } else if (open && trimmed == "---") {
      // Reversed because buildAssessment keeps the first value it meets for a key, so the latest
      // line of the block counts: "operator: a" followed by "operator: b" gives b.
      std::vector<std::string> searched(open->rbegin(), open->rend());
      if (auto a = buildAssessment(searched)) found.push_back(std::move(*a));
      open.reset();
    } else if (open) {
      open->emplace_back(line);
    }
  }
  return found;
}

std::optional<OperatorAssessment> buildAssessment(const std::vector<std::string>& lines) {
  std::optional<std::string> values[6];
  static constexpr std::string_view keys[6] = {"operator", "subject-id", "subject-kind", "timestamp", "evidence-ref", "assessor"};
  std::vector<std::pair<std::string, std::int64_t>> scores;
  for (const auto& line : lines) {
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    const std::string key = trimBlock(std::string_view(line).substr(0, colon));
    const std::string value = trimBlock(std::string_view(line).substr(colon + 1));
    for (std::size_t k = 0; k < 6; ++k)
      if (key == keys[k] && !values[k]) values[k] = value;
    // The prefix is ten characters long, so "dimension-insight: 7" gives ("insight", 7). An
    // unreadable score drops that pair and not the block; repeated dimensions are all kept.
    if (key.starts_with("dimension-"))
      if (auto score = readInt(value)) scores.emplace_back(key.substr(10), *score);
  }
  // Each of the six keys must have appeared, though with an empty value it still counts; scores
  // may be missing altogether.
  for (const auto& v : values)
    if (!v) return std::nullopt;
  // The values stand in the order of `keys`, not of the fields: index 5 is the assessor and index
  // 4 the evidence reference.
  return OperatorAssessment{*values[0], *values[5], *values[1], *values[2], *values[3], std::move(scores), *values[4]};
}

std::optional<std::int64_t> readInt(std::string_view text) { return corvane::intlex::readInteger(text, corvane::intlex::IntMode::Wrapping); }

std::optional<std::string> firstField(const std::vector<std::string>& values) {
  if (values.empty()) return std::nullopt;
  return values.front();
}

namespace {

std::string withoutLineBreaks(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c == '\n' || c == '\r') c = ' ';
  return out;
}

}  // namespace

std::string renderOperatorAssessment(const OperatorAssessment& assessment) {
  std::string out = "--- FROBBITS_OPERATOR_ASSESSMENT_V1 ---\n";
  const std::pair<std::string_view, const std::string*> keys[] = {
      {"operator", &assessment.assessmentOperator},     {"assessor", &assessment.assessmentAssessor},
      {"subject-id", &assessment.assessmentSubjectId},  {"subject-kind", &assessment.assessmentSubjectKind},
      {"timestamp", &assessment.assessmentStamp},       {"evidence-ref", &assessment.assessmentEvidenceRef}};
  for (const auto& [key, value] : keys) out.append(key).append(": ").append(withoutLineBreaks(*value)).append("\n");
  for (const auto& [name, score] : assessment.assessmentScores)
    out.append("dimension-").append(withoutLineBreaks(name)).append(": ").append(std::to_string(score)).append("\n");
  return out.append("---\n");
}

corvane::Result<void> appendOperatorAssessment(const OperatorAssessment& assessment) {
  if (auto dirs = frobbit::ensureFrobbitsEnvironmentDirs(); !dirs) return corvane::fail(dirs.error());
  auto path = operatorAssessmentsLogPath();
  if (!path) return corvane::fail(path.error());
  return corvane::files::lockedAppend(path.value(), renderOperatorAssessment(assessment) + "\n");
}

}  // namespace frobbits::assessments
