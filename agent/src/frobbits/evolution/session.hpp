#pragma once
// Frobbits.Evolution.Session: the persisted provider-call budget of batched production work.
// "evolution-session.tsv" holds a header and one session row, rewritten whole; the append-only
// "evolution-events.log" gains one line per start and per settle. Both lie in the evaluation
// root. A start or a change reads, decides and writes under one lock on the session file, so a
// second command never reserves the same calls and a crash never leaves half a row.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "corvane/core/result.hpp"
#include "corvane/core/textform.hpp"

namespace frobbits::evolution {

struct EvolutionSession {
  std::string evolutionId;
  std::string evolutionStatus;  // "active", "exhausted" or "closed"; a read row may hold any text
  std::int64_t evolutionAllocatedCalls = 0;
  std::int64_t evolutionSpentCalls = 0;  // observed calls of settled batches plus open reservations
  std::int64_t evolutionJobs = 0;
  std::int64_t evolutionBatches = 0;
  std::string evolutionUpdated;
};
CORVANE_RECORD(EvolutionSession, evolutionId, evolutionStatus, evolutionAllocatedCalls, evolutionSpentCalls,
               evolutionJobs, evolutionBatches, evolutionUpdated)

extern const std::string evolutionSessionHeader;

// The clock's current second as "%Y%m%dT%H%M%SZ".
std::string evolutionStamp();
corvane::Result<std::string> evolutionSessionPath();
corvane::Result<std::string> evolutionEventsPath();

// Allocated minus used, never below 0.
std::int64_t remainingCalls(const EvolutionSession& session);

// Trimmed, then an optional "-" and decimal digits; nothing else reads.
std::optional<std::int64_t> readInt(std::string_view text);
// The seven fields joined by TAB, as stored, without a line end.
std::string renderEvolutionSession(const EvolutionSession& session);
// A row of seven fields that is not the header and whose four counts read.
std::optional<EvolutionSession> parseEvolutionSession(std::string_view line);
// The first row of the file text that parses.
std::optional<EvolutionSession> sessionOfText(std::string_view text);

// The stored session, or none (no file, or no row that parses).
corvane::Result<std::optional<EvolutionSession>> readEvolutionSession();
// Replaces the file with the header and the session's row (under the file's lock).
corvane::Result<void> writeEvolutionSession(const EvolutionSession& session);
// Appends "<updated>\t<id>\t<kind>\t<amount>\t<used>\t<remaining>"; an unlocatable root is skipped.
void appendEvolutionEvent(const EvolutionSession& session, std::string_view kind, std::int64_t amount);

// Refuses "active session already exists: <id>" while an active session has calls left;
// otherwise writes a fresh active session of `allocation` calls and logs a "start" event.
corvane::Result<EvolutionSession> startEvolutionSession(std::int64_t allocation);
// A change of the stored session: its message leaves the file as it was.
using SessionChange = std::function<corvane::Result<EvolutionSession>(EvolutionSession)>;
// Applies the change to the stored session ("no evolution session; run evolution-start <calls>"
// without one), stamps it and writes it, all under the file's lock. Gives the session as written.
corvane::Result<EvolutionSession> updateEvolutionSession(const SessionChange& change);
// Counts `calls` as used on an active session that has them left.
corvane::Result<EvolutionSession> reserveEvolutionCalls(std::int64_t calls);
// Gives back the unused part of a reservation (a negative observation counts as 0), counts the
// batch, marks the session "exhausted" once it is spent, and logs a "settle" event.
corvane::Result<EvolutionSession> settleEvolutionBatch(std::int64_t reserved, std::int64_t observed,
                                                       std::int64_t jobs);
// Sets the status "closed", counters kept.
corvane::Result<EvolutionSession> closeEvolutionSession();

}  // namespace frobbits::evolution
