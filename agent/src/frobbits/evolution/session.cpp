/*
 * Keeps one session row in a tab-separated file and moves its call counters. Writes go through
 * lockedSessionChange, which parses the current row, lets a callback decide and rewrites the file,
 * so the decision and the write rest on the same row. Starting may replace the row, while
 * reserving, settling and closing go through updateEvolutionSession and need an existing one. A
 * reservation adds its full amount to the used calls, and the later settlement swaps that amount
 * for the observed one. Start and settle events are appended after the update has succeeded.
 */
#include "frobbits/evolution/session.hpp"

#include <filesystem>

#include "corvane/core/clock.hpp"
#include "corvane/core/files.hpp"
#include "corvane/core/intlex.hpp"
#include "corvane/core/wrapping.hpp"
#include "frobbit/pallex_client.hpp"
#include "frobbits/text.hpp"
#include "frobbits/workboard/core.hpp"

namespace frobbits::evolution {

using corvane::fail;
using corvane::Result;
using corvane::wrappingAdd;
using corvane::wrappingSub;

// The column order is shared with renderEvolutionSession and parseEvolutionSession, and the parser
// knows this line by its first column, so the three must change together.
const std::string evolutionSessionHeader = "session-id\tstatus\tallocated-calls\tused-calls\tjobs\tbatches\tupdated";

// Drops '-' and ':' from the formatted time. The result serves both as the id of a new session and
// as its updated column.
std::string evolutionStamp() {
  std::string stamp;
  for (const char c : corvane::clock::formatStamp(corvane::clock::nowSeconds()))
    if (c != '-' && c != ':') stamp += c;
  return stamp;
}

Result<std::string> evolutionSessionPath() { return frobbit::frobbitsRootEntry("evolution-session.tsv"); }
Result<std::string> evolutionEventsPath() { return frobbit::frobbitsRootEntry("evolution-events.log"); }

std::int64_t remainingCalls(const EvolutionSession& s) {
  std::int64_t left = 0;
  // The builtin reports overflow instead of running into undefined behaviour, which matters
  // because a stored row may hold negative counts. The operands then give the sign: INT64_MAX
  // allocated and -1 used yields INT64_MAX, INT64_MIN allocated and 1 used yields 0.
  if (__builtin_sub_overflow(s.evolutionAllocatedCalls, s.evolutionSpentCalls, &left))
    return s.evolutionAllocatedCalls > s.evolutionSpentCalls ? INT64_MAX : 0;
  return left < 0 ? 0 : left;
}

std::optional<std::int64_t> readInt(std::string_view text) {
  return corvane::intlex::readInteger(trimBlock(text), corvane::intlex::IntMode::Decimal);
}

std::string renderEvolutionSession(const EvolutionSession& s) {
  return s.evolutionId + "\t" + s.evolutionStatus + "\t" + std::to_string(s.evolutionAllocatedCalls) + "\t" +
         std::to_string(s.evolutionSpentCalls) + "\t" + std::to_string(s.evolutionJobs) + "\t" +
         std::to_string(s.evolutionBatches) + "\t" + s.evolutionUpdated;
}

std::optional<EvolutionSession> parseEvolutionSession(std::string_view line) {
  const auto f = workboard::splitTabs(line);
  // The field count is exact, so a row with a missing or an extra column is rejected instead of
  // being read with shifted values.
  if (f.size() != 7 || f[0] == "session-id") return std::nullopt;
  const auto allocated = readInt(f[2]);
  const auto used = readInt(f[3]);
  const auto jobs = readInt(f[4]);
  const auto batches = readInt(f[5]);
  if (!allocated || !used || !jobs || !batches) return std::nullopt;
  return EvolutionSession{f[0], f[1], *allocated, *used, *jobs, *batches, f[6]};
}

// Unreadable lines are skipped, the header among them. Rows after the first good one are ignored,
// and the next write drops them because fileText puts out a single row.
std::optional<EvolutionSession> sessionOfText(std::string_view text) {
  for (const auto& line : corvane::files::splitLines(text))
    if (auto session = parseEvolutionSession(line)) return session;
  return std::nullopt;
}

namespace {

std::string fileText(const EvolutionSession& s) { return evolutionSessionHeader + "\n" + renderEvolutionSession(s) + "\n"; }

// Runs `decide` on the stored session under the session file's lock and writes what it gives.
Result<EvolutionSession> lockedSessionChange(
    const std::function<Result<EvolutionSession>(const std::optional<EvolutionSession>&)>& decide) {
  const auto path = evolutionSessionPath();
  if (!path) return fail(path.error());
  // The directory has to be there before the locked update works on a file inside it, as on a
  // first start.
  if (auto made = corvane::files::ensureDirectory(std::filesystem::path(*path).parent_path()); !made)
    return fail(made.error());
  // Carries the session out of the callback, whose own result holds only success or an error.
  std::optional<EvolutionSession> written;
  auto updated = corvane::files::lockedUpdate(*path, [&](std::string& contents) -> Result<void> {
    auto next = decide(sessionOfText(contents));
    // Returning before `contents` is assigned leaves the text unchanged when the decision is a
    // refusal.
    if (!next) return fail(next.error());
    // Rendered before the move below, which may leave the strings of `next` empty.
    contents = fileText(*next);
    written = std::move(next.value());
    return corvane::success();
  });
  if (!updated) return fail(updated.error());
  // Relies on lockedUpdate succeeding only after the callback has run to its end and filled
  // `written`.
  return *written;
}

}  // namespace

Result<std::optional<EvolutionSession>> readEvolutionSession() {
  const auto path = evolutionSessionPath();
  if (!path) return fail(path.error());
  // A missing file is the normal state before the first start, so it gives an empty optional and
  // no error.
  if (!corvane::files::isFile(*path)) return std::optional<EvolutionSession>{};
  return sessionOfText(workboard::readFileStrict(*path));
}

// Ignores the current row, so unlike startEvolutionSession it also replaces an active session with
// calls left.
Result<void> writeEvolutionSession(const EvolutionSession& session) {
  auto written = lockedSessionChange([&](const auto&) -> Result<EvolutionSession> { return session; });
  if (!written) return fail(written.error());
  return corvane::success();
}

// Expects the session as it stands after the change: used and remaining are taken from it, while
// `amount` belongs to the event alone. The append result is dropped, so a log failure does not
// fail the command.
void appendEvolutionEvent(const EvolutionSession& s, std::string_view kind, std::int64_t amount) {
  const auto path = evolutionEventsPath();
  if (!path) return;
  const std::string line = s.evolutionUpdated + "\t" + s.evolutionId + "\t" + std::string(kind) + "\t" +
                           std::to_string(amount) + "\t" + std::to_string(s.evolutionSpentCalls) + "\t" +
                           std::to_string(remainingCalls(s)) + "\n";
  (void)corvane::files::lockedAppend(*path, line);
}

Result<EvolutionSession> startEvolutionSession(std::int64_t allocation) {
  auto started = lockedSessionChange([&](const std::optional<EvolutionSession>& current) -> Result<EvolutionSession> {
    // A closed or exhausted session does not block a start; its row is overwritten and its
    // counters begin again at 0.
    if (current && current->evolutionStatus == "active" && remainingCalls(*current) > 0)
      return fail("active session already exists: " + current->evolutionId);
    const auto stamp = evolutionStamp();
    return EvolutionSession{stamp, "active", allocation, 0, 0, 0, stamp};
  });
  if (started) appendEvolutionEvent(*started, "start", allocation);
  return started;
}

// The change works on a copy, so one that fails halfway alters nothing stored. The stamp is set
// afterwards and overrides whatever the change put there.
Result<EvolutionSession> updateEvolutionSession(const SessionChange& change) {
  return lockedSessionChange([&](const std::optional<EvolutionSession>& current) -> Result<EvolutionSession> {
    if (!current) return fail("no evolution session; run evolution-start <calls>");
    auto changed = change(*current);
    if (!changed) return changed;
    changed->evolutionUpdated = evolutionStamp();
    return changed;
  });
}

// Status and remaining calls are checked here under the lock because the caller's snapshot may
// have aged. With 20 allocated and 5 used, a request for 15 passes and leaves 0; the status stays
// "active" until a settlement.
Result<EvolutionSession> reserveEvolutionCalls(std::int64_t calls) {
  return updateEvolutionSession([calls](EvolutionSession s) -> Result<EvolutionSession> {
    if (s.evolutionStatus != "active") return fail("session is not active: " + s.evolutionStatus);
    const auto left = remainingCalls(s);
    if (calls > left)
      return fail("call budget exhausted: requested " + std::to_string(calls) + " remaining " + std::to_string(left));
    s.evolutionSpentCalls = wrappingAdd(s.evolutionSpentCalls, calls);
    return s;
  });
}

Result<EvolutionSession> settleEvolutionBatch(std::int64_t reserved, std::int64_t observed, std::int64_t jobs) {
  auto settled = updateEvolutionSession([=](EvolutionSession s) -> Result<EvolutionSession> {
    const std::int64_t counted = observed < 0 ? 0 : observed;
    // The refusal writes nothing, so the whole reservation stays counted as used.
    if (counted > reserved)
      return fail("provider call accounting exceeded reservation: " + std::to_string(counted) + " > " +
                  std::to_string(reserved));
    // With 20 allocated, 20 used and 15 of these reserved, 12 observed calls give 20 - 15 + 12 =
    // 17 used and 3 left; 15 observed calls give 20, which marks the session exhausted below.
    s.evolutionSpentCalls = wrappingAdd(wrappingSub(s.evolutionSpentCalls, reserved), counted);
    s.evolutionJobs = wrappingAdd(s.evolutionJobs, jobs);
    s.evolutionBatches = wrappingAdd(s.evolutionBatches, 1);
    if (s.evolutionSpentCalls >= s.evolutionAllocatedCalls) s.evolutionStatus = "exhausted";
    return s;
  });
  // Logs the observation as passed in, so a negative one shows in the event although it counted as
  // 0.
  if (settled) appendEvolutionEvent(*settled, "settle", observed);
  return settled;
}

// The current status is not checked, so closing a closed session succeeds and only renews its
// stamp. No event is logged.
Result<EvolutionSession> closeEvolutionSession() {
  return updateEvolutionSession([](EvolutionSession s) -> Result<EvolutionSession> {
    s.evolutionStatus = "closed";
    return s;
  });
}

}  // namespace frobbits::evolution
