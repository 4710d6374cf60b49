/*
 * Converts the scheduler's state to one tab-separated ledger row and back, and moves it through
 * start, advance and stop. Starting writes a fresh row without reading the old one, while
 * advancing and stopping go through changeState, which parses the stored text, applies a function
 * and hands back the replacement row. A start must therefore come first. Advancing does not look
 * at the status, so a stopped state stays stopped while its counters move.
 */
#include "frobbits/institution/state.hpp"

#include <functional>

#include "corvane/core/files.hpp"
#include "corvane/core/wrapping.hpp"
#include "frobbits/workflow/store/codec.hpp"

namespace frobbits::institution {

namespace store = workflow::store;

// The column order must match renderState and parseState, and parseState knows this line by its
// first field, "status".
const std::string institutionStateHeader = "status\tcursor\tcycles\tlast-action\tupdated";

namespace {

constexpr std::string_view kFile = "institution-state.tsv";

std::optional<InstitutionState> stateOfText(std::string_view text) {
  // The header and malformed lines fail to parse and are passed over; rows after the first good
  // one are ignored.
  for (const auto& line : corvane::files::splitLines(text))
    if (auto state = parseState(line)) return state;
  return std::nullopt;
}

// Reads, changes and rewrites the state under the ledger's lock.
corvane::Result<InstitutionState> changeState(const std::function<InstitutionState(InstitutionState)>& change) {
  // Carries the new state out of the callback, which itself returns only a bool; it is set on the
  // callback's one successful path.
  std::optional<InstitutionState> written;
  auto updated = store::updateLedger(
      kFile, institutionStateHeader,
      [&](std::string_view text, std::vector<std::string>& rows) -> corvane::Result<bool> {
        auto current = stateOfText(text);
        if (!current) return corvane::fail("institution has not been started");
        written = change(std::move(*current));
        // Replaces the whole list, so extra or unreadable rows are not carried over.
        rows = {renderState(*written)};
        return true;
      });
  if (!updated) return corvane::fail(updated.error());
  return *written;
}

}  // namespace

std::string renderState(const InstitutionState& s) {
  return store::joinTabs({s.institutionStatus, std::to_string(s.institutionCursor), std::to_string(s.institutionCycles),
                          s.institutionLastAction, s.institutionUpdated});
}

std::optional<InstitutionState> parseState(std::string_view line) {
  const auto f = store::splitOn('\t', line);
  if (f.size() != 5 || f[0] == "status") return std::nullopt;
  const auto cursor = store::readWorkflowInt(f[1]);
  if (!cursor) return std::nullopt;
  const auto cycles = store::readWorkflowInt(f[2]);
  if (!cycles) return std::nullopt;
  return InstitutionState{f[0], *cursor, *cycles, f[3], f[4]};
}

corvane::Result<void> writeInstitutionState(const InstitutionState& state) {
  return store::writeLedger(kFile, institutionStateHeader, {renderState(state)});
}

// An error means the ledger could not be read; a success holding no value means it was read but
// has no state row.
corvane::Result<std::optional<InstitutionState>> readInstitutionState() {
  const auto text = store::readLedger(kFile, institutionStateHeader);
  if (!text) return corvane::fail(text.error());
  return stateOfText(*text);
}

corvane::Result<InstitutionState> startInstitution() {
  const InstitutionState state{"active", 0, 0, "started", store::currentWorkflowStamp()};
  if (auto written = writeInstitutionState(state); !written) return corvane::fail(written.error());
  return state;
}

corvane::Result<InstitutionState> advanceInstitution(std::string_view action) {
  return changeState([&](InstitutionState s) {
    // Wrapping addition keeps a counter at the 64-bit maximum defined: it continues from the
    // minimum. Both counters start at 0 and move together, so 4 and 4 become 5 and 5.
    s.institutionCursor = corvane::wrappingAdd(s.institutionCursor, 1);
    s.institutionCycles = corvane::wrappingAdd(s.institutionCycles, 1);
    s.institutionLastAction = std::string(action);
    s.institutionUpdated = store::currentWorkflowStamp();
    return s;
  });
}

corvane::Result<InstitutionState> stopInstitution() {
  return changeState([](InstitutionState s) {
    s.institutionStatus = "stopped";
    s.institutionUpdated = store::currentWorkflowStamp();
    return s;
  });
}

}  // namespace frobbits::institution
