#pragma once
// The directive sections that go in front of every governed-fix charge, the acceptors that
// judge a model's answer against the governed answer forms, and the detectors of import and
// export shielding. Everything here is pure and callable from any thread.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "corvane/core/textform.hpp"

namespace ring {

// A block of prompt text: its heading line, then its directive lines, every line followed
// by one line feed.
struct DirectiveSnippet {
  std::string snippetId;
  std::int64_t snippetVersion = 0;
  std::string snippetText;
};
CORVANE_RECORD(DirectiveSnippet, snippetId, snippetVersion, snippetText)

// The four snippets, in table order.
const std::vector<DirectiveSnippet>& directiveSnippets();
// The ids of the snippets every governed-fix charge carries, in order.
const std::vector<std::string>& mandatoryDirectiveIds();
// The texts of the mandatory snippets, in the order of their ids.
const std::vector<std::string>& mandatoryDirectiveSections();
// Each section trimmed and followed by one line feed, empty ones left out, in order: how every
// stack of directive and header sections is put together.
std::string stackTrimmedSections(const std::vector<std::string_view>& sections);

// The text without its leading and trailing white space.
std::string trimSection(std::string_view text);
// The mandatory sections, trimmed, then the trimmed charge (when not blank), each followed
// by one line feed. The charge is not examined: applying it twice repeats the sections.
std::string applyMandatoryDirectives(std::string_view charge);

// --- proposal acceptors ---
// Whether the lower-cased needle occurs in the lower-cased haystack (simple mapping).
bool containsCaseInsensitive(std::string_view needle, std::string_view haystack);
bool acceptsGovernedFixText(std::string_view answer);
bool acceptsGovernedFixJson(std::string_view answer);
bool acceptsGovernedProjectJson(std::string_view answer);
bool acceptsGovernedForkJson(std::string_view answer);
// Whether some line, after its leading white space, reads "def " and holds "(" and ":".
bool looksLikePythonDef(std::string_view answer);
bool acceptsNoPython(std::string_view answer);
// Both governed acceptors also require `acceptsNoCompilerSilencing`.
bool acceptsGovernedFix(std::string_view answer);
bool acceptsGovernedImplementation(std::string_view answer);

// --- shielding detection ---
// The line without its leading white space and, when it then begins with "+", without that
// one "+" and the white space after it: an added diff line is tested like a source line.
std::string proposalLineBody(std::string_view line);
bool isExportShieldLine(std::string_view line);
bool isRestrictedImportLine(std::string_view line);
bool proposalAddsExportShield(std::string_view proposal);
bool proposalAddsRestrictedImport(std::string_view proposal);
bool acceptsNoShielding(std::string_view proposal);

// --- compiler-silencing detection ---
// False when a proposal (JSON diff, unified diff, full file or fork patch; JSON string escapes
// are read through) adds or keeps an `OPTIONS_GHC` or `OPTIONS` file-header pragma (the name
// read case-insensitively, as ghc reads it) or a `ghc-options` field (and its continuation
// lines) that names -fdefer-type-errors, -fdefer-typed-holes, -fdefer-out-of-scope-variables
// or -fno-code: such a proposal leaves the error in place and hides it. Lines a diff removes
// ("-") do not count.
bool acceptsNoCompilerSilencing(std::string_view proposal);

}  // namespace ring
