/*
 * Fixes how channel sections are cut out of a text and which labels make a text acceptable as a
 * memory query, pack, candidate list or reference list. takeSection gives the raw lines after a
 * marker line, and parseChannel gives the named channel's section with its outer white space
 * trimmed. The acceptors are checked side by side on the same texts, so a text meant for one also
 * shows what the others say to it.
 */
#include <gtest/gtest.h>

#include "ring/memory/parse.hpp"

namespace ring {
namespace {

TEST(MemoryChannel, ExampleSection) {
  const std::string text = "<<<CHANNEL:memory>>>\n\n  w1\n\nw2  \n<<<CHANNEL:working>>>\nother\n";
  // Trimming works on the section as a whole: the blank line between w1 and w2 stays, while the
  // outer blanks and newlines go. takeSection on the same text keeps them.
  EXPECT_EQ(parseChannel("memory", text), "w1\n\nw2");
  EXPECT_EQ(takeSection("<<<CHANNEL:memory>>>", text), "\n  w1\n\nw2  \n");
  EXPECT_EQ(parseChannel("working", text), "other");
  // A missing channel reads as empty text, so the result alone does not tell it from a channel
  // with an empty body.
  EXPECT_EQ(parseChannel("task", text), "");
}

TEST(MemoryChannel, Framing) {
  // Opening and ending a section follow different rules. The opening line must equal the header
  // exactly, so a trailing blank, a carriage return or an indent leaves the channel unfound. For
  // the end, the prefix is enough, with or without closing marks and even when indented. A
  // repeated header of the same channel also ends the section, and its own body is not read.
  const struct {
    const char* name;
    std::string text, body;
  } cases[] = {
      {"carriage-return line ends", "<<<CHANNEL:m>>>\r\nbody\r\n", ""},
      {"header with a trailing blank", "<<<CHANNEL:m>>> \nbody\n", ""},
      {"indented header", "  <<<CHANNEL:m>>>\nbody\n", ""},
      {"indented header ends a section", "<<<CHANNEL:m>>>\nbody\n  <<<CHANNEL:n>>>\nnext\n", "body"},
      {"prefix alone ends a section", "<<<CHANNEL:m>>>\nbody\n<<<CHANNEL:\nnext\n", "body"},
      {"prefix without the closing marks ends a section", "<<<CHANNEL:m>>>\nbody\n<<<CHANNEL:n\nnext", "body"},
      {"lower-case prefix does not end it", "<<<CHANNEL:m>>>\nbody\n<<<channel:n>>>\nnext",
       "body\n<<<channel:n>>>\nnext"},
      {"header on the last line", "x\n<<<CHANNEL:m>>>", ""},
      {"header directly followed by a channel", "<<<CHANNEL:m>>>\n<<<CHANNEL:n>>>\nx", ""},
      {"second occurrence is not read", "<<<CHANNEL:m>>>\na\n<<<CHANNEL:m>>>\nb\n", "a"},
      {"empty name", "<<<CHANNEL:>>>\nx\n", ""},
      {"no-break and ideographic spaces trimmed", "<<<CHANNEL:m>>>\n\xC2\xA0x\xE3\x80\x80\n", "x"},
      {"zero width and next line kept", "<<<CHANNEL:m>>>\n\xE2\x80\x8Bx\xC2\x85\n", "\xE2\x80\x8Bx\xC2\x85"},
  };
  // Every row asks for channel "m", which is why the row with the empty name expects nothing; the
  // next check reads that same text under its own name.
  for (const auto& c : cases) EXPECT_EQ(parseChannel("m", c.text), c.body) << c.name;
  EXPECT_EQ(parseChannel("", "<<<CHANNEL:>>>\nx\n"), "x");
  // The marker can be any whole line: here the empty second line opens the section, which runs to
  // the channel line and leaves out "a".
  EXPECT_EQ(takeSection("", "a\n\nb\nc\n<<<CHANNEL:z>>>\nd"), "b\nc\n");
  EXPECT_EQ(takeSection("missing", "a\nb"), "");
}

// A plain, case-sensitive prefix test from the first character. An indented header is not a
// channel line here, although it does end a section in the framing table.
TEST(MemoryChannel, IsChannelLine) {
  EXPECT_TRUE(isChannelLine("<<<CHANNEL:"));
  EXPECT_TRUE(isChannelLine("<<<CHANNEL:policy>>>"));
  EXPECT_FALSE(isChannelLine(" <<<CHANNEL:policy>>>"));
  EXPECT_FALSE(isChannelLine("<<<channel:policy>>>"));
  EXPECT_FALSE(isChannelLine(""));
}

TEST(MemoryAcceptors, Table) {
  // These five labels are common to packs and candidate lists; MEMORY-PACK: or CANDIDATE: added in
  // front decides which of the two accepts the text, and with both present both do.
  const std::string items = "MEMORY-ITEM: SOURCE-CLASS: SOURCE-KEY: CONTENT-HASH: TRUST:";
  const std::string query =
      "MAX-CANDIDATES: SOURCE-CLASSES: UNRESOLVED: MODULES: SYMBOLS: LOCAL: OBJECTIVE: MEMORY-QUERY:";
  // Labels are found anywhere in the text, in any order and on one line, but with exact case and
  // colon: "MAX-CANDIDATES:" does not contain "CANDIDATE:", because an S comes before the colon.
  // References need EVIDENCE-RESULT:, and when "PROVENANCE-FREE: True" appears exactly so,
  // REFERENCE: as well. "CROSS-REFERENCE:" satisfies that, since it ends in the label.
  const struct {
    const char* name;
    std::string text;
    bool query, pack, candidates, references;
  } cases[] = {
      {"empty", "", false, false, false, false},
      {"query labels reversed on one line", query, true, false, false, false},
      {"query without LOCAL:", "MAX-CANDIDATES: SOURCE-CLASSES: UNRESOLVED: MODULES: SYMBOLS: OBJECTIVE: MEMORY-QUERY:",
       false, false, false, false},
      {"query with a lower-case label",
       "max-candidates: SOURCE-CLASSES: UNRESOLVED: MODULES: SYMBOLS: LOCAL: "
       "OBJECTIVE: MEMORY-QUERY:",
       false, false, false, false},
      {"SOURCE-CLASS: is not SOURCE-CLASSES:",
       "MAX-CANDIDATES: SOURCE-CLASS: UNRESOLVED: MODULES: SYMBOLS: LOCAL: "
       "OBJECTIVE: MEMORY-QUERY:",
       false, false, false, false},
      {"SOURCE-CLASSES: is not SOURCE-CLASS:",
       "MEMORY-PACK: MEMORY-ITEM: SOURCE-CLASSES: SOURCE-KEY: CONTENT-HASH: TRUST:", false, false, false, false},
      {"pack", "MEMORY-PACK:\n" + items, false, true, false, false},
      {"MAX-CANDIDATES: is not CANDIDATE:", "MAX-CANDIDATES:\n" + items, false, false, false, false},
      {"pack and candidates", "MEMORY-PACK: CANDIDATE:\n" + items, false, true, true, false},
      {"evidence alone", "EVIDENCE-RESULT:", false, false, false, true},
      {"provenance-free without reference", "EVIDENCE-RESULT:\nPROVENANCE-FREE: True", false, false, false, false},
      {"provenance-free with reference", "REFERENCE:\nEVIDENCE-RESULT:\nPROVENANCE-FREE: True", false, false, false,
       true},
      {"reference ending a longer label", "EVIDENCE-RESULT:\nPROVENANCE-FREE: True\nCROSS-REFERENCE: x", false, false,
       false, true},
      {"claim False", "EVIDENCE-RESULT:\nPROVENANCE-FREE: False", false, false, false, true},
      {"claim lower-case true", "EVIDENCE-RESULT:\nPROVENANCE-FREE: true", false, false, false, true},
      {"claim without a blank", "EVIDENCE-RESULT:\nPROVENANCE-FREE:True", false, false, false, true},
      {"reference without evidence", "REFERENCE:\nPROVENANCE-FREE: True", false, false, false, false},
  };
  for (const auto& c : cases) {
    // Four expectations share each row, so the trace is what names the row when one of them fails.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(acceptsMemoryQuery(c.text), c.query);
    EXPECT_EQ(acceptsMemoryPack(c.text), c.pack);
    EXPECT_EQ(acceptsMemoryCandidates(c.text), c.candidates);
    EXPECT_EQ(acceptsMemoryReferences(c.text), c.references);
  }
}

}  // namespace
}  // namespace ring
