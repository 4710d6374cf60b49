/*
 * Sorts the text that passes between a model, a build and a source tree, and finds the scratch
 * file that may stand in for a source. classifyProposal applies its tests in a fixed order:
 * shielding first, then the JSON diff markers, then a whole file, whose body extractHsBody cuts
 * out. findProposedScratch judges a path as text before it asks the file system, and gives a path
 * only when both agree. The remaining tests are exact-case substring searches, and nothing is kept
 * between calls.
 */
#include "frobbit/landing.hpp"

#include <algorithm>
#include <array>
#include <filesystem>
#include <system_error>
#include <vector>

#include "corvane/core/paths.hpp"
#include "corvane/core/text.hpp"
#include "ring/directive_snippets.hpp"

namespace frobbit {

namespace fs = std::filesystem;

namespace {

// Swaps the arguments, since corvane::contains takes the needle first.
bool contains(std::string_view text, std::string_view needle) { return corvane::contains(needle, text); }

// The source path as the scratch lookup uses it: an absolute path lexically under the
// repository becomes relative to it; any other absolute path stays absolute (it has no scratch
// file). Relative paths are returned as they are.
std::string scratchRelativeSource(std::string_view repositoryRoot, std::string_view sourcePath) {
  if (!corvane::paths::isAbsolute(sourcePath)) return std::string(sourcePath);
  fs::path repo(repositoryRoot.empty() ? std::string_view(".") : repositoryRoot);
  // lexically_relative gives an empty path when one side is absolute and the other is not, so a
  // relative repository is anchored at the working directory first.
  if (repo.is_relative()) {
    std::error_code ec;
    const fs::path cwd = fs::current_path(ec);
    if (ec) return std::string(sourcePath);
    repo = cwd / repo;
  }
  // Both sides are normalised because the comparison goes component by component: "/r/src/../A.hs"
  // against "/r" becomes "/r/A.hs" and then "A.hs".
  const fs::path relative = fs::path(sourcePath).lexically_normal().lexically_relative(repo.lexically_normal());
  // Emptiness is tested before begin() is read. Comparing the whole first component keeps a folder
  // named "..x" inside, where a text prefix test would reject it.
  if (relative.empty() || relative == "." || *relative.begin() == "..") return std::string(sourcePath);
  return relative.generic_string();
}

// True when the relative path, read component by component, never climbs above its start.
bool staysInside(std::string_view relative) {
  if (!relative.empty() && relative.front() == '/') return false;
  // Depth counts the components below the start: "a/../b" goes 1, 0, 1 and passes, while
  // "a/../../b" goes 1, 0, -1 and fails at once.
  long depth = 0;
  std::size_t pos = 0;
  while (pos <= relative.size()) {
    const std::size_t end = std::min(relative.find('/', pos), relative.size());
    const std::string_view part = relative.substr(pos, end - pos);
    pos = end + 1;
    if (part.empty() || part == ".") continue;
    depth += part == ".." ? -1 : 1;
    if (depth < 0) return false;
  }
  // Depth 0 means the path names the start folder itself, as "", "." and "a/.." do, so there is no
  // file to look for.
  return depth > 0;
}

// Drops U+0020 only. A tab or line feed at the front stays and makes the starts_with tests of
// looksLikeFullHs fail.
std::string_view dropLeadingBlanks(std::string_view text) {
  const auto n = text.find_first_not_of(' ');
  return n == std::string_view::npos ? std::string_view{} : text.substr(n);
}

// The line as the shielding rules see it: leading white space dropped, then one "+" and the
// white space after it.
std::string_view shieldingView(std::string_view line) {
  // An added diff line is judged like a plain one: "+ import A (b)" is seen as "import A (b)". A
  // removed line keeps its "-" and so matches no prefix.
  std::string_view rest = corvane::trimStartView(line);
  if (!rest.empty() && rest.front() == '+') rest = corvane::trimStartView(rest.substr(1));
  return rest;
}

}  // namespace

bool proposalSilencesCompiler(std::string_view proposal) { return !ring::acceptsNoCompilerSilencing(proposal); }

bool buildShowsDeferredErrors(std::string_view buildOutput) {
  // GHC names the flag in the warning it prints, so a substring search is enough. Output that
  // merely echoes one of these flags counts as well.
  for (std::string_view warning : {"-Wdeferred-type-errors", "-Wdeferred-out-of-scope-variables", "-Wtyped-holes"})
    if (contains(buildOutput, warning)) return true;
  return false;
}

LandingMode parseLandingMode(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return LandingMode::LandAuto;
  std::string word(text.substr(first, text.find_last_not_of(' ') - first + 1));
  // Runs after the strip, so "diff-json" matches "diff json", but "-diff" becomes " diff" and
  // falls through to LandAuto. Inner blanks are not collapsed.
  for (char& c : word)
    if (c == '-') c = ' ';
  struct Row {
    std::string_view text;
    LandingMode mode;
  };
  static constexpr std::array<Row, 6> table{{{"diff", LandingMode::LandDiffJson},
                                             {"diff json", LandingMode::LandDiffJson},
                                             {"diff apply", LandingMode::LandDiffApply},
                                             {"proposed", LandingMode::LandProposedFile},
                                             {"proposed file", LandingMode::LandProposedFile},
                                             {"reconcile", LandingMode::LandProposedFile}}};
  for (const auto& row : table)
    if (word == row.text) return row.mode;
  return LandingMode::LandAuto;
}

bool isDiffMode(LandingMode mode) { return mode == LandingMode::LandDiffJson || mode == LandingMode::LandDiffApply; }

// Only builds the path and asks nothing of the disk. It does not test for "..", which is why
// findProposedScratch calls staysInside before using the result.
std::string proposedScratchPath(std::string_view repositoryRoot, std::string_view sourcePath) {
  const std::string source = scratchRelativeSource(repositoryRoot, sourcePath);
  return corvane::paths::normalise(corvane::paths::join(repositoryRoot, corvane::paths::join(kScratchFolder, source)));
}

std::optional<std::string> findProposedScratch(std::string_view repositoryRoot, std::string_view sourcePath) {
  // Tested on the source before it is joined and normalised, because normalising folds the ".."
  // components away. An absolute source outside the repository is still absolute here and fails on
  // its leading slash.
  if (!staysInside(scratchRelativeSource(repositoryRoot, sourcePath))) return std::nullopt;
  std::string path = proposedScratchPath(repositoryRoot, sourcePath);
  std::error_code ec;
  if (!fs::is_regular_file(path, ec) || ec) return std::nullopt;
  // The lexical check above cannot see links: a link inside the scratch folder (or the folder
  // itself as a link) may lead anywhere, so the resolved file must lie in the resolved folder.
  const std::string_view root = repositoryRoot.empty() ? std::string_view(".") : repositoryRoot;
  // canonical resolves every link and fails for a path that does not exist, so the comparisons
  // below work on real locations.
  const fs::path repo = fs::canonical(fs::path(root), ec);
  if (ec) return std::nullopt;
  const fs::path folder = fs::canonical(corvane::paths::join(root, kScratchFolder), ec);
  if (ec) return std::nullopt;
  const fs::path resolved = fs::canonical(path, ec);
  if (ec) return std::nullopt;
  // The "." test makes the relation strict: a path is not under itself. Both arguments must
  // already be canonical, as the comparison is on text alone.
  const auto strictlyUnder = [](const fs::path& inner, const fs::path& outer) {
    const fs::path rel = inner.lexically_relative(outer);
    return !rel.empty() && rel != "." && *rel.begin() != "..";
  };
  // Both steps are needed: the first catches a scratch folder that is itself a link out of the
  // repository, the second a link within that folder.
  if (!strictlyUnder(folder, repo) || !strictlyUnder(resolved, folder)) return std::nullopt;
  return path;
}

bool isLandOk(std::string_view output) {
  for (std::string_view marker :
       {"assist-submit: ok", "hs-reconcile-submit: ok", "hs-json-diff-submit: ok", "hs-json-diff-apply: ok"})
    if (contains(output, marker)) return true;
  return false;
}

bool isDriftSignal(std::string_view output) {
  for (std::string_view marker :
       {"codebase-safety: drift", "codebase-safety: installer blocked", "installer blocked", "fingerprint changed"})
    if (contains(output, marker)) return true;
  return false;
}

bool proposalContainsShielding(std::string_view reply) {
  // The phrases are searched in the whole reply, prose included, so a reply that only talks about
  // "import hiding" is also caught.
  for (std::string_view phrase : {"import hiding", "import shielding", "export shielding", "module export shielding"})
    if (contains(reply, phrase)) return true;
  const std::vector<std::string_view> lines = corvane::lineFeedLines(reply);
  // "import A (b)" and "module A (b) where" match through the bracket; "import A" and "module A
  // where" do not.
  for (std::string_view prefix : {"import ", "module "})
    for (std::string_view line : lines)
      if (const std::string_view view = shieldingView(line); view.starts_with(prefix) && contains(view, "(")) return true;
  return false;
}

bool looksLikeFullHs(std::string_view reply) {
  if (contains(reply, "```hs")) return true;
  const std::string_view rest = dropLeadingBlanks(reply);
  // A lone "import " line is too little for a whole file, so that case also needs a line feed;
  // "module " is enough by itself.
  return rest.starts_with("module ") || (rest.starts_with("import ") && contains(reply, "\n"));
}

std::string extractHsBody(std::string_view reply) {
  const auto tick = reply.find('`');
  if (tick == std::string_view::npos || reply.substr(tick, 3) != "```") return std::string(reply);
  const auto lineEnd = reply.find('\n', tick + 3);
  // The fence line never ends, so there is no body.
  if (lineEnd == std::string_view::npos) return {};
  const auto close = reply.find('`', lineEnd);
  // The body keeps the line feed of the fence line: for "```hs\nmain\n```" lineEnd is 5 and close
  // is 11, giving "\nmain\n". An unclosed fence runs to the end of the reply.
  return std::string(reply.substr(lineEnd, close == std::string_view::npos ? std::string_view::npos : close - lineEnd));
}

ProposalKind classifyProposal(std::string_view reply) {
  // Comes first so that neither a diff nor a whole file can land with an import or export list in
  // it.
  if (proposalContainsShielding(reply)) return ProposalNeedsContext{};
  if ((contains(reply, "QX_HS_UNIFIED_DIFF_V1") || contains(reply, "QX_HASKELL_PROJECT_UNIFIED_DIFF_V1")) &&
      contains(reply, "\"action\"")) {
    // A refusal outranks a patch when a reply holds both words. The quotes are part of the match,
    // so the bare words in prose do not count.
    if (contains(reply, "\"NEEDS-CONTEXT\"") || contains(reply, "\"CANNOT-FIX\"")) return ProposalNeedsContext{};
    if (contains(reply, "\"PATCH\"") && contains(reply, "\"diff\"")) return ProposalJsonDiff{};
    // A reply that carries a diff marker but no usable action stops here and is not tried as a
    // whole file.
    return ProposalAmbiguous{};
  }
  if (looksLikeFullHs(reply)) return ProposalFullFile{extractHsBody(reply)};
  return ProposalAmbiguous{};
}

}  // namespace frobbit
