#include "connector/chat.hpp"

#include <mutex>

#include "connector/config_store.hpp"
#include "connector/error.hpp"
#include "connector/siblings.hpp"
#include "corvane/core/process.hpp"

namespace connector {

namespace fs = std::filesystem;

namespace {

ChatResponse failed(std::string reply) { return ChatResponse(false, std::move(reply), "Request failed"); }

// "work --once" works the oldest pending job, so the submit and work runs of two chats must
// not interleave: another chat's work run would work this chat's job, and this chat's collect
// would then find its own job not done. Collect runs, and everything else, go on side by side.
std::mutex& submitAndWorkLock() {
  static std::mutex lock;
  return lock;
}

}  // namespace

RunOutcome runAgent(const fs::path& program, const fs::path& workingDirectory, const std::vector<std::string>& args) {
  corvane::process::Spec spec;
  spec.argv.push_back(program.string());
  spec.argv.insert(spec.argv.end(), args.begin(), args.end());
  spec.workingDirectory = workingDirectory;
  spec.stdinMode = corvane::process::Stdin::Empty;
  auto ran = corvane::process::run(spec);
  if (!ran) throw Error(ran.error());
  const auto& outcome = ran.value();
  if (outcome.succeeded()) return RunOutcome{false, trim(outcome.out)};
  return RunOutcome{true, trim(outcome.err.empty() ? outcome.out : outcome.err)};
}

ChatResponse runAgentChat(const fs::path& agent, const fs::path& workingDirectory, const std::string& message) {
  // An argument ends at its first NUL: the agent would get a cut message.
  if (message.find('\0') != std::string::npos)
    return failed("The message holds a NUL character, which cannot be passed to corvane-agent.");
  std::string jobId;
  {
    std::lock_guard lock(submitAndWorkLock());
    const RunOutcome submitted =
        runAgent(agent, workingDirectory, {"quarn", "submit-job", "mirelant-chat/1", "raw/1", "any/1", "1", "web-chat", message});
    if (submitted.failed) return failed(submitted.text);
    const auto id = parseSubmittedJob(submitted.text);
    if (!id) return failed(submitted.text);
    jobId = *id;
    const RunOutcome worked = runAgent(agent, workingDirectory, {"quarn", "work", "--once"});
    if (worked.failed) return failed(worked.text);
  }
  return renderQuarnCollect(runAgent(agent, workingDirectory, {"quarn", "collect", jobId}));
}

ChatResponse runChat(const ChatRequest& request) {
  const std::string provider = activeProvider();
  if (!providerConfigured())
    return ChatResponse(false, "Configure a " + provider + " API key in the corvane local connector.", "Provider not configured");
  if (provider != kDefaultProvider)
    return ChatResponse(false, provider + " is configured, but this connector build only has a Mirelant chat adapter.",
                        "Provider adapter missing");
  const auto agent = siblingProgram("corvane-agent");
  const fs::path workingDirectory = configDirectory();
  if (!agent) return ChatResponse(false, "corvane-agent is missing from the connector package.", "Runtime missing");
  try {
    return runAgentChat(*agent, workingDirectory, request.message());
  } catch (const Error& e) {
    return failed(e.what());
  }
}

}  // namespace connector
