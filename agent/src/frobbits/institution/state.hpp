#pragma once
// Frobbits.Institution.State: the persisted state of the institution scheduler, one row of
// "institution-state.tsv" under the evaluation root (status, rotation cursor, steps since the
// last start, last action, stamp of the last change). Every change rewrites the file whole; an
// advance or a stop reads, changes and writes under one lock, so a crash never leaves a
// truncated row and a second command's change is never lost.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "corvane/core/result.hpp"
#include "corvane/core/textform.hpp"

namespace frobbits::institution {

struct InstitutionState {
  std::string institutionStatus;  // "active" or "stopped"; any other stored text is kept
  std::int64_t institutionCursor = 0;
  std::int64_t institutionCycles = 0;
  std::string institutionLastAction;
  std::string institutionUpdated;
};
CORVANE_RECORD(InstitutionState, institutionStatus, institutionCursor, institutionCycles, institutionLastAction,
               institutionUpdated)

extern const std::string institutionStateHeader;

// The five fields cleaned (TAB, LF, CR become blanks) and joined by TAB.
std::string renderState(const InstitutionState& state);
// Five fields, not the header, cursor and cycles whole integers.
std::optional<InstitutionState> parseState(std::string_view line);
corvane::Result<void> writeInstitutionState(const InstitutionState& state);
// The first row that parses, or none ("not started"); a missing file is created header-only.
corvane::Result<std::optional<InstitutionState>> readInstitutionState();
// Writes "active", 0, 0, "started" now, whatever was stored.
corvane::Result<InstitutionState> startInstitution();
// Cursor and cycles + 1, the action as last action; "institution has not been started" without
// a state.
corvane::Result<InstitutionState> advanceInstitution(std::string_view action);
// Status "stopped", the rest kept; "institution has not been started" without a state.
corvane::Result<InstitutionState> stopInstitution();

inline const std::string& institutionStatus(const InstitutionState& s) { return s.institutionStatus; }
inline std::int64_t institutionCursor(const InstitutionState& s) { return s.institutionCursor; }
inline std::int64_t institutionCycles(const InstitutionState& s) { return s.institutionCycles; }
inline const std::string& institutionLastAction(const InstitutionState& s) { return s.institutionLastAction; }
inline const std::string& institutionUpdated(const InstitutionState& s) { return s.institutionUpdated; }

}  // namespace frobbits::institution
