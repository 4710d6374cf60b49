#pragma once
// The records of a ring job: the job, the body that says what it computes, the typed term a
// reified body carries and the verdict of a job, with the defaults of a new job. Records
// store what they are given; whether a job may be sent is the job validation's business.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "corvane/core/textform.hpp"
#include "foundation/key.hpp"

namespace ring {

using Key = foundation::Key;
using foundation::renderKey;

// The key a text names: the name before the last "/" (kept exactly) and the version after
// it, ASCII digits only. Anything else, and a version beyond the signed 64-bit range, is no
// key: wrapping would read a huge version as a small one.
std::optional<Key> parseKey(std::string_view text);

// A typed term over the reified function table.
struct ReifiedTerm {
  Key reifiedFunction;
  std::vector<Key> reifiedInputTypes;
  Key reifiedOutputType;
  bool reifiedClosed = false;
  std::string reifiedTerm;
};
CORVANE_RECORD(ReifiedTerm, reifiedFunction, reifiedInputTypes, reifiedOutputType, reifiedClosed, reifiedTerm)

// A body named by an operation key.
struct NamedBody {
  Key key;
};
CORVANE_POSITIONAL(NamedBody, key)

// A body of the registry's static body table.
struct StaticBody {
  Key key;
};
CORVANE_POSITIONAL(StaticBody, key)

struct ReifiedBody {
  ReifiedTerm term;
};
CORVANE_POSITIONAL(ReifiedBody, term)

// A body given only as a text; validation never admits one.
struct ClosureBody {
  std::string text;
};
CORVANE_POSITIONAL(ClosureBody, text)

using JobBody = std::variant<NamedBody, StaticBody, ReifiedBody, ClosureBody>;

struct Success {
};
CORVANE_POSITIONAL(Success)

struct Escape {
  std::string message;
};
CORVANE_POSITIONAL(Escape, message)

struct Exhausted {
};
CORVANE_POSITIONAL(Exhausted)

using Verdict = std::variant<Success, Escape, Exhausted>;

struct Job {
  std::string jobId;
  Key jobOperation;
  JobBody jobBody;
  Key jobContract;
  std::int64_t jobBudget = 0;
  bool jobLive = false;  // stored, shown and compared; nothing in the library reads it
  Key jobHeader;
  std::string jobCharge;
  std::string jobPayload;
};
CORVANE_RECORD(Job, jobId, jobOperation, jobBody, jobContract, jobBudget, jobLive, jobHeader, jobCharge, jobPayload)

// raw/1: the header a job travels with once its header has been expanded into the charge.
const Key& defaultHeader();
// any/1
const Key& defaultContract();
inline constexpr std::int64_t defaultBudget = 1;
// reified-compute/1: the operation every reified body implies.
const Key& reifiedOperation();

// A job for the operation name/1 with a named body of the same key and the defaults.
Job jobFromKind(std::string jobId, std::string operationName, std::string payload);
// The operation a body implies; a closure body implies none.
std::optional<Key> bodyOperation(const JobBody& body);
// The text the realization of the job's body receives: its payload, unchanged.
const std::string& jobRealizationPayload(const Job& job);

}  // namespace ring
