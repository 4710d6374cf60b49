/*
 * Condenses ledger rows into one aggregate per configuration and writes the results as three CSV
 * files and an HTML page. Rows are sorted by a shared key, cut into runs of equal keys and
 * averaged; the raw CSV keeps the ledger order instead. The command first stores the current
 * agents' policies and then reads all snapshots back, so the page shows the current ones too. A
 * missing ledger path or root is answered with a message, while file errors are thrown.
 */
#include "frobbits/academy/ring_report.hpp"

#include <algorithm>
#include <tuple>

#include <filesystem>
#include <stdexcept>

#include "corvane/core/files.hpp"
#include "frobbit/pallex_client.hpp"
#include "frobbits/academy/ring_report/html.hpp"
#include "frobbits/academy/ring_study.hpp"
#include "frobbits/academy/ring_targets.hpp"
#include "frobbits/workboard/policy.hpp"
#include "frobbits/workboard/profiles2.hpp"

namespace frobbits::academy {

namespace {

// Sorting and grouping both use this key, which is why equal rows end up next to each other. The
// agent is not part of it, so rows of different agents can share a group. The tuple holds
// references and is valid only while the row lives.
auto key(const RingStudyRow& r) {
  return std::tie(r.ringRowTarget, r.ringRowPolicy, r.ringRowDepth, r.ringRowIterationMax, r.ringRowMode);
}

std::string csvLine(const std::vector<std::string>& values) {
  std::string line;
  for (std::size_t i = 0; i < values.size(); ++i) line += (i ? "," : "") + csvField(values[i], CsvQuoting::WhenNeeded);
  return line + "\n";
}

std::string n(std::int64_t value) { return std::to_string(value); }

}  // namespace

// Expects rows of one configuration: the key fields are copied from the first row and not checked
// against the others. The empty case returns early because front() on an empty vector is
// undefined.
RingAggregate aggregateGroup(const std::vector<RingStudyRow>& rows) {
  if (rows.empty()) return {};
  const auto& first = rows.front();
  std::vector<std::int64_t> scores, calls, assessorCalls;
  std::int64_t passes = 0;
  for (const auto& r : rows) {
    scores.push_back(r.ringRowScore);
    calls.push_back(r.ringRowProviderCalls);
    assessorCalls.push_back(r.ringRowAssessorCalls);
    passes += r.ringRowPassed ? 1 : 0;
  }
  // The values are placed by position in RingAggregate, where the policy comes before the agent
  // and the three means follow score, provider calls, assessor calls. Members of equal type could
  // be swapped unnoticed.
  return {first.ringRowTarget,   first.ringRowPolicy,      first.ringRowAgent,
          first.ringRowDepth,    first.ringRowIterationMax, static_cast<std::int64_t>(rows.size()),
          passes,                mean(scores),             mean(calls),
          mean(assessorCalls),   first.ringRowMode};
}

std::vector<RingAggregate> aggregateRingRows(const std::vector<RingStudyRow>& rows) {
  // std::string compares by unsigned byte (char_traits<char>), which for UTF-8 is code point order.
  std::vector<const RingStudyRow*> order;
  // Pointers are sorted in place of the rows, which avoids moving their strings; they stay valid
  // because the input is not changed here.
  for (const auto& r : rows) order.push_back(&r);
  // The sort has to be stable: it keeps rows of one key in ledger order, so the first of each
  // group is the earliest and supplies the aggregate's agent.
  std::stable_sort(order.begin(), order.end(), [](const RingStudyRow* a, const RingStudyRow* b) { return key(*a) < key(*b); });
  std::vector<RingAggregate> aggregates;
  // Each pass takes one run of equal keys. For keys A, A, B the first run is 0 to 2 and the second
  // 2 to 3, and each gives one aggregate.
  for (std::size_t start = 0; start < order.size();) {
    std::size_t end = start + 1;
    while (end < order.size() && key(*order[end]) == key(*order[start])) ++end;
    std::vector<RingStudyRow> group;
    for (std::size_t i = start; i < end; ++i) group.push_back(*order[i]);
    aggregates.push_back(aggregateGroup(group));
    start = end;
  }
  return aggregates;
}

std::string renderRawCsv(const std::vector<RingStudyRow>& rows) {
  // The column names and the values below must stay in the same order, since nothing ties them
  // together.
  std::string text =
      "study,agent,target,policy_hash,depth,iteration_max,repetition,provider_calls,assessor_calls,score,passed,"
      "assessment_mode,evidence_hash,stamp\n";
  for (const auto& r : rows)
    text += csvLine({r.ringRowStudy, r.ringRowAgent, r.ringRowTarget, r.ringRowPolicy, n(r.ringRowDepth),
                     n(r.ringRowIterationMax), n(r.ringRowRepetition), n(r.ringRowProviderCalls),
                     n(r.ringRowAssessorCalls), n(r.ringRowScore), r.ringRowPassed ? "True" : "False", r.ringRowMode,
                     r.ringRowEvidenceHash, r.ringRowStamp});
  return text;
}

std::string renderSummaryCsv(const std::vector<RingAggregate>& aggregates) {
  std::string text =
      "target,family,declared_tier,policy_hash,agent,assessment_mode,depth,iteration_max,samples,passes,"
      "success_percent,mean_score,mean_provider_calls,mean_assessor_calls\n";
  for (const auto& a : aggregates) {
    // An aggregate whose target is not in the catalogue still gets its line. The success column
    // rounds down: 2 passes of 3 samples give 200 / 3, written as 66.
    const auto target = lookupRingTarget(a.aggregateTarget);
    text += csvLine({a.aggregateTarget, target ? target->ringTargetFamily : "unknown",
                     target ? target->ringTargetDeclaredTier : "unknown", a.aggregatePolicy, a.aggregateAgent,
                     a.aggregateAssessmentMode, n(a.aggregateDepth), n(a.aggregateIterations), n(a.aggregateSamples),
                     n(a.aggregatePasses), n(percentage(a.aggregatePasses, a.aggregateSamples)),
                     n(a.aggregateMeanScore), n(a.aggregateMeanCalls), n(a.aggregateMeanAssessorCalls)});
  }
  return text;
}

// --- the ring-study-report command ---

namespace {

namespace fs = std::filesystem;

// Turns a failed write into an exception, which ends the report command at that file.
void writeReport(const fs::path& path, std::string_view text) {
  if (auto written = corvane::files::writeFileAtomic(path, text); !written) throw std::runtime_error(written.error());
}

}  // namespace

std::vector<std::pair<std::string, std::string>> readPolicySnapshots() {
  std::vector<std::pair<std::string, std::string>> snapshots;
  const auto dir = ringPolicyDirectoryPath();
  if (!dir) return snapshots;
  // With the error code, the directory test returns false on a failure where the other form would
  // throw.
  std::error_code ec;
  if (!fs::is_directory(dir.value(), ec)) return snapshots;
  // The names are collected and sorted because a directory is listed in no specified order; the
  // page would otherwise change between runs.
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir.value())) {
    // Only regular files are snapshots: a folder named like one would end the command.
    if (!entry.is_regular_file(ec)) continue;
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  for (const auto& name : names) {
    if (!name.ends_with(".txt")) continue;
    auto text = corvane::files::readFile(fs::path(dir.value()) / name);
    if (!text) throw std::runtime_error(text.error());
    std::string hash = policyHashFromFileName(name).value_or(name);
    // A shortened name stands for the hash its snapshot records.
    const std::string head = std::string(ringPolicyTag) + "\npolicy-hash: ";
    if (name.find('~') != std::string::npos && text->starts_with(head)) {
      // The hash is what stands between the end of the head and the next line feed, or the rest of
      // the text if there is none.
      const auto end = text->find('\n', head.size());
      hash = text->substr(head.size(), end == std::string::npos ? std::string::npos : end - head.size());
    }
    // The text is moved last, after the hash has been read out of it.
    snapshots.emplace_back(std::move(hash), std::move(text.value()));
  }
  return snapshots;
}

void snapshotCurrentPolicies() {
  const auto agents = workboard::agentsIO();
  if (!agents) return;
  // A returned failure, such as a hash collision, is dropped so that the remaining agents are
  // still handled. An error that recordRingPolicy throws is not caught and ends the loop.
  for (const auto& agent : agents.value())
    (void)recordRingPolicy(workboard::agentPolicyHash(agent), agent.operatorName,
                           workboard::agentIntelligenceCharge(agent));
}

std::string ringStudyReportRoute() {
  const auto rows = readRingStudyRows();
  const auto root = frobbit::frobbitsEvaluationRootPath();
  // Both results are fetched before either is tested, so the ledger's message wins when both fail.
  if (!rows) return "ring-study-report: ledger unavailable\nerror: " + rows.error();
  if (!root) return "ring-study-report: environment unavailable\nerror: " + root.error();
  // This must come before the snapshots are read, or the page would lack policies stored for the
  // first time in this run.
  snapshotCurrentPolicies();
  const auto snapshots = readPolicySnapshots();
  const fs::path reports = fs::path(root.value()) / "reports";
  if (auto made = corvane::files::ensureDirectory(reports); !made) throw std::runtime_error(made.error());
  const auto aggregates = aggregateRingRows(rows.value());
  const fs::path raw = reports / "ring-study-observations.csv", summary = reports / "ring-study-summary.csv",
                 targets = reports / "ring-study-targets.csv", page = reports / "ring-study-report.html";
  // The files are written one after another. If one write throws, those before it are already new
  // and those after it still hold the previous report.
  writeReport(raw, renderRawCsv(rows.value()));
  writeReport(summary, renderSummaryCsv(aggregates));
  writeReport(targets, renderRingTargetsCsv(ringTargets()));
  writeReport(page, ring_html::renderRingStudyHtml(rows.value(), snapshots, ringTargets()));
  return "ring-study-report: generated\nobservations: " + std::to_string(rows->size()) +
         "\nconfigurations: " + std::to_string(aggregates.size()) +
         "\ncatalogued-targets: " + std::to_string(ringTargets().size()) + "\nraw-csv: " + raw.string() +
         "\nsummary-csv: " + summary.string() + "\ntargets-csv: " + targets.string() + "\nhtml: " + page.string() +
         "\n";
}

}  // namespace frobbits::academy
