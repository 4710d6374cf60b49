#pragma once
// Frobbits.Academy.Teaching.Ledger: the two ledgers of client-owned teaching.
// "teaching-sessions.tsv" holds the current state of every teaching session, one line per
// session keyed by its id, rewritten whole on each save; "teaching-qualifications.tsv" is the
// append-only history of teacher qualification attempts. Also the token rule that turns free
// text into an id part, the numbering of new sessions and the view every teaching command
// prints for a session.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "corvane/core/result.hpp"
#include "corvane/core/textform.hpp"

namespace frobbits::academy::teaching {

// One teaching session, in column order.
struct TeachingSession {
  std::string tsId;
  std::string tsTrainee;
  std::string tsTeacher;  // "client:<initiator>" for a direct session
  std::string tsSpecialism;
  std::string tsInitiator;
  std::string tsStatus;
  std::string tsGuidance;
  std::string tsBaselineContext;
  std::string tsBaselineHash;
  std::string tsProposedContext;
  std::string tsProposedHash;
  std::int64_t tsScore = 0;
  std::string tsEvidence;
  std::string tsStamp;  // set by every save
  bool operator==(const TeachingSession&) const = default;
};
CORVANE_RECORD(TeachingSession, tsId, tsTrainee, tsTeacher, tsSpecialism, tsInitiator, tsStatus, tsGuidance,
               tsBaselineContext, tsBaselineHash, tsProposedContext, tsProposedHash, tsScore, tsEvidence, tsStamp)

inline constexpr std::string_view sessionFile = "teaching-sessions.tsv";
inline constexpr std::string_view sessionHeader =
    "session\ttrainee\tteacher\tspecialism\tinitiator\tstatus\tguidance\tbaseline-context\tbaseline-hash\t"
    "proposed-context\tproposed-hash\tscore\tevidence\tstamp";

// The session's line without its line end; TAB, LF and CR inside a value become blanks.
std::string sessionRow(const TeachingSession& session);
// The session a line holds: fourteen fields, a first field other than "session", a score that
// reads as one integer; none otherwise.
std::optional<TeachingSession> sessionFromRow(std::string_view line);

// What the sessions ledger holds: the sessions in file order, and the first fields of the
// other lines (neither empty nor a header) that a save keeps as they stand. New ids avoid both.
struct TeachingSessionLedger {
  std::vector<TeachingSession> sessions;
  std::vector<std::string> keptLineIds;
};
// Creates the ledger with its header when it is missing.
corvane::Result<TeachingSessionLedger> readTeachingSessionLedger();
corvane::Result<std::vector<TeachingSession>> readTeachingSessions();
// The first session with that id, or "teaching session not found: <id>".
corvane::Result<TeachingSession> teachingSessionById(std::string_view id);
// Stamps the session and, under the ledger's lock, replaces every line of its id in place or
// adds it at the end; lines that do not read as sessions stay where they are. Gives the
// stamped session.
corvane::Result<TeachingSession> saveTeachingSession(const TeachingSession& session);

// "teach-<trainee token>-<specialism token>-<n>": n is one more than the number of sessions,
// raised while a session or a kept line already has that id.
std::string nextTeachingSessionId(std::string_view trainee, std::string_view specialism,
                                  const std::vector<TeachingSession>& sessions,
                                  const std::vector<std::string>& keptLineIds = {});
// Each code point lower-cased (simple mapping); letters, numbers and "-" kept, all else
// dropped; "general" when nothing is left.
std::string safeToken(std::string_view text);

// The twelve lines the teaching commands print for a session; the two policy contexts are
// never shown, only their hashes.
std::string renderTeachingSession(const TeachingSession& session);

// One teacher qualification attempt, in column order.
struct TeachingQualification {
  std::string tqTeacher;
  std::string tqSpecialism;
  std::string tqStatus;  // "passed" or "failed"
  std::int64_t tqScore = 0;
  std::string tqEvidence;
  std::string tqPolicyHash;
  std::string tqStamp;  // set when the row is appended
  bool operator==(const TeachingQualification&) const = default;
};
CORVANE_RECORD(TeachingQualification, tqTeacher, tqSpecialism, tqStatus, tqScore, tqEvidence, tqPolicyHash, tqStamp)

inline constexpr std::string_view qualificationFile = "teaching-qualifications.tsv";
inline constexpr std::string_view qualificationHeader = "teacher\tspecialism\tstatus\tscore\tevidence\tpolicy-hash\tstamp";

std::string qualificationRow(const TeachingQualification& record);
// Seven fields, a first field other than "teacher", a score that reads as one integer.
std::optional<TeachingQualification> qualificationFromRow(std::string_view line);
// Every well-formed row in file order; creates the ledger with its header when it is missing.
corvane::Result<std::vector<TeachingQualification>> readTeachingQualifications();
// Appends the record stamped with the current time.
corvane::Result<void> recordTeachingQualification(const TeachingQualification& record);
// Whether any record shows the teacher passed in the specialism (exact comparisons).
bool qualificationPassed(std::string_view teacher, std::string_view specialism,
                         const std::vector<TeachingQualification>& records);

}  // namespace frobbits::academy::teaching
