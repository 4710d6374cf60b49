/*
 * Pins the exact text of the memory renderers and of the worker prompt's channels, so a changed
 * label, blank or empty line fails a comparison. The first tests go from the inner text outwards:
 * a source reference is checked against literals, then items, packs and evidence results build
 * their expected text from renderSourceRef and renderMemoryItem. The channel tests run
 * renderWorkerChannels, parseChannelBody and seedWorkerContext against each other, because what
 * one writes another has to read back, down to the last line feed.
 */
#include "ring/memory/render.hpp"

#include <gtest/gtest.h>

#include "corvane/core/text.hpp"

namespace ring {
namespace {

// Line feeds end lines here rather than separate them: the empty query's text holds eight line
// feeds and counts as eight lines, not nine.
std::size_t lineCount(std::string_view text) { return corvane::lineFeedLines(text).size(); }

// Fixes everything but the key, so references in one test differ by key alone and can be told
// apart in the rendered text.
SourceRef ref(std::string key) {
  return SourceRef{SourceClass::SourceRepairSummary, std::move(key), "h1", TrustClass::TrustCompileConfirmed};
}

// Empty fields still print their label and the blank after the colon, so each field stays at a
// fixed line index, which the cases below rely on.
TEST(MemoryRender, QueryAlwaysHasEightLines) {
  MemoryQuery empty;
  EXPECT_EQ(renderMemoryQuery(empty),
            "MEMORY-QUERY:\nOBJECTIVE: \nLOCAL: \nSYMBOLS: \nMODULES: \nUNRESOLVED: \nSOURCE-CLASSES: \n"
            "MAX-CANDIDATES: 0\n");

  // The queries are initialised by position, with the maximum last, so a field inserted into
  // MemoryQuery would shift these values.
  const struct {
    const char* name;
    MemoryQuery query;
    std::size_t line;  // zero-based line to check
    std::string expected;
  } cases[] = {
      {"classes by constructor name",
       {"o", "l", {}, {}, {}, {SourceClass::SourceRepository, SourceClass::SourceRepairSummary}, 8},
       6,
       "SOURCE-CLASSES: SourceRepository SourceRepairSummary"},
      {"negative maximum", {"o", "l", {}, {}, {}, {}, -3}, 7, "MAX-CANDIDATES: -3"},
      {"symbols joined by one blank, nothing marks a multi-word entry", {"o", "l", {"A", "B c"}, {}, {}, {}, 1}, 3,
       "SYMBOLS: A B c"},
      {"an empty entry leaves two blanks", {"o", "l", {}, {"M", "", "N"}, {}, {}, 1}, 4, "MODULES: M  N"},
      {"unresolved names", {"o", "l", {}, {}, {"why", "how"}, {}, 1}, 5, "UNRESOLVED: why how"},
  };
  for (const auto& c : cases) {
    const auto text = renderMemoryQuery(c.query);
    const auto lines = corvane::lineFeedLines(text);
    // ASSERT leaves the test when the count is off, so the index below never runs past the end of
    // lines.
    ASSERT_EQ(lines.size(), 8u) << c.name;
    EXPECT_EQ(lines[c.line], c.expected) << c.name;
  }
}

TEST(MemoryRender, SourceRefLines) {
  // An empty key or hash still takes its line, so a reference is four lines long; the line counts
  // in later tests build on that.
  EXPECT_EQ(renderSourceRef({SourceClass::SourceAcceleratePlan, "", "", TrustClass::TrustSuperseded}),
            "SOURCE-CLASS: SourceAcceleratePlan\nSOURCE-KEY: \nCONTENT-HASH: \nTRUST: TrustSuperseded\n");
}

TEST(MemoryRender, ItemContentEnds) {
  // The renderer adds two line feeds after the content whatever its ending: "x" gives "x\n\n" and
  // "x\n" gives "x\n\n\n". Nothing is escaped either, so a content line that reads "SUMMARY: b"
  // comes out looking like a field.
  const struct {
    const char* name;
    std::string content;
    std::string tailOfItem;  // what follows "CONTENT:\n"
  } cases[] = {
      {"one line", "x", "x\n\n"},
      {"ends with a line feed", "x\n", "x\n\n\n"},
      {"empty", "", "\n\n"},
      {"several lines pass through", "a\nSUMMARY: b", "a\nSUMMARY: b\n\n"},
  };
  for (const auto& c : cases) {
    const MemoryItem item{ref("k"), "s", c.content};
    EXPECT_EQ(renderMemoryItem(item), "MEMORY-ITEM:\n" + renderSourceRef(item.itemRef) + "\nSUMMARY: s\nCONTENT:\n" +
                                          c.tailOfItem)
        << c.name;
    // Inside a pack the item is one line of the pack, so one more empty line follows it.
    const MemoryPack pack{{item}, {}, {}, false};
    EXPECT_EQ(renderMemoryPack(pack), "MEMORY-PACK:\nPROVENANCE-FREE: False\n\n" + renderMemoryItem(item) + "\n")
        << c.name;
  }
  // Ten lines: the heading, four of the reference, an empty one, SUMMARY, CONTENT, the content x
  // and the closing empty line.
  EXPECT_EQ(lineCount(renderMemoryItem({ref("k"), "s", "x"})), 10u);
}

TEST(MemoryRender, PackLines) {
  EXPECT_EQ(renderMemoryPack({}), "MEMORY-PACK:\nPROVENANCE-FREE: False\n\n");
  EXPECT_EQ(renderMemoryPack({{}, {}, {}, true}), "MEMORY-PACK:\nPROVENANCE-FREE: True\n\n");

  const MemoryItem one{ref("k"), "s", "x"};
  // Three heading lines, the ten of the item and the empty line after it make 14.
  EXPECT_EQ(lineCount(renderMemoryPack({{one}, {}, {}, false})), 14u);

  // Items keep the pack's order.
  const MemoryItem two{ref("second"), "t", "y"};
  const auto both = renderMemoryPack({{one, two}, {}, {}, false});
  EXPECT_LT(both.find("SOURCE-KEY: k\n"), both.find("SOURCE-KEY: second\n"));

  // Follow-up queries appear only as a count, and the line is left out when there are none, as in
  // the packs above.
  const MemoryPack followUps{{}, {}, {MemoryQuery{}, MemoryQuery{}, MemoryQuery{}}, false};
  EXPECT_EQ(renderMemoryPack(followUps), "MEMORY-PACK:\nPROVENANCE-FREE: False\n\nFOLLOW-UP-QUERIES: 3\n");

  // Unresolved names share one line, joined by a blank, and come directly after the empty line
  // that follows the last item.
  const MemoryPack unresolved{{one}, {"a", "b"}, {MemoryQuery{}}, false};
  EXPECT_EQ(renderMemoryPack(unresolved), "MEMORY-PACK:\nPROVENANCE-FREE: False\n\n" + renderMemoryItem(one) +
                                              "\nUNRESOLVED: a b\nFOLLOW-UP-QUERIES: 1\n");
}

TEST(MemoryRender, EvidenceResult) {
  // Empty conclusions still print one empty line and a second one closes the section, so three
  // heading lines plus two make 5.
  EXPECT_EQ(renderEvidenceResult({}), "EVIDENCE-RESULT:\nPROVENANCE-FREE: False\nCONCLUSIONS:\n\n\n");
  EXPECT_EQ(lineCount(renderEvidenceResult({})), 5u);

  const EvidenceResult full{"c", {ref("k")}, {"clash"}, {"next"}, true};
  const auto text = renderEvidenceResult(full);
  EXPECT_EQ(text, "EVIDENCE-RESULT:\nPROVENANCE-FREE: True\nCONCLUSIONS:\nc\n\nREFERENCE:\n" + renderSourceRef(ref("k")) +
                      "\nCONFLICT: clash\nFOLLOW-UP: next\n");
  // Five lines up to the end of the conclusions, six for the reference with its label and empty
  // line, then CONFLICT and FOLLOW-UP make 13.
  EXPECT_EQ(lineCount(text), 13u);

  // Lists print one line per element.
  const EvidenceResult many{"c", {ref("a"), ref("b")}, {"x", "y"}, {}, false};
  EXPECT_EQ(renderEvidenceResult(many), "EVIDENCE-RESULT:\nPROVENANCE-FREE: False\nCONCLUSIONS:\nc\n\nREFERENCE:\n" +
                                            renderSourceRef(ref("a")) + "\nREFERENCE:\n" + renderSourceRef(ref("b")) +
                                            "\nCONFLICT: x\nCONFLICT: y\n");
}

TEST(WorkerChannels, RenderOfEmptyTexts) {
  const auto text = renderWorkerChannels("", "", "", "");
  // Four channels with empty bodies take two lines each, the output-contract marker one, and the
  // contract's five lines plus the added empty line six: 8 + 1 + 6 = 15.
  EXPECT_EQ(lineCount(text), 15u);
  EXPECT_EQ(text, "<<<CHANNEL:policy>>>\n\n<<<CHANNEL:task>>>\n\n<<<CHANNEL:memory>>>\n\n<<<CHANNEL:working>>>\n\n"
                  "<<<CHANNEL:output-contract>>>\n" +
                      std::string(retrievalSignalContract()) + "\n");
  EXPECT_TRUE(text.ends_with("retrieved.\n\n"));
  EXPECT_EQ(lineCount(retrievalSignalContract()), 5u);
  EXPECT_TRUE(retrievalSignalContract().starts_with("Satisfy the task's required artifact contract first.\n"));
}

// Rendering ends each body with a line feed of its own and reading back keeps it, so the task "t"
// returns as "t\n" and "t\n" as "t\n\n".
TEST(WorkerChannels, TaskReadBack) {
  const struct {
    std::string task;
    std::string body;
  } cases[] = {{"t", "t\n"}, {"", "\n"}, {"t\n", "t\n\n"}, {"a\n  b", "a\n  b\n"}};
  for (const auto& c : cases) {
    const auto prompt = renderWorkerChannels("p", c.task, "m", "w");
    EXPECT_EQ(parseChannelBody(channelTask, prompt), c.body) << c.task;
    EXPECT_EQ(parseChannelBody(channelOutputContract, prompt), std::string(retrievalSignalContract()) + "\n");
  }
}

// A marker counts only as a whole line, exact in case, with nothing but blanks before it. Its body
// runs to the next line that starts, after blanks, with "<<<CHANNEL:", even if that line is no
// complete marker. Each body line comes back ended by a line feed, even where the text lacks the
// last one. A missing marker and a marker without body lines both give an empty string.
TEST(WorkerChannels, MarkerAndBodyEnds) {
  const struct {
    const char* name;
    std::string text;
    std::string body;
  } cases[] = {
      {"indented by blanks", "x\n   <<<CHANNEL:task>>>\nb\n", "b\n"},
      {"indented by a tab", "\t<<<CHANNEL:task>>>\nb\n", ""},
      {"followed by a blank", "<<<CHANNEL:task>>> \nb\n", ""},
      {"followed by a carriage return", "<<<CHANNEL:task>>>\r\nb\n", ""},
      {"different case", "<<<CHANNEL:Task>>>\nb\n", ""},
      {"second marker ends the first", "<<<CHANNEL:task>>>\na\n<<<CHANNEL:task>>>\nb\n", "a\n"},
      {"unknown channel name", "<<<CHANNEL:task>>>\na\n<<<CHANNEL:other>>>\nb\n", "a\n"},
      {"prefix without closing", "<<<CHANNEL:task>>>\na\n<<<CHANNEL:\nb\n", "a\n"},
      {"blank-indented channel line", "<<<CHANNEL:task>>>\na\n  <<<CHANNEL:x\nb\n", "a\n"},
      {"tab-indented channel line is body", "<<<CHANNEL:task>>>\na\n\t<<<CHANNEL:x\nb", "a\n\t<<<CHANNEL:x\nb\n"},
      {"marker on the last line", "a\n<<<CHANNEL:task>>>", ""},
      {"marker directly followed by a channel", "<<<CHANNEL:task>>>\n<<<CHANNEL:memory>>>\nb\n", ""},
      {"no marker", "a\nb\n", ""},
      {"body keeps blanks and carriage returns", "<<<CHANNEL:task>>>\n  a\r\n", "  a\r\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(parseChannelBody(channelTask, c.text), c.body) << c.name;
}

TEST(WorkerChannels, SeedContext) {
  // Channels the prompt lacks are written with empty bodies rather than left out.
  EXPECT_EQ(seedWorkerContext("no markers here", {}),
            "<<<CHANNEL:memory>>>\n\n<<<CHANNEL:working>>>\n\n<<<CHANNEL:task>>>\n\n");

  const auto prompt = renderWorkerChannels("policy", "task", "memory", "old work");
  // Policy and output contract are dropped, the old working text is replaced by the given lines,
  // and the order becomes memory, working, task.
  const auto seeded = seedWorkerContext(prompt, {"w1", "w2"});
  EXPECT_EQ(seeded, "<<<CHANNEL:memory>>>\nmemory\n\n<<<CHANNEL:working>>>\nw1\nw2\n\n<<<CHANNEL:task>>>\ntask\n\n");

  // Each re-seeding reads the empty line after a body back as part of it.
  const auto again = seedWorkerContext(seeded, {"w"});
  EXPECT_EQ(parseChannelBody(channelMemory, again), "memory\n\n\n");
  EXPECT_EQ(parseChannelBody(channelTask, again), "task\n\n\n");
  EXPECT_EQ(parseChannelBody(channelWorking, again), "w\n\n");
}

TEST(WorkerChannels, LineTestModes) {
  // Each mode accepts what the one before it accepts and more: no indent, then blanks, then also
  // tabs and the no-break space (C2 A0). The match is on the opening prefix alone, so an
  // unfinished marker passes, while lower case and the empty line fail in all three.
  const struct {
    std::string line;
    bool none, blanks, whiteSpace;
  } cases[] = {
      {"<<<CHANNEL:x", true, true, true},
      {"  <<<CHANNEL:x", false, true, true},
      {"\t<<<CHANNEL:x", false, false, true},
      {"\xC2\xA0<<<CHANNEL:x", false, false, true},
      {"<<<channel:x", false, false, false},
      {"", false, false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(startsChannelLine(c.line, ChannelIndent::None), c.none) << c.line;
    EXPECT_EQ(startsChannelLine(c.line, ChannelIndent::Blanks), c.blanks) << c.line;
    EXPECT_EQ(startsChannelLine(c.line, ChannelIndent::WhiteSpace), c.whiteSpace) << c.line;
  }
}

}  // namespace
}  // namespace ring
