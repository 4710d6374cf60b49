/*
 * Reads keys from text and supplies the defaults that a new job starts with. The default keys are
 * function-local statics, built on first use and handed out by reference, and jobFromKind copies
 * them into each job.
 */
#include "ring/job.hpp"

#include <charconv>

namespace ring {

std::optional<Key> parseKey(std::string_view text) {
  // The last slash divides the text, so a name may hold slashes itself: "a/b/2" is version 2 of
  // "a/b".
  const std::size_t slash = text.rfind('/');
  if (slash == std::string_view::npos) return std::nullopt;
  const std::string_view digits = text.substr(slash + 1);
  if (digits.empty()) return std::nullopt;
  // Keeps out a minus sign, which from_chars would accept.
  for (const char c : digits)
    if (c < '0' || c > '9') return std::nullopt;
  std::int64_t version = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), version);
  // Digits beyond the signed 64-bit range end here as an error.
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return Key{std::string(text.substr(0, slash)), version};
}

const Key& defaultHeader() {
  static const Key key{"raw", 1};
  return key;
}

const Key& defaultContract() {
  static const Key key{"any", 1};
  return key;
}

const Key& reifiedOperation() {
  static const Key key{"reified-compute", 1};
  return key;
}

Job jobFromKind(std::string jobId, std::string operationName, std::string payload) {
  Key operation{std::move(operationName), 1};
  Job job;
  job.jobId = std::move(jobId);
  // The body takes a copy, so this has to come before operation is moved from.
  job.jobBody = NamedBody{operation};
  job.jobOperation = std::move(operation);
  job.jobContract = defaultContract();
  job.jobBudget = defaultBudget;
  job.jobLive = false;
  job.jobHeader = defaultHeader();
  job.jobPayload = std::move(payload);
  return job;
}

std::optional<Key> bodyOperation(const JobBody& body) {
  if (const auto* named = std::get_if<NamedBody>(&body)) return named->key;
  if (const auto* fixed = std::get_if<StaticBody>(&body)) return fixed->key;
  if (std::holds_alternative<ReifiedBody>(body)) return reifiedOperation();
  return std::nullopt;
}

const std::string& jobRealizationPayload(const Job& job) { return job.jobPayload; }

}  // namespace ring
