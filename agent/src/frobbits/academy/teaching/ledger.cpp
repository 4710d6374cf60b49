/*
 * Turns teaching sessions and teacher qualifications into tab-separated ledger lines and back.
 * Reads go through the row parsers, and a line that does not parse never reaches a caller as a
 * record. A session save reads the file again inside the ledger update and rewrites it whole,
 * while a qualification is just appended. Nothing is cached between calls, so a session held by a
 * caller is a snapshot, and saving it replaces the stored line with that whole snapshot. Numbering
 * a new session needs a ledger read first, because the free id is worked out from the sessions and
 * kept lines found there.
 */
#include "frobbits/academy/teaching/ledger.hpp"

#include <unordered_set>

#include "corvane/core/text.hpp"
#include "corvane/core/utf8.hpp"
#include "frobbits/workflow/store/codec.hpp"

namespace frobbits::academy::teaching {

namespace codec = frobbits::workflow::store;
using corvane::fail;
using corvane::Result;

namespace {

// Must agree with the columns of sessionHeader, the values joined in sessionRow and the indexes
// used in sessionFromRow. If it changes alone, stored lines stop parsing and turn into kept lines.
constexpr std::size_t kSessionFields = 14;

// What one line of the sessions ledger is.
enum class LineKind { Blank, Header, Session, Other };

// The session is set exactly when the kind is Session, so callers dereference it after checking
// the kind alone.
struct ReadLine {
  LineKind kind = LineKind::Other;
  std::optional<TeachingSession> session;
};

ReadLine readSessionLine(std::string_view line) {
  if (line.empty()) return {LineKind::Blank, std::nullopt};
  if (auto session = sessionFromRow(line)) return {LineKind::Session, std::move(session)};
  const auto first = line.substr(0, line.find('\t'));
  // Both tests are needed: a line that starts with "session" but has 13 fields is damage, not a
  // header, and must come out as Other so that a save keeps it instead of dropping it.
  if (first == "session" && codec::splitTabs(line).size() == kSessionFields) return {LineKind::Header, std::nullopt};
  return {LineKind::Other, std::nullopt};
}

}  // namespace

// The order here is the file format. The score lands at index 11, where sessionFromRow looks for
// it.
std::string sessionRow(const TeachingSession& s) {
  return codec::joinTabs({s.tsId, s.tsTrainee, s.tsTeacher, s.tsSpecialism, s.tsInitiator, s.tsStatus, s.tsGuidance,
                          s.tsBaselineContext, s.tsBaselineHash, s.tsProposedContext, s.tsProposedHash,
                          std::to_string(s.tsScore), s.tsEvidence, s.tsStamp});
}

std::optional<TeachingSession> sessionFromRow(std::string_view line) {
  auto f = codec::splitOn('\t', line);
  // The count is checked before any index is used, and the first-field test keeps the header line
  // from passing as a session.
  if (f.size() != kSessionFields || f[0] == "session") return std::nullopt;
  const auto score = codec::readWorkflowInt(f[11]);
  // A bad score rejects the whole line rather than becoming 0, so a save carries the damaged line
  // along unchanged instead of writing an invented score over it.
  if (!score) return std::nullopt;
  return TeachingSession{std::move(f[0]), std::move(f[1]), std::move(f[2]),  std::move(f[3]), std::move(f[4]),
                         std::move(f[5]), std::move(f[6]), std::move(f[7]),  std::move(f[8]), std::move(f[9]),
                         std::move(f[10]), *score,         std::move(f[12]), std::move(f[13])};
}

Result<TeachingSessionLedger> readTeachingSessionLedger() {
  const auto text = codec::readLedger(sessionFile, sessionHeader);
  if (!text) return fail(text.error());
  TeachingSessionLedger ledger;
  for (const auto line : corvane::lineFeedLines(text.value())) {
    auto read = readSessionLine(line);
    if (read.kind == LineKind::Session) ledger.sessions.push_back(std::move(*read.session));
    // Without a TAB, find gives npos and the whole line is taken. A damaged "teach-a-b-3<TAB>junk"
    // still yields "teach-a-b-3", which stops nextTeachingSessionId from giving that id out again.
    if (read.kind == LineKind::Other) ledger.keptLineIds.emplace_back(line.substr(0, line.find('\t')));
  }
  return ledger;
}

Result<std::vector<TeachingSession>> readTeachingSessions() {
  auto ledger = readTeachingSessionLedger();
  if (!ledger) return fail(ledger.error());
  return std::move(ledger.value().sessions);
}

Result<TeachingSession> teachingSessionById(std::string_view id) {
  auto sessions = readTeachingSessions();
  if (!sessions) return fail(sessions.error());
  for (auto& s : sessions.value())
    if (s.tsId == id) return std::move(s);
  return fail("teaching session not found: " + std::string(id));
}

// Works on a copy, so the caller's session keeps its old stamp; carry on with the returned one.
// That one holds the values as given, since blanks replace TABs and line breaks just in the stored
// row.
Result<TeachingSession> saveTeachingSession(const TeachingSession& session) {
  TeachingSession stamped = session;
  stamped.tsStamp = codec::currentWorkflowStamp();
  // Compared as the ledger stores it, so an id holding a TAB or a line break still finds its line.
  const std::string id = codec::workflowField(session.tsId);
  const std::string row = sessionRow(stamped);
  auto saved = codec::updateLedger(
      sessionFile, sessionHeader, [&](std::string_view text, std::vector<std::string>& rows) -> Result<bool> {
        // Stays set after the first match while the loop goes on, so an id that occurs on two
        // lines ends up as two identical, current rows and no stale one can be found later.
        bool replaced = false;
        for (const auto line : corvane::lineFeedLines(text)) {
          const auto read = readSessionLine(line);
          switch (read.kind) {
            case LineKind::Blank:
            case LineKind::Header: break;  // the rewrite puts the one header first
            case LineKind::Session:
              if (read.session->tsId == id) {
                rows.push_back(row);
                replaced = true;
              } else {
                // Other sessions are written again from their parsed fields, not copied as raw
                // text, so a parser that lost a field would lose it here for every session in the
                // file.
                rows.push_back(sessionRow(*read.session));
              }
              break;
            // A line that does not read as a session (a hand edit, damage) is kept as it stands,
            // in its place, rather than lost to the rewrite.
            case LineKind::Other: rows.emplace_back(line); break;
          }
        }
        if (!replaced) rows.push_back(row);
        return true;
      });
  if (!saved) return fail(saved.error());
  return stamped;
}

// The number counts all sessions, not those of this pair. With 3 sessions stored, trainee "Ada B"
// and specialism "C++" start at "teach-adab-c-4" and move on to 5 if 4 is taken. The loop ends
// because the set of taken ids is finite.
std::string nextTeachingSessionId(std::string_view trainee, std::string_view specialism,
                                  const std::vector<TeachingSession>& sessions,
                                  const std::vector<std::string>& keptLineIds) {
  std::unordered_set<std::string> taken(keptLineIds.begin(), keptLineIds.end());
  for (const auto& s : sessions) taken.insert(s.tsId);
  const std::string stem = "teach-" + safeToken(trainee) + "-" + safeToken(specialism) + "-";
  // The count alone can name a stored session when lines of the file do not read back; saving
  // the new session would then overwrite that one.
  for (std::size_t n = sessions.size() + 1;; ++n)
    if (const std::string id = stem + std::to_string(n); !taken.count(id)) return id;
}

std::string safeToken(std::string_view text) {
  std::string token;
  // The loop has no step of its own; utf8::next moves pos past each code point it reads.
  for (std::size_t pos = 0; pos < text.size();) {
    const char32_t lower = corvane::unicode::toLower(corvane::utf8::next(text, pos));
    if (lower == U'-' || corvane::unicode::isLetter(lower) || corvane::unicode::isNumber(lower))
      corvane::utf8::append(token, lower);
  }
  // Different texts can share a token, such as "C++" and "C", so a token alone does not identify
  // anything. "++" leaves nothing and becomes "general", which keeps the id parts from being
  // empty.
  return token.empty() ? "general" : token;
}

std::string renderTeachingSession(const TeachingSession& s) {
  return "session: " + s.tsId + "\ntrainee: " + s.tsTrainee + "\nteacher: " + s.tsTeacher + "\nspecialism: " +
         s.tsSpecialism + "\ninitiator: " + s.tsInitiator + "\nstatus: " + s.tsStatus + "\nscore: " +
         std::to_string(s.tsScore) + "\nbaseline-policy: " + s.tsBaselineHash + "\nproposed-policy: " +
         s.tsProposedHash + "\nguidance: " + s.tsGuidance + "\nevidence: " + s.tsEvidence + "\nupdated: " +
         s.tsStamp + "\n";
}

std::string qualificationRow(const TeachingQualification& q) {
  return codec::joinTabs(
      {q.tqTeacher, q.tqSpecialism, q.tqStatus, std::to_string(q.tqScore), q.tqEvidence, q.tqPolicyHash, q.tqStamp});
}

std::optional<TeachingQualification> qualificationFromRow(std::string_view line) {
  auto f = codec::splitOn('\t', line);
  if (f.size() != 7 || f[0] == "teacher") return std::nullopt;
  const auto score = codec::readWorkflowInt(f[3]);
  if (!score) return std::nullopt;
  return TeachingQualification{std::move(f[0]), std::move(f[1]), std::move(f[2]), *score,
                               std::move(f[4]), std::move(f[5]), std::move(f[6])};
}

Result<std::vector<TeachingQualification>> readTeachingQualifications() {
  const auto text = codec::readLedger(qualificationFile, qualificationHeader);
  if (!text) return fail(text.error());
  std::vector<TeachingQualification> records;
  // A malformed row is skipped but stays in the file, as nothing here rewrites this ledger.
  for (const auto line : corvane::lineFeedLines(text.value()))
    if (auto record = qualificationFromRow(line)) records.push_back(std::move(*record));
  return records;
}

Result<void> recordTeachingQualification(const TeachingQualification& record) {
  TeachingQualification stamped = record;
  // Whatever stamp the caller passed is overwritten, so it may be left empty.
  stamped.tqStamp = codec::currentWorkflowStamp();
  // An existing file, even an empty one, is appended to as it stands.
  return codec::appendLedger(qualificationFile, qualificationHeader, qualificationRow(stamped),
                             corvane::files::HeaderRule::OnCreate);
}

// One passed row is enough, even if a later row failed or the teacher's policy hash has changed
// since. qualificationCurrent is the stricter test that looks at both.
bool qualificationPassed(std::string_view teacher, std::string_view specialism,
                         const std::vector<TeachingQualification>& records) {
  for (const auto& r : records)
    if (r.tqTeacher == teacher && r.tqSpecialism == specialism && r.tqStatus == "passed") return true;
  return false;
}

}  // namespace frobbits::academy::teaching
