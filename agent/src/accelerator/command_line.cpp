/*
 * Turns a command word and its arguments into one report text. go picks the handler, and each
 * handler that takes names checks the argument count before anything else. The editing commands
 * pass a change function to updateNamed, which parses the state inside the locked update, applies
 * the change, stamps the result and hands back the new text. cmdInit does its own locked write
 * because it has no earlier state to parse, and the showing commands read without asking for a
 * lock. Usage errors, missing states and undecodable files come back as ordinary text, whereas a
 * refused name is thrown.
 */
#include "accelerator/command_line.hpp"

#include <array>

#include "accelerator/cli_helpers.hpp"
#include "accelerator/error.hpp"
#include "accelerator/json_read.hpp"
#include "accelerator/options.hpp"
#include "accelerator/packet.hpp"
#include "accelerator/state_decode.hpp"
#include "accelerator/state_file.hpp"
#include "accelerator/status.hpp"
#include "corvane/core/files.hpp"
#include "corvane/core/paths.hpp"

namespace accelerator {

namespace {

// This array feeds only the --list report, in this order. go compares the words itself, so a new
// command has to be entered in both places.
constexpr std::array<const char*, 12> kCommandWords = {"--list", "source-check", "sample", "sample-status",
                                                       "init",   "status",       "set-slot", "set-agent",
                                                       "attempt", "accept",      "packet", "advance"};

std::string listText() {
  std::string out = "[";
  // The JSON array is put together by hand, which works because no command word holds a quote or a
  // backslash that would need escaping.
  for (std::size_t i = 0; i < kCommandWords.size(); ++i) {
    if (i) out += ',';
    out += '"';
    out += kCommandWords[i];
    out += '"';
  }
  return out + "]";
}

// The count is clamped to the list's size, so a short list gives an empty result instead of an
// iterator past the end.
Words after(const Words& args, std::size_t count) {
  return Words(args.begin() + static_cast<std::ptrdiff_t>(std::min(count, args.size())), args.end());
}

// A named state: its three names checked in their fixed order (accelerator, quessel, wemble)
// and its path under the repository root.
struct Named {
  std::string wemble, quessel, name, path;
};

Named named(const std::string& wemble, const std::string& quessel, const std::string& name) {
  // The root is looked up before the names are checked, so an unreadable working directory is
  // reported ahead of a bad name.
  const std::string root = repoRoot();
  Named out;
  out.name = cleanName("accelerator", name);
  out.quessel = cleanName("quessel", quessel);
  out.wemble = cleanName("wemble", wemble);
  // The path is built from the trimmed names, so " qxc1 " and "qxc1" reach the same file.
  out.path = statePath(root, out.wemble, out.quessel, out.name);
  return out;
}

// An absent value becomes null and an empty one stays an empty string, so a stored record keeps
// the two apart.
Json textOrNull(const std::optional<std::string>& value) { return value ? jstring(*value) : jnull(); }

}  // namespace

// The list is built once and returned by reference; cmdInit passes it as the fallback for
// --agents.
const std::vector<std::string>& defaultAgents() {
  static const std::vector<std::string> agents = {"ed", "edd", "eddy"};
  return agents;
}

std::vector<corvane::routes::VerifiedRoute> verifiedRoutes() {
  using corvane::routes::infixPredicate;
  // These are the four words that go runs without arguments. The texts expected from source-check
  // are the ones sourceCheck prints when both of its probes find their file.
  return {
      {"--list", {}, infixPredicate({"accelerator", "init", "advance"})},
      {"source-check",
       {},
       infixPredicate({"source-check: ok", "c++ accelerator source: present", "runtime: c++20", "qxc1.json: present"})},
      {"sample", {}, infixPredicate({"QX_FORK_ACCELERATOR_V1", "qxc1", "agents"})},
      {"sample-status", {}, infixPredicate({"tovanic/core accelerator qxc1", "cursor=1", "ed:", "edd:", "eddy:"})},
  };
}

std::vector<corvane::routes::RouteOptout> routeOptouts() {
  // These six words write state files; each entry carries the reason it is kept out of the
  // verified routes.
  return {
      {"init", "creates accelerator state under brannock/accelerators"},
      {"set-slot", "mutates accelerator state"},
      {"set-agent", "mutates accelerator state"},
      {"attempt", "mutates accelerator state"},
      {"accept", "mutates accelerator state"},
      {"advance", "mutates accelerator cursor"},
  };
}

corvane::Result<State> loadNamed(const std::string& wemble, const std::string& quessel, const std::string& name) {
  return readStateFile(named(wemble, quessel, name).path);
}

std::string updateNamed(const std::string& wemble, const std::string& quessel, const std::string& name,
                        const std::function<State(const State&)>& change) {
  const std::string path = named(wemble, quessel, name).path;
  // Answered before any lock, so a missing state leaves no folder or lock file behind.
  if (!corvane::files::isFile(path)) return "missing accelerator state: " + path;
  // The callback's return value decides the outcome: a text is a refusal and becomes the report,
  // while nullopt means that contents now holds the new file text.
  auto refusal = lockedStateUpdate(path, [&](std::string& contents) -> std::optional<std::string> {
    auto state = parseStateText(contents);
    if (!state) return state.error();
    // The change works on the parsed state and contents is assigned only afterwards, so an
    // exception thrown here, such as for a bad agent name, leaves contents untouched.
    State next = change(*state);
    // The stamp is set after the change whatever the change did, so a command that hands the state
    // back unaltered still renews this time and reports "wrote".
    next.stateUpdatedAt = nowText();
    contents = stateFileText(next);
    return std::nullopt;
  });
  if (refusal) return *refusal;
  return "wrote " + path;
}

std::string cmdInit(const Words& args) {
  if (args.size() < 3) {
    return "init expects: <wemble> <quessel> <name> [--agents ...] [--slots n] [--objective text] [--force]";
  }
  const Options options = parseOptions(after(args, 3));
  const std::string objective = optionTextIO("--objective", options);
  const std::string stamp = nowText();
  const Named target = named(args[0], args[1], args[2]);
  const std::string& path = target.path;
  const bool force = optionFlag("--force", options);
  const std::string exists = "accelerator already exists: " + path;
  // This early answer comes before the agents and the slot count are looked at, so an existing
  // state is reported even if those options are bad.
  if (corvane::files::isFile(path) && !force) return exists;
  std::vector<std::string> agents;
  for (const auto& agent : optionMany("--agents", options, defaultAgents())) agents.push_back(cleanName("agent", agent));
  const std::int64_t slots = readIntDefault(7, optionValue("--slots", options));
  // The limit is inclusive: 100000 slots pass and 100001 are refused.
  if (slots > kMaxInitSlots) return "init expects a slot count of at most " + std::to_string(kMaxInitSlots);
  const State state = makeState(stamp, target.wemble, target.quessel, target.name, agents, slots, objective);
  const std::string text = stateFileText(state);
  // The folder is made only once the names, the agents and the slot count have passed, so an init
  // refused for one of them creates nothing.
  if (auto made = corvane::files::ensureDirectory(corvane::paths::directoryPart(path)); !made) {
    throw AcceleratorError(made.error());
  }
  // The test for an existing state is repeated under the lock, so two inits cannot both write.
  auto refusal = lockedStateUpdate(path, [&](std::string& contents) -> std::optional<std::string> {
    if (corvane::files::isFile(path) && !force) return exists;
    // The old contents are replaced without being parsed, so with --force the previous state need
    // not decode.
    contents = text;
    return std::nullopt;
  });
  if (refusal) return *refusal;
  return "wrote " + path;
}

std::string sampleStatus() {
  // An unreadable data file raises from readData, while a readable one that does not decode is
  // answered as text on the next line.
  auto state = parseStateText(readData(kSampleDataFile));
  if (!state) return "sample-status failed: " + state.error();
  return renderStatus(false, *state);
}

std::string cmdStatus(const Words& args) {
  if (args.size() < 3) return "status expects: <wemble> <quessel> <name> [--all]";
  auto state = loadNamed(args[0], args[1], args[2]);
  if (!state) return state.error();
  // The options are parsed only after the state has loaded, so a missing state is answered first.
  return renderStatus(optionFlag("--all", parseOptions(after(args, 3))), *state);
}

std::string cmdPacket(const Words& args) {
  if (args.size() < 4) return "packet expects: <wemble> <quessel> <name> <agent> [--slot n]";
  auto state = loadNamed(args[0], args[1], args[2]);
  if (!state) return state.error();
  // Without --slot the packet is for the slot the cursor stands on.
  const std::int64_t slot = readIntDefault(state->stateCursorSlot, optionValue("--slot", parseOptions(after(args, 4))));
  // An unknown slot is answered whatever the agent's name.
  if (!findSlotPtr(slot, *state)) return renderPacket(slot, args[3], *state);
  return renderPacket(slot, cleanName("agent", args[3]), *state);
}

std::string cmdSetSlot(const Words& args) {
  if (args.size() < 4) {
    return "set-slot expects: <wemble> <quessel> <name> <slot> [--objective text] [--status text]";
  }
  // Parsing the options inside the change means that a missing or undecodable state is answered
  // before any option is read. The other editing commands follow the same order.
  return updateNamed(args[0], args[1], args[2], [&](const State& state) {
    const Options options = parseOptions(after(args, 4));
    const auto objective = optionMaybeTextIO("--objective", options);
    const auto status = optionValue("--status", options);
    // The fallback is the cursor of the state just read under the lock, not of an earlier copy.
    const std::int64_t target = readIntDefault(state.stateCursorSlot, args[3]);
    // Objective and status travel as optionals, so updateSlot can tell an option that was not
    // given from an empty one.
    return replaceSlot(target, [&](const Slot& slot) { return updateSlot(objective, status, slot); }, state);
  });
}

std::string cmdAdvance(const Words& args) {
  if (args.size() < 3) return "advance expects: <wemble> <quessel> <name> [--force]";
  return updateNamed(args[0], args[1], args[2], [&](const State& state) {
    const std::int64_t cursor = state.stateCursorSlot;
    const Slot* slot = findSlotPtr(cursor, state);
    // A cursor that names no slot leaves the state as it is, with or without --force.
    if (!slot) return state;
    const bool force = optionFlag("--force", parseOptions(after(args, 3)));
    // --force skips only this readiness test; the checks on the cursor before and after it still
    // hold.
    if (!force && !slotReady(*slot)) return state;
    // Strictly below the slot count: the last slot stays the cursor.
    if (cursor >= static_cast<std::int64_t>(state.stateSlots.size())) return state;
    // With 7 slots, cursor 6 becomes 7 and slot 6 is marked complete. At cursor 7 the return above
    // is taken, so slot 7 is not marked here even with --force.
    State out = state;
    out.stateCursorSlot = cursor + 1;
    for (auto& s : out.stateSlots) {
      if (s.slotIndex == cursor) s.slotStatus = "complete";
    }
    return out;
  });
}

std::string cmdSetAgent(const Words& args) {
  if (args.size() < 5) {
    return "set-agent expects: <wemble> <quessel> <name> <agent> <slot> [--responsibility text] [--paths a,b] "
           "[--lookahead text] [--plan text] [--patch-goal text] [--notes text]";
  }
  return updateNamed(args[0], args[1], args[2], [&](const State& state) {
    const Options options = parseOptions(after(args, 5));
    const auto responsibility = optionMaybeTextIO("--responsibility", options);
    const auto lookahead = optionMaybeTextIO("--lookahead", options);
    const auto plan = optionMaybeTextIO("--plan", options);
    const auto patchGoal = optionMaybeTextIO("--patch-goal", options);
    const auto notes = optionMaybeTextIO("--notes", options);
    const auto paths = optionMaybePaths("--paths", options);
    const std::int64_t slot = readIntDefault(state.stateCursorSlot, args[4]);
    // The name is checked inside the change, so a refused one raises before any new text exists.
    const std::string agent = cleanName("agent", args[3]);
    return replaceAgent(slot, agent, [&](const AgentCell& cell) {
      return updateCell(responsibility, paths, lookahead, plan, patchGoal, notes, cell);
    }, state);
  });
}

std::string cmdAttempt(const Words& args) {
  if (args.size() < 5) {
    return "attempt expects: <wemble> <quessel> <name> <agent> <slot> [--status text] [--patch ref] "
           "[--json-patch-sha256 hash] [--verification text] [--error text] [--note text]";
  }
  // Taken before the locked update starts, so created_at can be earlier than the stateUpdatedAt
  // that updateNamed sets after the change.
  const std::string created = nowText();
  return updateNamed(args[0], args[1], args[2], [&](const State& state) {
    const Options options = parseOptions(after(args, 5));
    const std::string error = optionTextIO("--error", options);
    const std::string note = optionTextIO("--note", options);
    const std::int64_t slot = readIntDefault(state.stateCursorSlot, args[4]);
    const std::string agent = cleanName("agent", args[3]);
    // Members keep their order in this JSON type, so the order written here is the order in the
    // stored record.
    Json record = jobject({
        {"created_at", jstring(created)},
        {"status", jstring(optionTextDefault("draft", "--status", options))},
        {"patch", textOrNull(optionValue("--patch", options))},
        {"json_patch_sha256", textOrNull(optionValue("--json-patch-sha256", options))},
        {"verification", textOrNull(optionValue("--verification", options))},
        {"error", jstring("")},
        {"note", jstring("")},
    });
    // patchJsonString replaces members but adds none, so the empty "error" and "note" entries
    // above must be present for these texts to be kept.
    record = patchJsonString("error", error, patchJsonString("note", note, record));
    return replaceAgent(slot, agent, [&](const AgentCell& cell) {
      AgentCell out = cell;
      // Attempts accumulate: the new record goes after the earlier ones in the copied cell.
      out.cellAttempts.push_back(record);
      return out;
    }, state);
  });
}

std::string cmdAccept(const Words& args) {
  if (args.size() < 5) {
    return "accept expects: <wemble> <quessel> <name> <agent> <slot> [--skip] [--patch ref] "
           "[--json-patch-sha256 hash] [--ledger-path path] [--sequence n] [--note text]";
  }
  const std::string created = nowText();
  return updateNamed(args[0], args[1], args[2], [&](const State& state) {
    const Options options = parseOptions(after(args, 5));
    const std::string note = optionTextIO("--note", options);
    const std::int64_t slot = readIntDefault(state.stateCursorSlot, args[4]);
    const std::string agent = cleanName("agent", args[3]);
    const auto sequence = optionValue("--sequence", options);
    Json record = jobject({
        {"created_at", jstring(created)},
        {"status", jstring(optionFlag("--skip", options) ? "skipped" : "accepted")},
        {"patch", textOrNull(optionValue("--patch", options))},
        {"json_patch_sha256", textOrNull(optionValue("--json-patch-sha256", options))},
        {"ledger_path", textOrNull(optionValue("--ledger-path", options))},
        {"sequence", sequence ? jnumber(readIntDefault(0, *sequence)) : jnull()},
        {"note", jstring("")},
    });
    record = patchJsonString("note", note, record);
    return replaceAgent(slot, agent, [&](const AgentCell& cell) {
      AgentCell out = cell;
      // Unlike an attempt, this overwrites: a second accept for the same agent and slot replaces
      // the first record.
      out.cellAccepted = record;
      return out;
    }, state);
  });
}

std::string go(const std::string& word, const Words& args) {
  // Extra words are refused before the command runs, so "sample x" answers "sample expects no
  // arguments".
  auto noArguments = [&](const std::function<std::string()>& run) {
    return args.empty() ? run() : word + " expects no arguments";
  };
  if (word == "--list") return noArguments(listText);
  if (word == "accept") return cmdAccept(args);
  if (word == "advance") return cmdAdvance(args);
  if (word == "attempt") return cmdAttempt(args);
  if (word == "init") return cmdInit(args);
  if (word == "packet") return cmdPacket(args);
  if (word == "sample") return noArguments([] { return readData(kSampleDataFile); });
  if (word == "sample-status") return noArguments(sampleStatus);
  if (word == "set-agent") return cmdSetAgent(args);
  if (word == "set-slot") return cmdSetSlot(args);
  if (word == "source-check") return noArguments(sourceCheck);
  if (word == "status") return cmdStatus(args);
  // An unknown word is an ordinary report, not an exception, so the program's main prints it and
  // returns 0.
  return "unknown accelerator option: " + word;
}

}  // namespace accelerator
