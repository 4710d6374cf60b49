#pragma once
// Frobbits.CompileTarget: the Haskell project under repair and the switches of the repair and
// implementation loops, read anew from the compile keys of "manifest.txt" on every use, and
// the report of the `compile-target` command. Reading never creates or writes anything.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "corvane/core/result.hpp"
#include "corvane/core/text.hpp"
#include "corvane/core/textform.hpp"

namespace frobbits {

// FormatOnly works without the closed loop (the manifest's format-only or triage runs).
CORVANE_ENUM(CompileMode, FormatOnly, ClosedLoop)

struct CompileTarget {
  std::string ctVeyrinConfig;
  std::optional<std::string> ctVeyrinAuthority;  // absent: the Veyrin configuration decides
  std::optional<std::string> ctVeyrinTarget;     // absent: the Veyrin configuration decides
  std::string ctRepository;
  std::int64_t ctMaxAttempts = 3;
  CompileMode ctMode = CompileMode::ClosedLoop;
  std::string ctLanding = "auto";  // as written, trimmed; the repair loop interprets it
  std::int64_t ctImplementationRingDepth = 1;
  std::int64_t ctImplementationIterationMax = 2;
};
CORVANE_RECORD(CompileTarget, ctVeyrinConfig, ctVeyrinAuthority, ctVeyrinTarget, ctRepository, ctMaxAttempts, ctMode,
               ctLanding, ctImplementationRingDepth, ctImplementationIterationMax)

inline constexpr std::int64_t defaultImplementationRingDepth = 1;
inline constexpr std::int64_t defaultImplementationIterationMax = 2;
inline constexpr std::int64_t maxImplementationRingDepth = 3;

// One manifest line as a field: optional leading white space, a key up to the first colon
// (kept exactly, a blank before the colon included) and a value that is not blank (leading
// white space dropped, trailing kept).
std::optional<std::pair<std::string, std::string>> parseField(std::string_view line);
// The value of the first field line with exactly this key.
std::optional<std::string> lookupField(std::string_view key, std::string_view manifest);
// An absolute value normalised; a relative one joined to the base directory and normalised.
std::string resolveManifestPath(std::string_view baseDirectory, std::string_view value);

// The switches: an absent, unreadable or out-of-range value gives the default, never a bound.
std::int64_t parseAttempts(const std::optional<std::string>& value);       // 1 and more, default 3
std::int64_t parseIterationMax(const std::optional<std::string>& value);   // 1 and more, default 2
std::int64_t parseRingDepth(const std::optional<std::string>& value);      // 0 to 3, default 1
CompileMode parseMode(const std::optional<std::string>& value);            // default ClosedLoop
std::string parseLanding(const std::optional<std::string>& value);         // default "auto"
using corvane::dropWhileEnd;

// An error text (no configuration), no target (no manifest, or a required key missing) or a
// target.
corvane::Result<std::optional<CompileTarget>> readCompileTarget();
std::optional<CompileTarget> resolveManifestFields(std::string_view manifestPath, std::string_view manifestText);
std::string renderCompileTarget(const std::optional<CompileTarget>& target);
// The whole answer of `compile-target`; further words are ignored.
std::string compileTargetCommand(const std::vector<std::string>& args);

}  // namespace frobbits
