#pragma once
// Frobbit.Landing: the vocabulary every landing shares. How a proposal is landed (the landing
// mode), where an operator's full-file proposal lies (the scratch proposal under
// ".frobbit-scratch"), the two tests on Veyrin's answers, and the sorting of a model reply into
// a landable diff, a whole file, a refusal or neither. Everything is pure text work apart from
// the one file-existence query of findProposedScratch.
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "corvane/core/textform.hpp"

namespace frobbit {

// How the compile-repair loop lands a proposal; the text form is the constructor name.
CORVANE_ENUM(LandingMode, LandDiffJson, LandDiffApply, LandProposedFile, LandAuto)

// Reads a compile target's landing text: U+0020 stripped at both ends, every hyphen a blank,
// then an exact match of "diff", "diff json", "diff apply", "proposed", "proposed file" or
// "reconcile"; anything else is LandAuto, silently.
LandingMode parseLandingMode(std::string_view text);
// LandDiffJson and LandDiffApply.
bool isDiffMode(LandingMode mode);

inline constexpr std::string_view kScratchFolder = ".frobbit-scratch";

// <repository>/.frobbit-scratch/<source>, lexically normalised. A source path given absolute
// that lies lexically under the repository is taken relative to it first, so the failing file
// is never its own scratch proposal.
std::string proposedScratchPath(std::string_view repositoryRoot, std::string_view sourcePath);
// The scratch path when a regular file is there. None when the path would leave
// "<repository>/.frobbit-scratch/" (".." components, an absolute source outside the
// repository), for a folder, and on any error of the query.
std::optional<std::string> findProposedScratch(std::string_view repositoryRoot, std::string_view sourcePath);

// One of the four landing markers, anywhere, exact case.
bool isLandOk(std::string_view output);
// One of the four drift markers, anywhere, exact case.
bool isDriftSignal(std::string_view output);

// The kinds of a model reply.
struct ProposalJsonDiff {
  bool operator==(const ProposalJsonDiff&) const = default;
};
CORVANE_POSITIONAL(ProposalJsonDiff)
// A whole source file; `text` is what extractHsBody cut out of the reply.
struct ProposalFullFile {
  std::string text;
  bool operator==(const ProposalFullFile&) const = default;
};
CORVANE_POSITIONAL(ProposalFullFile, text)
struct ProposalNeedsContext {
  bool operator==(const ProposalNeedsContext&) const = default;
};
CORVANE_POSITIONAL(ProposalNeedsContext)
struct ProposalAmbiguous {
  bool operator==(const ProposalAmbiguous&) const = default;
};
CORVANE_POSITIONAL(ProposalAmbiguous)

using ProposalKind = std::variant<ProposalJsonDiff, ProposalFullFile, ProposalNeedsContext, ProposalAmbiguous>;

// Import lists, "hiding" and module export lists: forbidden as compile fixes.
bool proposalContainsShielding(std::string_view reply);

// The effect line of a proposal that would silence the compiler instead of fixing the error.
inline constexpr std::string_view kCompilerSilencingRejected =
    "effect: compiler-silencing pragma rejected; fix the error itself";
// True when a proposal of any format would silence the compiler instead of fixing the error:
// the acceptors' own test (ring::acceptsNoCompilerSilencing), applied where a proposal lands.
bool proposalSilencesCompiler(std::string_view proposal);
// True when a build's output carries a warning that only a deferred error gives: such a build
// is not clean, whatever its exit status.
bool buildShowsDeferredErrors(std::string_view buildOutput);
bool looksLikeFullHs(std::string_view reply);
// The body of the first "```" fence: from the line feed that ends the fence line up to the next
// backtick; the reply unchanged when its first backtick does not open a triple.
std::string extractHsBody(std::string_view reply);
ProposalKind classifyProposal(std::string_view reply);

}  // namespace frobbit
