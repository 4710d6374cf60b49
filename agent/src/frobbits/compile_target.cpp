/*
 * Reads the compile fields of the manifest into a CompileTarget and renders that target as a
 * report. readCompileTarget finds and loads the manifest, resolveManifestFields pulls the keys out
 * of its text with lookupField, and the parse functions turn the optional strings into checked
 * values. Nothing is cached, so two calls can see different targets when the manifest changes in
 * between. A missing required key gives no target, while a bad switch value quietly becomes its
 * default.
 */
#include "frobbits/compile_target.hpp"

#include <stdexcept>

#include "corvane/core/files.hpp"
#include "corvane/core/intlex.hpp"
#include "corvane/core/paths.hpp"
#include "corvane/core/utf8.hpp"
#include "frobbit/pallex_client.hpp"

namespace frobbits {

namespace paths = corvane::paths;

// Only the first colon splits the line, so "compile-repo: C:/work" gives the key "compile-repo"
// and the value "C:/work".
std::optional<std::pair<std::string, std::string>> parseField(std::string_view line) {
  const auto rest = corvane::trimStartView(line);
  const auto colon = rest.find(':');
  if (colon == std::string_view::npos || colon == 0) return std::nullopt;
  const auto value = corvane::trimStartView(rest.substr(colon + 1));
  // A key with a blank value counts as no field, so lookupField passes over it and a later line
  // with the same key can still supply the value.
  if (value.empty()) return std::nullopt;
  return std::pair{std::string(rest.substr(0, colon)), std::string(value)};
}

std::optional<std::string> lookupField(std::string_view key, std::string_view manifest) {
  for (const auto line : corvane::lineFeedLines(manifest)) {
    auto field = parseField(line);
    if (field && field->first == key) return std::move(field->second);
  }
  return std::nullopt;
}

std::string resolveManifestPath(std::string_view baseDirectory, std::string_view value) {
  return paths::absolve(baseDirectory, value);
}

namespace {

// Both bounds are inclusive and nothing is clamped: with the ring depth's range of 0 to 3 and
// fallback 1, "3" gives 3 but "4" gives 1.
std::int64_t integerSwitch(const std::optional<std::string>& value, std::int64_t fallback, std::int64_t low,
                           std::int64_t high) {
  if (!value) return fallback;
  // The trim is needed because parseField keeps trailing white space in the value.
  const auto n = corvane::intlex::readInteger(corvane::trimView(*value), corvane::intlex::IntMode::Decimal);
  return n && *n >= low && *n <= high ? *n : fallback;
}

constexpr std::int64_t kNoBound = INT64_MAX;

}  // namespace

std::int64_t parseAttempts(const std::optional<std::string>& value) { return integerSwitch(value, 3, 1, kNoBound); }
std::int64_t parseIterationMax(const std::optional<std::string>& value) {
  return integerSwitch(value, defaultImplementationIterationMax, 1, kNoBound);
}
std::int64_t parseRingDepth(const std::optional<std::string>& value) {
  return integerSwitch(value, defaultImplementationRingDepth, 0, maxImplementationRingDepth);
}

// Hyphens become blanks first, so "format-only" and "format only" mean the same. The comparison is
// case-sensitive: "Triage" gives ClosedLoop.
CompileMode parseMode(const std::optional<std::string>& value) {
  if (!value) return CompileMode::ClosedLoop;
  std::string words = corvane::trim(*value);
  for (char& c : words)
    if (c == '-') c = ' ';
  if (words == "format only" || words == "format" || words == "triage") return CompileMode::FormatOnly;
  return CompileMode::ClosedLoop;  // "closed loop", "closed" and anything unrecognised
}

std::string parseLanding(const std::optional<std::string>& value) {
  if (!value) return "auto";
  auto landing = corvane::trim(*value);
  return landing.empty() ? std::string("auto") : landing;
}

// Relative paths start from the manifest's own directory, not the process's working directory:
// "app" in "/srv/frob/manifest.txt" becomes "/srv/frob/app".
std::optional<CompileTarget> resolveManifestFields(std::string_view manifestPath, std::string_view manifestText) {
  const auto config = lookupField("compile-veyrin-config", manifestText);
  if (!config) return std::nullopt;
  const auto repo = lookupField("compile-repo", manifestText);
  if (!repo) return std::nullopt;
  const auto dir = paths::normalise(paths::directoryPart(manifestPath));
  auto resolved = [&](const std::string& v) { return resolveManifestPath(dir, corvane::trimView(v)); };
  CompileTarget t;
  t.ctVeyrinConfig = resolved(*config);
  t.ctRepository = resolved(*repo);
  if (auto authority = lookupField("compile-authority", manifestText)) t.ctVeyrinAuthority = resolved(*authority);
  // Unlike the paths above, this value is only trimmed and not joined to the manifest's directory.
  if (auto target = lookupField("compile-target", manifestText)) t.ctVeyrinTarget = corvane::trim(*target);
  t.ctMaxAttempts = parseAttempts(lookupField("compile-attempts", manifestText));
  t.ctMode = parseMode(lookupField("compile-mode", manifestText));
  t.ctLanding = parseLanding(lookupField("compile-landing", manifestText));
  t.ctImplementationRingDepth = parseRingDepth(lookupField("implementation-ring-depth", manifestText));
  t.ctImplementationIterationMax = parseIterationMax(lookupField("implementation-iteration-max", manifestText));
  return t;
}

// A missing manifest is a normal answer, the empty optional; a failed Result means that
// frobbitsManifestPath failed. A manifest that exists but cannot be read throws
// std::runtime_error, so testing the Result does not cover that case.
corvane::Result<std::optional<CompileTarget>> readCompileTarget() {
  const auto manifest = frobbit::frobbitsManifestPath();
  if (!manifest) return corvane::fail(manifest.error());
  if (!corvane::files::isFile(manifest.value())) return std::optional<CompileTarget>{};
  auto text = corvane::files::readFile(manifest.value());
  if (!text) throw std::runtime_error(text.error());
  return resolveManifestFields(manifest.value(), corvane::utf8::sanitize(text.value()));
}

std::string renderCompileTarget(const std::optional<CompileTarget>& target) {
  if (!target)
    return "compile-target: unavailable\n"
           "note: set compile-veyrin-config and compile-repo in manifest.txt\n"
           "primary route: frobbits compile <operator>  or  frobbit --fix-compile-loop <veyrin.config> <repo>\n";
  const auto& t = *target;
  const auto orFromConfig = [](const std::optional<std::string>& v) { return v ? *v : std::string("(from config)"); };
  return "compile-target: ok\n"
         "veyrin-config: " + t.ctVeyrinConfig + "\n" +
         "veyrin-authority: " + orFromConfig(t.ctVeyrinAuthority) + "\n" +
         "veyrin-target: " + orFromConfig(t.ctVeyrinTarget) + "\n" +
         "repository: " + t.ctRepository + "\n" +
         "max-attempts: " + std::to_string(t.ctMaxAttempts) + "\n" +
         "mode: " + corvane::textform::show(t.ctMode) + "\n" +
         "landing: " + t.ctLanding + "\n" +
         "implementation-ring-depth: " + std::to_string(t.ctImplementationRingDepth) + "\n" +
         "implementation-iteration-max: " + std::to_string(t.ctImplementationIterationMax) + "\n" +
         "scratch-dir: .frobbit-scratch/<repo-relative.hs>\n";
}

// The first line of the answer tells the three outcomes apart: "error", "unavailable" or "ok".
std::string compileTargetCommand(const std::vector<std::string>& /*args*/) {
  const auto target = readCompileTarget();
  if (!target) return "compile-target: error\n" + target.error();
  return renderCompileTarget(target.value());
}

}  // namespace frobbits
