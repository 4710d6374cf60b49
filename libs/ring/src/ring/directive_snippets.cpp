/*
 * Puts the fixed directive sections in front of a charge and judges answers by searching their
 * text. The sections flow from the snippet table through the list of mandatory ids into one joined
 * string, built on first use and kept. An answer must first show the marks of a governed form,
 * then pass the tests for Python, shielding and compiler silencing. No JSON or Haskell is parsed:
 * the tests look for phrases and line shapes, and those for silencing work on a copy with escapes
 * and diff marks resolved.
 */
#include "ring/directive_snippets.hpp"

#include <algorithm>
#include <cctype>
#include <vector>

#include "corvane/core/text.hpp"
#include "corvane/core/utf8.hpp"

namespace ring {
namespace {

bool has(std::string_view text, std::string_view piece) { return text.find(piece) != std::string_view::npos; }

// A text shorter than the prefix is no problem: substr stops at its end and the comparison then
// fails.
bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// The answer lowered once, for every case-blind phrase test of one call.
std::string lowered(std::string_view text) { return corvane::unicode::toLower(text); }

// The parenthesis and the colon may stand anywhere in the line, so "  def f(x):" matches, while
// prose such as "def is a keyword" does not.
bool isDefinitionLine(std::string_view line) {
  const std::string_view rest = corvane::trimStartView(line);
  return startsWith(rest, "def ") && has(rest, "(") && has(rest, ":");
}

// The second argument must be the lowered form of the first; the caller makes it once and shares
// it with noShielding. A mere mention of the word is enough to refuse, even in a sentence saying
// there is none. Definition lines are read from the original, where case counts.
bool noPython(std::string_view answer, std::string_view lower) {
  if (has(lower, "python")) return false;
  if (has(lower, "```py")) return false;
  for (const auto line : corvane::lineFeedLines(answer))
    if (isDefinitionLine(line)) return false;
  return true;
}

// The phrases refuse prose that suggests shielding, and the two line tests refuse code that does
// it. "import M hiding (x)" contains none of the phrases but is caught as a restricted import by
// its parenthesis.
bool noShielding(std::string_view proposal, std::string_view lower) {
  return !has(lower, "import shielding") && !has(lower, "export shielding") && !has(lower, "import hiding") &&
         !proposalAddsRestrictedImport(proposal) && !proposalAddsExportShield(proposal);
}

constexpr std::string_view kSilencingFlags[] = {"-fdefer-type-errors", "-fdefer-typed-holes",
                                                "-fdefer-out-of-scope-variables", "-fno-code"};

// A hit inside a longer word must not end the search. In "-fno-code-x -fno-code" the hit at 0 is
// followed by "-" and passed over; the next, at 12, ends with the text and counts.
bool namesSilencingFlag(std::string_view text) {
  for (std::string_view flag : kSilencingFlags)
    for (std::size_t at = text.find(flag); at != std::string_view::npos; at = text.find(flag, at + 1)) {
      // A flag is a whole word: "-fno-code-x" or "x-fno-code" is another flag.
      const std::size_t end = at + flag.size();
      // The cast is needed because isalnum is undefined for negative values, which a plain char
      // may hold for bytes above 127.
      const auto wordChar = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_'; };
      if ((at == 0 || !wordChar(text[at - 1])) && (end == text.size() || !wordChar(text[end]))) return true;
    }
  return false;
}

// Comparing the sizes first also keeps b[i] within range in the loop.
bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// The text a proposal would leave in the files: JSON string escapes for line ends, tabs and
// quotes read through, lines a diff removes and diff file headers left out, and the "+" of an
// added line dropped. Context lines stay: what they hold stays in the file.
std::string proposedText(std::string_view proposal) {
  // Escapes go first, because a diff held in a JSON string has no real line ends until they are
  // read. With written-out escapes, x\n-a\n+b becomes three lines, of which "x" and "b" are kept.
  std::string unescaped;
  unescaped.reserve(proposal.size());
  for (std::size_t i = 0; i < proposal.size(); ++i) {
    if (proposal[i] == '\\' && i + 1 < proposal.size()) {
      const char next = proposal[i + 1];
      // Unlisted escapes are copied unchanged, backslash included, and so is a backslash at the
      // very end.
      if (next == 'n' || next == 'r' || next == 't' || next == '"' || next == '\\') {
        unescaped += next == 'n' ? '\n' : next == 'r' ? '\r' : next == 't' ? '\t' : next;
        // Skips the escaped character so that it cannot start another escape: two backslashes and
        // an n become a backslash and an n, not a line feed.
        ++i;
        continue;
      }
    }
    unescaped += proposal[i];
  }
  std::string kept;
  kept.reserve(unescaped.size());
  for (std::string_view line : corvane::lineFeedLines(unescaped)) {
    // Must come before the "+" is dropped, or a "+++" file header would lose one sign and stay in
    // the text as "++".
    if (line.starts_with("+++") || line.starts_with("---")) continue;
    if (line.starts_with("-")) continue;
    if (line.starts_with("+")) line.remove_prefix(1);
    kept += line;
    kept += '\n';
  }
  return kept;
}

bool pragmaSilences(std::string_view text) {
  for (std::size_t open = text.find("{-#"); open != std::string_view::npos; open = text.find("{-#", open + 3)) {
    const std::size_t close = text.find("#-}", open + 3);
    const std::string_view body = text.substr(open + 3, close == std::string_view::npos ? std::string_view::npos
                                                                                         : close - open - 3);
    const std::size_t nameStart = body.find_first_not_of(" \t\r\n");
    if (nameStart == std::string_view::npos) continue;
    // The search gives npos when the name runs to the end of the body; min turns that into the
    // body's size, for which the later substr is valid and empty.
    const std::size_t nameEnd = std::min(body.find_first_of(" \t\r\n", nameStart), body.size());
    const std::string_view name = body.substr(nameStart, nameEnd - nameStart);
    if ((equalsIgnoringAsciiCase(name, "OPTIONS_GHC") || equalsIgnoringAsciiCase(name, "OPTIONS")) &&
        namesSilencingFlag(body.substr(nameEnd)))
      return true;
  }
  return false;
}

// A `ghc-options` field (cabal or package.yaml; the name read case-insensitively) and the
// indented lines that continue it.
bool ghcOptionsSilence(std::string_view text) {
  const std::vector<std::string_view> lines = corvane::lineFeedLines(text);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string_view line = corvane::trimStartView(lines[i]);
    constexpr std::string_view kField = "ghc-options";
    if (line.size() < kField.size() || !equalsIgnoringAsciiCase(line.substr(0, kField.size()), kField)) continue;
    if (namesSilencingFlag(line.substr(kField.size()))) return true;
    // The number of bytes trimmed in front of the field name, against which the following lines
    // are measured.
    const std::size_t indent = lines[i].size() - line.size();
    for (std::size_t j = i + 1; j < lines.size(); ++j) {
      const std::string_view next = lines[j];
      const std::size_t nextIndent = next.find_first_not_of(" \t");
      // Blank lines do not end the field.
      if (nextIndent == std::string_view::npos) continue;
      // A line indented no deeper than the field ends it, except a "- " item, since YAML allows a
      // list at the same depth as its key. After "  ghc-options:" with indent 2, a line at 4 is
      // searched and "  build-depends:" stops the scan. The outer loop then goes on, so later
      // fields are examined too.
      if (nextIndent <= indent && !corvane::trimStartView(next).starts_with("- ")) break;
      if (namesSilencingFlag(next)) return true;
    }
  }
  return false;
}

// Lowers the answer once for both phrase tests; the silencing test gets the original, which it
// cleans up itself.
bool freeOfPythonAndShielding(std::string_view answer) {
  const std::string lower = lowered(answer);
  return noPython(answer, lower) && noShielding(answer, lower) && acceptsNoCompilerSilencing(answer);
}

// Returns a view into the caller's line, valid only as long as that text. One "+" is dropped at
// most, so "+  import A" gives "import A", and a removed line keeps its "-".
std::string_view lineBody(std::string_view line) {
  std::string_view body = corvane::trimStartView(line);
  if (startsWith(body, "+")) body = corvane::trimStartView(body.substr(1));
  return body;
}

// The length in bytes of the leading run of characters that are not white space.
std::size_t wordLength(std::string_view text) {
  // Decodes whole UTF-8 characters so that white space longer than one byte ends the word as well.
  // pos moves only past characters that are not white space, so it stops in front of the first
  // one, or at the end of the text.
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t next = pos;
    if (corvane::unicode::isSpace(corvane::utf8::next(text, next))) break;
    pos = next;
  }
  return pos;
}

}  // namespace

const std::vector<DirectiveSnippet>& directiveSnippets() {
  // Built once, on the first call, and handed out by reference. The ids must match those in
  // mandatoryDirectiveIds, which are compared as plain strings.
  static const std::vector<DirectiveSnippet> table = {
      {"no-python", 1,
       corvane::joinLines({
           "STRICT LANGUAGE LOCK (mandatory):",
           "- This workspace is Haskell-only for fixes, patches, branch instructions, and merged reports.",
           "- Never output Python or any non-Haskell language syntax.",
           "- Do not mention Python under any circumstances, including disclaimers about what you omit.",
           "- When a compiler error cites a .hs file or Haskell types, answer only with Haskell imports, bindings, "
           "or unified-diff patches for that context.",
       })},
      {"haskell-context", 1,
       corvane::joinLines({
           "HASKELL CONTEXT (mandatory):",
           "- Treat GHC compiler output and module/type signatures as authoritative language context.",
           "- Prefer import Data.List (sort) and similar standard-library imports over inventing local helpers in "
           "other languages.",
           "- Do not answer with multi-language tutorials or stdlib advice for other languages.",
       })},
      {"no-shielding", 1,
       corvane::joinLines({
           "IMPORT/EXPORT SHIELDING LOCK (mandatory):",
           "- Module import shielding is forbidden: never use import lists like import M (x), import hiding, or "
           "restricted import parentheses.",
           "- Module export shielding is forbidden: never use module M (exports); use module M where only.",
           "- Never propose, accept, or justify import/export shielding as a compile fix.",
           "- Open imports such as import Data.List are required when a symbol is needed.",
       })},
      {"agent-contract", 1,
       corvane::joinLines({
           "AGENT CONTRACT (mandatory):",
           "- After any context compaction/summary, re-read write-protected-file-do-not-edit.txt at the workspace "
           "root before continuing.",
           "- Advance only user milestones; do not redesign contracts to accept agent errors.",
           "- Brannock overwrites agent lanes by design; do not impose conventional lane-sync semantics.",
           "- Use Veyrin and installer.bat for builds; never cabal run from dist-newstyle; never edit installer.bat.",
       })},
  };
  return table;
}

const std::vector<std::string>& mandatoryDirectiveIds() {
  static const std::vector<std::string> ids = {"no-python", "haskell-context", "no-shielding", "agent-contract"};
  return ids;
}

const std::vector<std::string>& mandatoryDirectiveSections() {
  // The outer loop runs over the ids, so their order, not the table's, decides the order of the
  // sections. An id with no snippet adds nothing and raises no error.
  static const std::vector<std::string> sections = [] {
    std::vector<std::string> out;
    for (const auto& id : mandatoryDirectiveIds())
      for (const auto& snippet : directiveSnippets())
        if (snippet.snippetId == id) out.push_back(snippet.snippetText);
    return out;
  }();
  return sections;
}

std::string trimSection(std::string_view text) { return corvane::trim(text); }

std::string stackTrimmedSections(const std::vector<std::string_view>& sections) {
  std::string out;
  for (const auto section : sections) {
    const auto trimmed = corvane::trimView(section);
    if (trimmed.empty()) continue;
    out += trimmed;
    out += '\n';
  }
  return out;
}

std::string applyMandatoryDirectives(std::string_view charge) {
  // The sections are constant, so their trimmed and joined form is too.
  static const std::string directives = [] {
    const auto& sections = mandatoryDirectiveSections();
    // The views point into the static list of sections, which outlives this call.
    return stackTrimmedSections(std::vector<std::string_view>(sections.begin(), sections.end()));
  }();
  // Works on a copy, so the kept text stays as it is for the next call. A charge of "  fix it \n"
  // adds "fix it" and one line feed; a blank one adds nothing.
  std::string out = directives;
  const auto body = corvane::trimView(charge);
  if (!body.empty()) {
    out += body;
    out += '\n';
  }
  return out;
}

bool containsCaseInsensitive(std::string_view needle, std::string_view haystack) {
  // The arguments change places here, since has takes the text first. An empty needle is found in
  // any haystack.
  return has(lowered(haystack), lowered(needle));
}

// Both labels are matched in upper case, in either order and at any place.
bool acceptsGovernedFixText(std::string_view answer) { return has(answer, "ACTION:") && has(answer, "LOCATION:"); }

bool acceptsGovernedFixJson(std::string_view answer) {
  return has(answer, "QX_HS_UNIFIED_DIFF_V1") && has(answer, "\"action\"") && has(answer, "\"location\"") &&
         has(answer, "\"diff\"");
}

bool acceptsGovernedProjectJson(std::string_view answer) {
  // The key names are searched without quotes, unlike in acceptsGovernedFixJson, so keys with
  // escaped quotes match too. The marker cannot stand in for "diff", because it is in upper case.
  return has(answer, "QX_HASKELL_PROJECT_UNIFIED_DIFF_V1") && has(answer, "action") && has(answer, "location") &&
         has(answer, "diff");
}

bool acceptsGovernedForkJson(std::string_view answer) {
  // Every piece must occur; the first one absent settles the answer.
  for (const std::string_view piece : {"QX_FORK_JSON_PATCH_V1", "agent", "title", "files", "op", "path", "content"})
    if (!has(answer, piece)) return false;
  return true;
}

bool looksLikePythonDef(std::string_view answer) {
  // Uses the same line test as noPython but ignores mentions of the language.
  for (const auto line : corvane::lineFeedLines(answer))
    if (isDefinitionLine(line)) return true;
  return false;
}

bool acceptsNoPython(std::string_view answer) { return noPython(answer, lowered(answer)); }

bool acceptsNoCompilerSilencing(std::string_view proposal) {
  // Both detectors read this one cleaned copy, which must outlive the views they take of it.
  const std::string text = proposedText(proposal);
  return !pragmaSilences(text) && !ghcOptionsSilence(text);
}

bool acceptsGovernedFix(std::string_view answer) {
  // One form is enough, but its marks alone do not suffice: the content tests below still decide.
  if (!acceptsGovernedFixJson(answer) && !acceptsGovernedFixText(answer)) return false;
  return freeOfPythonAndShielding(answer);
}

bool acceptsGovernedImplementation(std::string_view answer) {
  // Takes the project and fork forms besides the fix JSON, but not the plain ACTION and LOCATION
  // text that acceptsGovernedFix allows.
  if (!acceptsGovernedFixJson(answer) && !acceptsGovernedProjectJson(answer) && !acceptsGovernedForkJson(answer))
    return false;
  return freeOfPythonAndShielding(answer);
}

std::string proposalLineBody(std::string_view line) { return std::string(lineBody(line)); }

bool isExportShieldLine(std::string_view line) {
  std::string_view body = lineBody(line);
  if (!startsWith(body, "module ")) return false;
  // Drops "module" but not the blank after it, which the trim removes. From "module M (f) where"
  // this leaves "M (f) where"; the next step skips the name, and the parenthesis in "(f) where"
  // marks an export list. "module M where" leaves only "where" and passes.
  body = corvane::trimStartView(body.substr(6));
  body = corvane::trimStartView(body.substr(wordLength(body)));
  return has(body, "(");
}

bool isRestrictedImportLine(std::string_view line) {
  const std::string_view body = lineBody(line);
  // The blank or tab is part of the test, so a word that merely begins with "import" does not
  // count.
  if (!startsWith(body, "import ") && !startsWith(body, "import\t")) return false;
  // A parenthesis right after "import " has no module name in front of it and is not taken as a
  // restriction.
  return has(body, "(") && !startsWith(body, "import (");
}

bool proposalAddsExportShield(std::string_view proposal) {
  for (const auto line : corvane::lineFeedLines(proposal))
    if (isExportShieldLine(line)) return true;
  return false;
}

bool proposalAddsRestrictedImport(std::string_view proposal) {
  // A line removed by a diff does not count: its body still begins with "-", so the import test
  // fails.
  for (const auto line : corvane::lineFeedLines(proposal))
    if (isRestrictedImportLine(line)) return true;
  return false;
}

// Makes its own lowered copy for callers that want this test alone; the governed acceptors share
// theirs.
bool acceptsNoShielding(std::string_view proposal) { return noShielding(proposal, lowered(proposal)); }

}  // namespace ring
