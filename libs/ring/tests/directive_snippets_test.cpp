/*
 * Pins the directive texts that are put in front of a charge and the predicates that judge a
 * proposal's text. The first tests fix the number, order and layout of the directive sections,
 * their text form and how a charge is trimmed and appended. The later ones are tables of input
 * texts with the expected verdicts: first the accepted formats and the Python check, then the
 * line-based search for restricted imports and export lists. The combined acceptors are checked
 * beside their parts, so a row shows which part turned a proposal down.
 */
#include "ring/directive_snippets.hpp"

#include <gtest/gtest.h>

#include "corvane/core/text.hpp"

namespace ring {
namespace {

using corvane::textform::show;
using corvane::textform::showAt;

// The views point into the given text, so that text must outlive the returned list.
std::vector<std::string_view> lines(std::string_view text) { return corvane::lineFeedLines(text); }

TEST(DirectiveSnippets, TableAndSections) {
  // The size checks are ASSERTs because the loop below indexes up to 3; a shorter table ends the
  // test here instead of being read past its end.
  ASSERT_EQ(directiveSnippets().size(), 4u);
  const auto& sections = mandatoryDirectiveSections();
  ASSERT_EQ(sections.size(), 4u);
  // Expected line counts in section order. They add up to 19, the figure the test of
  // applyMandatoryDirectives expects for all the sections joined.
  const std::size_t counts[] = {5, 4, 5, 5};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(directiveSnippets()[i].snippetId, mandatoryDirectiveIds()[i]);
    EXPECT_EQ(directiveSnippets()[i].snippetVersion, 1);
    EXPECT_EQ(lines(sections[i]).size(), counts[i]);
    EXPECT_EQ(sections[i].back(), '\n');
  }
  // rfind with start position 0 can match only at the very beginning, so this is a starts-with
  // test.
  EXPECT_EQ(sections.front().rfind("STRICT LANGUAGE LOCK (mandatory):\n", 0), 0u);
  const std::string last =
      "- Use Veyrin and installer.bat for builds; never cabal run from dist-newstyle; never edit installer.bat.\n";
  EXPECT_EQ(sections.back().substr(sections.back().size() - last.size()), last);
}

TEST(DirectiveSnippets, TextFormAndEquality) {
  const auto& first = directiveSnippets().front();
  const std::string form = show(first);
  const std::string head =
      "DirectiveSnippet {snippetId = \"no-python\", snippetVersion = 1, snippetText = "
      "\"STRICT LANGUAGE LOCK (mandatory):\\n";
  EXPECT_EQ(form.substr(0, head.size()), head);
  EXPECT_EQ(form.back(), '}');
  // At precedence 11 the record form is wrapped in parentheses; plain show leaves them off.
  EXPECT_EQ(showAt(11, first), "(" + form + ")");
  EXPECT_EQ(show(DirectiveSnippet{"q", 2, "say \"hi\"\n"}),
            "DirectiveSnippet {snippetId = \"q\", snippetVersion = 2, snippetText = \"say \\\"hi\\\"\\n\"}");

  DirectiveSnippet other = first;
  EXPECT_EQ(other, first);
  other.snippetVersion = 2;
  EXPECT_NE(other, first);
}

TEST(DirectiveSnippets, ApplyPutsTheSectionsFirstAndTheTrimmedChargeLast) {
  std::string directives;
  for (const auto& s : mandatoryDirectiveSections()) directives += s;
  ASSERT_EQ(lines(directives).size(), 19u);

  // A charge of nothing but white space adds nothing, not even an empty line. Otherwise the ends
  // are trimmed, inner empty lines stay, and exactly one line feed closes the text. The last row
  // shows that trimming covers U+00A0 and U+3000 too, not just ASCII white space.
  const struct {
    std::string charge, expected;
  } cases[] = {
      {"", directives},
      {" \t\n\r\n ", directives},
      {"  x \n", directives + "x\n"},
      {"\n\t fix this\n\nand that \n\n", directives + "fix this\n\nand that\n"},
      {"\xC2\xA0y\xE3\x80\x80", directives + "y\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(applyMandatoryDirectives(c.charge), c.expected) << c.charge;

  // Applying twice is not a no-op: the first result is treated as an ordinary charge, so the
  // directives appear twice. Its final line feed is trimmed and put back, which leaves one after
  // x.
  EXPECT_EQ(applyMandatoryDirectives(applyMandatoryDirectives("  x \n")), directives + directives + "x\n");
}

// Only the two ends are trimmed: the blank before b on the inner line survives. U+0085 does not
// count as white space here, so it stays at the end.
TEST(DirectiveSnippets, TrimSectionKeepsInnerLines) {
  EXPECT_EQ(trimSection("\n  a \n\n b  \n"), "a \n\n b");
  EXPECT_EQ(trimSection(" \t\n"), "");
  EXPECT_EQ(trimSection("x\xC2\x85"), "x\xC2\x85");
}

TEST(ProposalAcceptors, ContainsCaseInsensitive) {
  // An empty needle is found everywhere, even in an empty text. Letters beyond ASCII are lowered
  // as well, but this is lowering and not full case folding, hence the sigma row.
  const struct {
    std::string needle, haystack;
    bool expected;
  } cases[] = {
      {"", "", true},
      {"", "anything", true},
      {"python", "", false},
      {"python", "My PyThOn code", true},
      {"PYTHON", "python", true},
      {"\xC3\x84", "\xC3\xA4", true},   // Ä against ä
      {"\xCE\xA3", "\xCF\x82", false},  // capital sigma lowers to σ, never to final ς
      {"ab", "a b", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(containsCaseInsensitive(c.needle, c.haystack), c.expected) << c.needle << " in " << c.haystack;
}

// One proposal text with the verdict of each predicate. The flags are given by position, in the
// order in which the test loop checks them.
struct Answer {
  const char* name;
  std::string text;
  bool fixText, fixJson, projectJson, forkJson, pythonDef, noPython, fix, implementation;
};

TEST(ProposalAcceptors, Table) {
  const std::string fixJson = R"({"format":"QX_HS_UNIFIED_DIFF_V1","action":"edit","location":"A.hs","diff":"d"})";
  // The formats are recognised by substrings, not by parsing. The one-file format needs its keys
  // in quotes while the project format does not, and the fork row passes because "loop" contains
  // "op". A Python definition needs "def" and a blank at the start of a line, then a parenthesis
  // and a colon in either order. Rows with a format flag set but both final flags false were
  // turned down for Python, shielding or a compiler-silencing option.
  const Answer cases[] = {
      {"empty", "", false, false, false, false, false, true, false, false},
      {"markers", "ACTION: edit\nLOCATION: A.hs:3", true, false, false, false, false, true, true, false},
      {"markers one line reversed", "LOCATION: x ACTION: y", true, false, false, false, false, true, true, false},
      {"markers lower case", "action: edit\nlocation: A.hs", false, false, false, false, false, true, false, false},
      {"fix json", fixJson, false, true, false, false, false, true, true, true},
      {"fix json unquoted keys", "QX_HS_UNIFIED_DIFF_V1 action location diff", false, false, false, false, false, true,
       false, false},
      {"project json unquoted keys", "QX_HASKELL_PROJECT_UNIFIED_DIFF_V1 action location diff", false, false, true,
       false, false, true, false, true},
      {"project tag is not the one-file tag", R"(QX_HASKELL_PROJECT_UNIFIED_DIFF_V1 "action" "location" "diff")", false,
       false, true, false, false, true, false, true},
      {"fork with op inside a word", "QX_FORK_JSON_PATCH_V1 agent title files path content loop", false, false, false,
       true, false, true, false, true},
      {"fork without op", "QX_FORK_JSON_PATCH_V1 agent title files path content", false, false, false, false, false,
       true, false, false},
      {"python in a path", "ACTION: edit\nLOCATION: src/PYTHONic/A.hs", true, false, false, false, false, false, false,
       false},
      {"fence PY", "ACTION: a LOCATION: b\n```PY\nx\n```", true, false, false, false, false, false, false, false},
      {"fence py", fixJson + "\n```py", false, true, false, false, false, false, false, false},
      {"definition line", "ACTION: a LOCATION: b\n  def f(x):\n", true, false, false, false, true, false, false, false},
      {"definition after a tab", "ACTION: a LOCATION: b\n\tdef f(x):", true, false, false, false, true, false, false,
       false},
      {"tab after def", "ACTION: a LOCATION: b\ndef\tf(x):", true, false, false, false, false, true, true, false},
      {"no parenthesis", "ACTION: a LOCATION: b\ndef f x:", true, false, false, false, false, true, true, false},
      {"no colon", "ACTION: a LOCATION: b\ndef f(x)", true, false, false, false, false, true, true, false},
      {"define", "ACTION: a LOCATION: b\ndefine f(x):", true, false, false, false, false, true, true, false},
      {"colon before parenthesis", "ACTION: a LOCATION: b\ndef :(", true, false, false, false, true, false, false,
       false},
      {"restricted import", "ACTION: a LOCATION: b\n+import Data.List (sort)", true, false, false, false, false, true,
       false, false},
      {"export shield in json", fixJson + "\nmodule M (f) where", false, true, false, false, false, true, false, false},
      {"shielding phrase", "ACTION: a LOCATION: b -- uses import hiding", true, false, false, false, false, true, false,
       false},
      // A proposal that silences the compiler is no fix, in any format.
      {"deferral pragma in json", fixJson + "\\n+{-# OPTIONS_GHC -fdefer-type-errors #-}", false, true, false, false,
       false, true, false, false},
      {"deferral pragma in text", "ACTION: a LOCATION: b\n{-# options -fno-code #-}", true, false, false, false, false,
       true, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(acceptsGovernedFixText(c.text), c.fixText);
    EXPECT_EQ(acceptsGovernedFixJson(c.text), c.fixJson);
    EXPECT_EQ(acceptsGovernedProjectJson(c.text), c.projectJson);
    EXPECT_EQ(acceptsGovernedForkJson(c.text), c.forkJson);
    EXPECT_EQ(looksLikePythonDef(c.text), c.pythonDef);
    EXPECT_EQ(acceptsNoPython(c.text), c.noPython);
    // The last two verdicts differ in the formats they admit: marker text passes only as a fix,
    // project and fork JSON only as an implementation, and one-file JSON as both.
    EXPECT_EQ(acceptsGovernedFix(c.text), c.fix);
    EXPECT_EQ(acceptsGovernedImplementation(c.text), c.implementation);
  }
}

// Leading white space, one plus sign and the white space after it are removed. A second plus, a
// leading minus and trailing blanks stay, so removed diff lines keep their minus and do not look
// like imports.
TEST(Shielding, LineBody) {
  const struct {
    std::string line, body;
  } cases[] = {
      {"", ""}, {"  +  x", "x"}, {"++x", "+x"}, {"-x", "-x"}, {" x ", "x "}, {"\xC2\xA0+\tx", "x"},
  };
  for (const auto& c : cases) EXPECT_EQ(proposalLineBody(c.line), c.body) << c.line;
}

TEST(Shielding, Table) {
  // Each line is judged by its body. An import counts when a blank and an opening parenthesis
  // follow the keyword's own separator: "import (x)" has no second blank and passes, "import  (x)"
  // does not. For modules any such parenthesis on the same line counts, even in a comment or in
  // prose. Phrases such as "import shielding" are refused in any letter case, but only with
  // exactly one blank between the words. In the JSON row the \n are two characters each, so the
  // text is one line starting with a brace and nothing is found.
  const struct {
    std::string text;
    bool restrictedImport, exportShield, noShielding;
  } cases[] = {
      {"", false, false, true},
      {"\n \n\t\n", false, false, true},
      {"import Data.List", false, false, true},
      {"import Data.List (sort)", true, false, false},
      {"+import Data.List (sort)", true, false, false},
      {"+ import Data.List (sort)", true, false, false},
      {"  +  import Data.List (sort)", true, false, false},
      {" import Data.List (sort)", true, false, false},
      {"import\tData.List (sort)", true, false, false},
      {"-import Data.List (sort)", false, false, true},
      {"++import Data.List (sort)", false, false, true},
      {"Import Data.List (sort)", false, false, true},
      {"import qualified Data.Map as Map", false, false, true},
      {"import qualified Data.Map as Map (fromList)", true, false, false},
      {"import Data.Map hiding (map)", true, false, false},
      {"import M ()", true, false, false},
      {"import (x)", false, false, true},
      {"import  (x)", true, false, false},
      {"module M (exports)", false, true, false},
      {"+module M (exports)", false, true, false},
      {" module M (exports) where", false, true, false},
      {"module M where", false, false, true},
      {"module M(x) where", false, false, true},
      {"module\tM (x)", false, false, true},
      {"module M\n  (x) where", false, false, true},
      {"module M where -- (c)", false, true, false},
      {"module docs say (roughly) this", false, true, false},
      {"module", false, false, true},
      {"import Data.List (sort)\r\nmodule M (x) where\r\n", true, true, false},
      {"import Data.List\r\nmodule M where\r\n", false, false, true},
      {"IMPORT/EXPORT SHIELDING LOCK (mandatory):", false, false, false},
      {"we avoided Import Shielding here", false, false, false},
      {"no export shielding", false, false, false},
      {"import  shielding", false, false, true},
      {"import\nshielding", false, false, true},
      {R"({"diff":"--- a\n+++ b\n+import Data.List (sort)\n+module M (x) where"})", false, false, true},
  };
  // After the table, the third directive section is tested without its heading line, to show that
  // the rule's body alone is refused and not just the heading.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(proposalAddsRestrictedImport(c.text), c.restrictedImport);
    EXPECT_EQ(proposalAddsExportShield(c.text), c.exportShield);
    EXPECT_EQ(acceptsNoShielding(c.text), c.noShielding);
  }
  // The rule text itself names "import hiding".
  EXPECT_FALSE(
      acceptsNoShielding(mandatoryDirectiveSections()[2].substr(mandatoryDirectiveSections()[2].find('\n') + 1)));
}

}  // namespace
}  // namespace ring
