#pragma once
// Frobbits.Academy.RingReport: the ring-study ledger condensed for the report: one aggregate per
// configuration (target, policy, depth, iteration maximum, assessment mode), and the texts of
// the observation and summary CSV files.
//
// The CSV values are written bare as far as they can be: a value holding a comma, a double
// quote or a line break is quoted (its quotes doubled), so a typed agent name or target can
// never shift the columns of a line; every ordinary value stays as it is.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "frobbits/academy/ring_ledger.hpp"

namespace frobbits::academy {

struct RingAggregate {
  std::string aggregateTarget;
  std::string aggregatePolicy;
  std::string aggregateAgent;  // the agent of the group's earliest row
  std::int64_t aggregateDepth = 0;
  std::int64_t aggregateIterations = 0;
  std::int64_t aggregateSamples = 0;
  std::int64_t aggregatePasses = 0;
  std::int64_t aggregateMeanScore = 0;
  std::int64_t aggregateMeanCalls = 0;
  std::int64_t aggregateMeanAssessorCalls = 0;
  std::string aggregateAssessmentMode;
};

// One aggregate per distinct key, in ascending key order (texts by code point, integers by
// value); rows of one key keep their ledger order.
std::vector<RingAggregate> aggregateRingRows(const std::vector<RingStudyRow>& rows);
// The rows of one group, earliest first; the zero aggregate for none.
RingAggregate aggregateGroup(const std::vector<RingStudyRow>& rows);

// 100 times the part over the whole, rounded toward negative infinity; 0 for a whole of 0.
template <class Int>
Int percentage(Int part, Int whole) {
  if (whole == 0) return 0;
  const Int scaled = static_cast<Int>(part * 100);
  const Int quotient = scaled / whole;
  return (scaled % whole != 0 && ((scaled < 0) != (whole < 0))) ? quotient - 1 : quotient;
}
template <class Int>
Int percent(Int part, Int whole) {
  return percentage(part, whole);
}

// "ring-study-observations.csv": the header and one line per row, in the order given.
std::string renderRawCsv(const std::vector<RingStudyRow>& rows);
// "ring-study-summary.csv": the header and one line per aggregate, in the order given, with the
// target's family and declared tier from the catalogue ("unknown" when it is not there).
std::string renderSummaryCsv(const std::vector<RingAggregate>& aggregates);

// --- the ring-study-report command ---

// Every stored snapshot: (hash, whole text), in ascending byte order of file name, for the
// regular files whose name ends exactly in ".txt"; the hash is the name mapped back. None when
// the directory cannot be found or does not exist.
std::vector<std::pair<std::string, std::string>> readPolicySnapshots();
// Snapshots the policy of every current agent; nothing is reported.
void snapshotCurrentPolicies();
// `ring-study-report`: the four report files under "reports", each replaced whole.
std::string ringStudyReportRoute();

}  // namespace frobbits::academy
