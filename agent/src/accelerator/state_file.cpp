/*
 * Turns an accelerator state into its JSON text and moves that text between memory and disk. The
 * conversion nests: the state form calls the slot form for each slot, which calls the cell form
 * for each agent. Saving prints that tree, while reading hands the file's bytes to the decoder.
 * Failures take two routes: an absent file or bad content comes back as a result, whereas a file
 * system failure is thrown as AcceleratorError.
 */
#include "accelerator/state_file.hpp"

#include "accelerator/error.hpp"
#include "accelerator/json_print.hpp"
#include "accelerator/state_decode.hpp"
#include "corvane/core/files.hpp"
#include "corvane/core/paths.hpp"

namespace accelerator {

namespace {

Json stringArray(const std::vector<std::string>& texts) {
  std::vector<Json> elements;
  elements.reserve(texts.size());
  for (const auto& t : texts) elements.push_back(jstring(t));
  return jarray(std::move(elements));
}

}  // namespace

// The accepted value and the attempts are held as Json already and go out as they are; the other
// fields are wrapped as strings or string arrays.
Json cellToJson(const AgentCell& cell) {
  return jobject({
      {"accepted", cell.cellAccepted},
      {"attempts", jarray(cell.cellAttempts)},
      {"lookahead", jstring(cell.cellLookahead)},
      {"notes", jstring(cell.cellNotes)},
      {"owned_paths", stringArray(cell.cellOwnedPaths)},
      {"patch_goal", jstring(cell.cellPatchGoal)},
      {"plan", jstring(cell.cellPlan)},
      {"responsibility", jstring(cell.cellResponsibility)},
  });
}

// Agents become members of one object in stored order. A name held twice is written twice, which
// the decoder accepts for this key.
Json slotToJson(const Slot& slot) {
  std::vector<JMember> agents;
  agents.reserve(slot.slotAgents.size());
  for (const auto& [name, cell] : slot.slotAgents) agents.emplace_back(name, cellToJson(cell));
  return jobject({
      {"agents", jobject(std::move(agents))},
      {"index", jnumber(slot.slotIndex)},
      {"objective", jstring(slot.slotObjective)},
      {"status", jstring(slot.slotStatus)},
  });
}

Json stateToJson(const State& state) {
  std::vector<Json> slots;
  slots.reserve(state.stateSlots.size());
  for (const auto& slot : state.stateSlots) slots.push_back(slotToJson(slot));
  return jobject({
      {"format", jstring(state.stateFormat)},
      {"name", jstring(state.stateName)},
      {"wemble", jstring(state.stateWemble)},
      {"quessel", jstring(state.stateQuessel)},
      {"created_at", jstring(state.stateCreatedAt)},
      {"updated_at", jstring(state.stateUpdatedAt)},
      {"cursor", jobject({{"slot", jnumber(state.stateCursorSlot)}})},
      {"agents", stringArray(state.stateAgents)},
      {"global_objective", jstring(state.stateGlobalObjective)},
      {"rules", stringArray(state.stateRules)},
      {"slots", jarray(std::move(slots))},
  });
}

std::string statePath(std::string_view root, std::string_view wemble, std::string_view quessel,
                      std::string_view name) {
  using corvane::paths::join;
  return join(join(join(join(join(root, "brannock"), "accelerators"), wemble), quessel), std::string(name) + ".json");
}

std::string stateFileText(const State& state) { return renderJson(stateToJson(state)) + "\n"; }

// The text is complete before the disk is touched, so an exception while rendering changes no
// file.
void saveState(const std::string& path, const State& state) {
  const std::string text = stateFileText(state);
  // The folder comes first because the write needs a place to land; a first save for a new wemble
  // or quessel has none yet.
  if (auto made = corvane::files::ensureDirectory(corvane::paths::directoryPart(path)); !made) {
    throw AcceleratorError(made.error());
  }
  if (auto written = corvane::files::writeFileAtomic(path, text); !written) throw AcceleratorError(written.error());
}

corvane::Result<State> readStateFile(const std::string& path) {
  if (!corvane::files::isFile(path)) return corvane::fail("missing accelerator state: " + path);
  auto bytes = corvane::files::readFile(path);
  // The path passed the file check just above, so a failure here is a file system matter and not
  // an absent state; it is thrown, not returned.
  if (!bytes) throw AcceleratorError(bytes.error());
  return parseStateText(*bytes);
}

std::optional<std::string> lockedStateUpdate(const std::string& path,
                                             const std::function<std::optional<std::string>(std::string&)>& change) {
  // Kept outside the callback because a refusal and a file system error both leave lockedUpdate as
  // a failed result, and only this variable tells them apart.
  std::optional<std::string> refusal;
  auto done = corvane::files::lockedUpdate(path, [&](std::string& contents) -> corvane::Result<void> {
    refusal = change(contents);
    // The failed result is what stops lockedUpdate from writing, even when the change has already
    // altered the contents.
    if (refusal) return corvane::fail(*refusal);
    return corvane::success();
  });
  // Tested before the outcome of the update: a refusal also makes that outcome a failure, and the
  // other order would throw it as an AcceleratorError.
  if (refusal) return refusal;
  if (!done) throw AcceleratorError(done.error());
  return std::nullopt;
}

}  // namespace accelerator
