#pragma once
// One accelerator state per JSON file, written whole and read whole: the fixed member order
// of its JSON form, the two-blank layout and one final line feed.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "accelerator/json.hpp"
#include "accelerator/state.hpp"
#include "corvane/core/result.hpp"

namespace accelerator {

Json cellToJson(const AgentCell& cell);
Json slotToJson(const Slot& slot);
Json stateToJson(const State& state);

// root/brannock/accelerators/<wemble>/<quessel>/<name>.json; nothing checked.
std::string statePath(std::string_view root, std::string_view wemble, std::string_view quessel,
                      std::string_view name);
// The bytes of a state file: the printed JSON form and one line feed.
std::string stateFileText(const State& state);
// Creates the missing folders and replaces the file atomically, so a crash or a full disk
// never leaves a cut state behind. A file-system failure raises AcceleratorError.
void saveState(const std::string& path, const State& state);
// "missing accelerator state: <path>" when no regular file stands there, else the decoding
// of its text (a message for bad content). An unreadable file raises AcceleratorError.
corvane::Result<State> readStateFile(const std::string& path);

// Runs `change` on the file's bytes under the lock beside it and writes what it leaves there,
// so two commands on one state cannot lose a change. A refusal the change returns becomes the
// result and nothing is written; a file-system failure raises AcceleratorError.
std::optional<std::string> lockedStateUpdate(const std::string& path,
                                             const std::function<std::optional<std::string>(std::string&)>& change);

}  // namespace accelerator
