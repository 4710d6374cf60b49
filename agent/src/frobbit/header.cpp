/*
 * Builds the fixed instructions and the per-failure prompt of a compile-repair turn, and turns
 * variants into text and back. A variant picks an aim and a rule, which frobbitSystemHeaderFor
 * sets as the second and the last item around a body shared by all three. The prompt side caps the
 * compiler output and each source separately, then joins them. A variant has two spellings: the
 * configuration name, written by headerVariantName and matched by parseHeaderVariant, and the
 * display form, taken by the two read functions.
 */
#include "frobbit/header.hpp"

#include "corvane/core/text.hpp"
#include "corvane/core/textread.hpp"

namespace frobbit {

namespace {

// A line of the schema example: two blanks, the quoted key, a colon, a blank, the quoted value
// and a comma unless it is the last member. The "diff" value keeps its backslash-n pairs.
std::string memberLine(std::string_view key, std::string_view value, bool last = false) {
  // Key and value go in as they stand, without JSON escaping, so the caller passes text that is
  // already valid inside a JSON string.
  std::string line = "  \"";
  line.append(key).append("\": \"").append(value).append("\"");
  if (!last) line += ',';
  return line;
}

}  // namespace

std::string_view headerVariantName(HeaderVariant variant) {
  switch (variant) {
    case HeaderVariant::PatchFirst: return "patch-first";
    case HeaderVariant::Triage: return "triage";
    case HeaderVariant::RiruvaveVizoz: return "location-scout";
  }
  // Reached only by a value that is none of the three enumerators, such as one made by a cast; it
  // gets the default variant's name.
  return "triage";
}

std::string_view headerAim(HeaderVariant variant) {
  switch (variant) {
    case HeaderVariant::PatchFirst: return "Bias toward a minimal unified diff when the fix is mechanically clear.";
    case HeaderVariant::Triage:
      return "First classify whether this compiler output is safely patchable, context-dependent, or not fixable by "
             "source edits.";
    case HeaderVariant::RiruvaveVizoz:
      return "Bias toward locating the exact source span and explaining what extra context is needed before any edit.";
  }
  // A value outside the enumeration gives an empty view, which leaves a blank aim line in the
  // header.
  return {};
}

// The whole rule enters the header as one item, so each of its lines carries its own hyphen. The
// patch-first rule has six lines, which makes that header 31 lines long against 26 for the others.
// The doubled backslash before n puts a visible backslash-n into the prompt instead of breaking
// the line.
std::string_view headerRule(HeaderVariant variant) {
  switch (variant) {
    case HeaderVariant::PatchFirst:
      return "- When relevant source files are provided, set action to PATCH for simple scope, import, typo, or "
             "literal fixes.\n"
             "- For 'Variable not in scope' with the file body present, add a minimal binding or correct the "
             "reference.\n"
             "- For values passed to print, bind a monomorphic literal (for example avocado = 0) instead of "
             "undefined.\n"
             "- Use action NEEDS-CONTEXT only when the offending file or declaration is genuinely absent from the "
             "prompt.\n"
             "- Use forward-slash paths and a full hunk header like @@ -3,1 +3,2 @@; never emit bare @@.\n"
             "- Escape newlines in the JSON diff string as \\n; prefix hunk context with a space, removals with -, "
             "and additions with +.";
    case HeaderVariant::Triage:
      return "- Be explicit about fixability: PATCH, NEEDS-CONTEXT, or CANNOT-FIX must be obvious from action and "
             "summary.";
    case HeaderVariant::RiruvaveVizoz:
      return "- Use action NEEDS-CONTEXT unless the location and source edit are both certain.";
  }
  return {};
}

std::string frobbitSystemHeaderFor(HeaderVariant variant) {
  // The diff member is passed as the last one, so no comma stands before the closing brace and the
  // example stays well-formed JSON.
  const std::vector<std::string> items{
      "You are Mirelant acting as Frobbit compile assistant.",
      std::string(headerAim(variant)),
      "",
      "Output contract: return exactly one JSON object and no markdown fence or prose.",
      "Use this schema when the compiler output and supplied source are sufficient:",
      "{",
      memberLine("format", "QX_HS_UNIFIED_DIFF_V1"),
      memberLine("action", "PATCH"),
      memberLine("location", "path:line:column"),
      memberLine("summary", "one short sentence"),
      memberLine("path", "path/to/file.hs or package.nut"),
      memberLine("diff",
                 "--- a/path/to/file\\n+++ b/path/to/file\\n@@ -1,1 +1,2 @@\\n context\\n-old\\n+new", true),
      "}",
      "When no safe patch exists, return exactly one JSON object with format QX_HS_UNIFIED_DIFF_V1, action "
      "NEEDS-CONTEXT or CANNOT-FIX, location, summary, path as an empty string, and diff as an empty string.",
      "",
      "Rules:",
      "- Keep edits minimal and targeted to the current compile error.",
      "- Do not rewrite unrelated code.",
      "- Do not invent files, modules, or declarations that are not present in the supplied context.",
      "- If context is insufficient, say so in summary and leave diff empty.",
      "- Prefer precise locations over broad advice.",
      "- Haskell-only: never output Python or other non-Haskell syntax; do not mention Python.",
      "- Import/export shielding is forbidden: never use import lists, import hiding, or module export lists.",
      "- The diff field is a JSON string containing one minimal unified diff; never return full file content.",
      "- Use QX_HASKELL_PROJECT_UNIFIED_DIFF_V1 only for .nut, .cabal, or .project dependency metadata.",
      std::string(headerRule(variant)),
  };
  return corvane::joinLines(items);
}

const std::string& frobbitSystemHeader() {
  // A local static is initialised once, on the first call, even when several threads arrive
  // together; the returned reference stays valid until the program ends.
  static const std::string header = frobbitSystemHeaderFor(defaultHeaderVariant);
  return header;
}

// Compares with headerVariantName instead of a second table, so both directions keep the same
// spelling. "triage" gives Triage, while "Triage" and an empty text give nullopt.
std::optional<HeaderVariant> parseHeaderVariant(std::string_view text) {
  for (HeaderVariant v : headerVariants)
    if (text == headerVariantName(v)) return v;
  return std::nullopt;
}

// Follows the order of headerVariants; a new enumerator has to be added to that array before it is
// listed here or accepted by parseHeaderVariant.
std::vector<std::string> headerVariantNames() {
  std::vector<std::string> names;
  for (HeaderVariant v : headerVariants) names.emplace_back(headerVariantName(v));
  return names;
}

std::optional<HeaderVariant> readHeaderVariant(std::string_view text) {
  return corvane::textform::readWhole<HeaderVariant>(text);
}

std::optional<std::vector<HeaderVariant>> readHeaderVariants(std::string_view text) {
  return corvane::textform::readWhole<std::vector<HeaderVariant>>(text);
}

// The cap counts the kept text without the marker: 12001 code points become 12000 plus the 15 of
// the marker.
std::string trimLong(std::string_view text) { return corvane::truncateWithMarker(text, kPromptCap); }

// The cap holds for one file, so the prompt still grows with the number of sources. Trimming
// happens before the closing fence is added, so a cut file still has its block closed. The empty
// last item separates it from the next block.
std::vector<std::string> formatSource(const SourcePair& source) {
  return {"--- FILE: " + source.first, "```hs", trimLong(source.second), "```", ""};
}

std::string buildFixPrompt(std::string_view compilerOutput, const std::vector<SourcePair>& sources) {
  std::vector<std::string> lines{"Compilation failed. Propose a minimal patch to fix it.", "", "Compiler output:",
                                 trimLong(compilerOutput), "", "Relevant sources:"};
  // With no sources the prompt simply ends at the "Relevant sources:" heading.
  for (const auto& source : sources)
    for (auto& line : formatSource(source)) lines.push_back(std::move(line));
  return corvane::joinLines(lines);
}

}  // namespace frobbit
