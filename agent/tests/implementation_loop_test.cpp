/*
 * Pins the texts and the JSON rewriting used when an implementation is requested and landed. The
 * prompt and the landing arguments are built from a config; a reply is recognised by its tag and
 * then normalised so that its agent member carries the configured name; the reports join the
 * outcome of two runs around a block of text. Expected values are complete strings, so spacing and
 * blank lines count as part of the format. Normalisation returns a result that is either canonical
 * JSON or an error.
 */
#include "frobbit/implementation_loop.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "corvane/core/utf8.hpp"
#include "test_fixtures.hpp"

namespace frobbit {
namespace {

TEST(ImplementationPrompt, SystemHeader) {
  const std::string_view header = implementationSystemHeader();
  EXPECT_EQ(corvane::utf8::count(header), 922u);
  EXPECT_EQ(std::count(header.begin(), header.end(), '\n'), 9);
  EXPECT_TRUE(header.ends_with("Veyrin alone validates and lands the returned JSON.\n"));
}

TEST(ImplementationPrompt, AgentLinesTaskAndLandingArgs) {
  // One config is changed step by step, so each expectation depends on the assignments above it.
  // Empty fields still print their labels, and an agent name that was emptied stays empty instead
  // of falling back to the initial "frobbit".
  FrobbitConfig c;
  c.gcRepository = "/w/proj";
  c.gcTaskContext = "add a farewell";
  const std::string prompt = implementationPrompt(c);
  EXPECT_EQ(prompt,
            "Implement this task in the governed repository.\nrepository: /w/proj\nfork-agent: frobbit\n"
            "When returning QX_FORK_JSON_PATCH_V1 the JSON agent field MUST be exactly: frobbit\n"
            "Do not use Mirelant, frobbit, or any other agent name in the land payload.\n"
            "The baseline Veyrin vaziroz is clean; success therefore requires an accepted implementation landing "
            "followed by another clean vaziroz.\ntask:\nadd a farewell\n");
  c.gcBrannockAgent = "";
  c.gcTaskContext = "";
  c.gcRepository = "";
  const std::string bare = implementationPrompt(c);
  EXPECT_EQ(landAgentName(c), "");
  EXPECT_NE(bare.find("\nrepository: \nfork-agent: \n"), std::string::npos);
  EXPECT_NE(bare.find("MUST be exactly: \n"), std::string::npos);
  EXPECT_TRUE(bare.ends_with("task:\n\n"));
  c.gcBrannockAgent = "lane-7";
  c.gcTaskContext = "one\ntwo\nthree\n";
  EXPECT_NE(implementationPrompt(c).find("\nfork-agent: lane-7\nWhen returning QX_FORK_JSON_PATCH_V1 the JSON agent field MUST be exactly: lane-7\n"), std::string::npos);
  // The task is followed by a line feed of its own, so a task that already ends in one leaves a
  // blank line.
  EXPECT_TRUE(implementationPrompt(c).ends_with("task:\none\ntwo\nthree\n\n"));

  // Three modes share the submit command. The path is one argument, passed without quoting or
  // escaping, and the closing title stays the same although the config's agent is now "lane-7".
  for (const auto mode : {LandingMode::LandDiffJson, LandingMode::LandProposedFile, LandingMode::LandAuto}) {
    c.gcLandingMode = mode;
    EXPECT_EQ(implementationDiffArgs(c, "/tmp/a b\\c"),
              (std::vector<std::string>{"hs-json-diff-submit", "/tmp/a b\\c", "frobbit governed implementation"}));
  }
  c.gcLandingMode = LandingMode::LandDiffApply;
  // Applying takes only the command and the path, with no title.
  EXPECT_EQ(implementationDiffArgs(c, "/tmp/d"), (std::vector<std::string>{"hs-json-diff-apply", "/tmp/d"}));
}

TEST(ForkPatch, Recognition) {
  // The tag may stand anywhere in the text, but its case must match.
  EXPECT_TRUE(isForkPatch("see QX_FORK_JSON_PATCH_V1 here"));
  EXPECT_FALSE(isForkPatch("qx_fork_json_patch_v1"));
  EXPECT_FALSE(isForkPatch(""));
}

TEST(ForkPatch, Normalisation) {
  const std::string fixture = corvane::testing::readFixture("proposals/fork-json-patch.json");
  ASSERT_FALSE(fixture.empty());
  // Members come out in alphabetical order without spaces, at both levels, and the other agent's
  // name is replaced.
  const std::string normalisedFixture =
      R"({"agent":"frobbit","files":[{"content":"module Farewell where\n\nfarewell :: String -> String\nfarewell name = \"Goodbye, \" ++ name ++ \"!\"\n","op":"upsert","path":"src/Farewell.hs"}],"format":"QX_FORK_JSON_PATCH_V1","title":"Add a farewell greeting"})";
  std::string crlf;
  for (char ch : fixture) crlf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
  // The rewrite works on a whole line before the JSON is parsed, which explains the failures
  // below. A value on the following line is left stranded, a one-line object loses its other
  // members, and the comma written after the name is invalid before a closing brace. Where no
  // agent line exists the name is added to the parsed object, so a quotation mark in it is escaped
  // properly. An array is only reprinted.
  const struct {
    const char* name;
    std::string agent;
    std::string reply;
    std::optional<std::string> normalised;  // none: the normalisation fails
  } cases[] = {
      {"another agent on its own line", "frobbit", fixture, normalisedFixture},
      {"CRLF like LF", "frobbit", crlf, normalisedFixture},
      {"no agent member gains one", "lane",
       "{\n  \"format\": \"QX_FORK_JSON_PATCH_V1\",\n  \"files\": []\n}\n",
       R"({"agent":"lane","files":[],"format":"QX_FORK_JSON_PATCH_V1"})"},
      {"a bare-word value is repaired", "lane",
       "{\n  \"format\": \"QX_FORK_JSON_PATCH_V1\",\n  \"agent\": someone,\n  \"title\": \"t\"\n}",
       R"({"agent":"lane","format":"QX_FORK_JSON_PATCH_V1","title":"t"})"},
      {"the value on the next line", "lane",
       "{\n  \"format\": \"QX_FORK_JSON_PATCH_V1\",\n  \"agent\":\n    \"someone\",\n  \"title\": \"t\"\n}",
       std::nullopt},
      {"a one-line object", "lane", R"({"format":"QX_FORK_JSON_PATCH_V1","agent":"x","title":"t"})", std::nullopt},
      {"agent as the last member", "lane", "{\n  \"format\": \"QX_FORK_JSON_PATCH_V1\",\n  \"agent\": \"x\"\n}",
       std::nullopt},
      {"a fenced reply", "lane", "```json\n" + fixture + "```\n", std::nullopt},
      {"prose naming the tag", "lane", "I would return a QX_FORK_JSON_PATCH_V1 object.", std::nullopt},
      {"a quotation mark in the name with a marker line", "a\"b", fixture, std::nullopt},
      {"a quotation mark in the name without a marker line", "a\"b",
       "{\"format\": \"QX_FORK_JSON_PATCH_V1\"}", R"({"agent":"a\"b","format":"QX_FORK_JSON_PATCH_V1"})"},
      {"an empty name", "", fixture.substr(0, fixture.find("\"title\"")) + "\"title\": \"t\"\n}",
       R"({"agent":"","format":"QX_FORK_JSON_PATCH_V1","title":"t"})"},
      {"an array holding the tag", "lane", "[ \"QX_FORK_JSON_PATCH_V1\", 1 ]", R"(["QX_FORK_JSON_PATCH_V1",1])"},
  };
  for (const auto& c : cases) {
    const auto result = normalizeForkPatch(c.agent, c.reply);
    if (c.normalised) {
      // The streamed error is evaluated only when the check fails, so it is never read from a
      // successful result.
      ASSERT_TRUE(result.ok()) << c.name << ": " << result.error();
      EXPECT_EQ(*result, *c.normalised) << c.name;
    } else {
      EXPECT_FALSE(result.ok()) << c.name << ": " << (result.ok() ? *result : "");
    }
  }
  // The old value is dropped with its line; the new line gets a two-space indent and a trailing
  // comma, and an empty name is written as an empty string.
  EXPECT_EQ(forceAgentString("", "x\n\"agent\": 1\n"), "x\n  \"agent\": \"\",\n");
  // A reply nested many thousand levels deep is refused with a description, not a crash.
  const std::string deep = std::string(50000, '[') + "\"QX_FORK_JSON_PATCH_V1\"" + std::string(50000, ']');
  const auto refused = normalizeForkPatch("lane", deep);
  ASSERT_FALSE(refused.ok());
  // Only the start of the message is compared, so the depth limit itself is not fixed here.
  EXPECT_NE(refused.error().find("nesting deeper than"), std::string::npos);
}

TEST(ImplementationReports, BlockAndReports) {
  // Each part is followed by a line feed, even an empty one, so telemetry that already ends in one
  // leaves a blank line before the next label.
  EXPECT_EQ(implementationBlock("P", "", "E"),
            "implementation-pallex-proposal:\nP\nimplementation-telemetry:\n\nimplementation-veyrin-effect:\nE\n");
  EXPECT_EQ(implementationBlock("", "provider-calls: 1\n", "E"),
            "implementation-pallex-proposal:\n\nimplementation-telemetry:\nprovider-calls: 1\n\n"
            "implementation-veyrin-effect:\nE\n");
  const FrobbitReport r1{true, 2, "T1\n"};
  // The repair count survives, success turns false, and the message is appended after a separating
  // line feed.
  const FrobbitReport failed = failedReport(r1, "implementation: Veyrin unavailable\n");
  EXPECT_FALSE(failed.grSucceeded);
  EXPECT_EQ(failed.grRepairCount, 2);
  EXPECT_EQ(failed.grTranscript, "T1\n\nimplementation: Veyrin unavailable\n");
  // The total is both counts plus one for the second run: 0 + 0 + 1 = 1 and 2 + 1 + 1 = 4. The
  // first run succeeded in both rows, so the success flag must come from the second.
  const struct {
    std::int64_t a1, a2, count;
    bool second;
  } counts[] = {{0, 0, 1, true}, {2, 1, 4, false}};
  for (const auto& c : counts) {
    const auto combined = combinedReport({true, c.a1, "T1\n"}, "B\n", {c.second, c.a2, "T2\n"});
    EXPECT_EQ(combined.grRepairCount, c.count);
    EXPECT_EQ(combined.grSucceeded, c.second);
    EXPECT_EQ(combined.grTranscript, "T1\n\nB\n\nT2\n");
  }
}

}  // namespace
}  // namespace frobbit
