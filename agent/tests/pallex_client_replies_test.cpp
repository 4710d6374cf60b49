/*
 * Pins how the text replies of the two sibling programs are taken apart. A pallex reply is split
 * in two independent ways: the artifact block is cut out by its start and end lines, while gear
 * lines are collected from the whole reply, the artifact body included. Telemetry and
 * provider-call counts are then derived from the collected gear lines. A quarn acknowledgement
 * yields just a job id.
 */
#include <gtest/gtest.h>

#include "frobbit/pallex_client.hpp"

namespace frobbit {
namespace {

using Lines = std::vector<std::string>;

// The block opens at the first line that begins with "artifact: " without indentation and ends
// before the next reply field line, which may be indented. Provider-calls and stage-trace lines
// are no fields, so they stay in the body. The body's lines each end in a line feed, even when the
// reply lacked the last one, but a body that is one quoted literal is replaced by its decoded text
// with nothing added.
TEST(PallexReplies, ArtifactBlockTable) {
  const struct {
    std::string reply;
    std::optional<std::string> artifact;
  } cases[] = {
      {"verdict: ok\ngear: 1\nprovider-calls: 2\n", std::nullopt},
      {" artifact: indented\n", std::nullopt},
      {"", std::nullopt},
      {"artifact: last line", "last line\n"},
      {"artifact: \nfirst\nsecond\nverdict: done\n", "\nfirst\nsecond\n"},
      {"artifact: \"one\\ntwo\"\njob-id: 7\n", "one\ntwo"},
      {"artifact: a\nprovider-calls: 3\nstage-trace: s\ngear:x\nb\njob-id: 1\n",
       "a\nprovider-calls: 3\nstage-trace: s\ngear:x\nb\n"},
      {"artifact: a\n\t verdict: x\nafter\n", "a\n"},
      {"artifact: a\n  gear: 2\n", "a\n"},
      {"artifact: a\nartifact: b\nlogs: l\n", "a\nartifact: b\n"},
      {"artifact: a\r\nb\r\nverdict: v\r\n", "a\r\nb\r\n"},
      {"pre\nartifact: x\nswarm-width: 3\n", "x\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parseSubmitJobArtifact(c.reply), c.artifact) << c.reply;
    // A reply parses as a submit result exactly when it has an artifact block.
    EXPECT_EQ(parseSubmitJobReply(c.reply).has_value(), c.artifact.has_value()) << c.reply;
  }
  EXPECT_EQ(extractArtifactBlock({"x", "artifact: a", "b", "verdict: v", "c"}), (Lines{"a", "b"}));
  EXPECT_EQ(extractArtifactBlock({"x"}), Lines{});
}

// The three kinds overlap but are decided separately. "gear:1" is a gear line yet no field, for
// want of the space, while "gearbox-x: 1" is a field and no gear line. In this table each
// telemetry line is also a gear line.
TEST(PallexReplies, LineKindsFollowTheirPrefixTables) {
  const struct {
    const char* line;
    bool field, gear, telemetry;
  } cases[] = {
      {"verdict: ok", true, false, false},       {"deep-submit-job: x", true, false, false},
      {"swarm-width: 2", true, false, false},    {"gearbox-x: 1", true, false, false},
      {"swarm-depth: 2", true, true, true},      {"swarm-leaves: 4", true, true, true},
      {"gearbox-count: 1", true, true, false},   {"quarn-route: r", true, true, true},
      {"verdict-escape: 0", true, true, true},   {"gear: 1", true, true, false},
      {"gear:1", false, true, false},            {"provider-calls: 7", false, true, true},
      {"stage-trace-begin", false, true, false}, {"stage-trace: a", false, true, false},
      {"artifact: a", false, false, false},      {"Verdict: ok", false, false, false},
      {"  provider-calls: 1\r", false, true, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(replyFieldLine(c.line), c.field) << c.line;
    EXPECT_EQ(parsePallexGearbox(c.line).size(), c.gear ? 1u : 0u) << c.line;
    EXPECT_EQ(liveRuntimeTelemetryLine(c.line), c.telemetry) << c.line;
  }
  EXPECT_TRUE(artifactLine("artifact: "));
  EXPECT_FALSE(artifactLine("artifact:x"));
}

TEST(PallexReplies, GearLinesTelemetryAndProviderCalls) {
  // The body ends at "gear: g", the first field after it, so the bare "provider-calls:" line
  // belongs to the artifact and is collected as a gear line as well. Collected lines lose their
  // indentation and carriage return; the artifact keeps its own.
  const auto r = parseSubmitJobReply(
      "gearbox-count: 2\r\n  provider-calls: x\r\nartifact: body\r\nprovider-calls:\r\ngear: g\r\n"
      "provider-calls: 7\nprovider-calls: 9\nstage-trace-end\nswarm-depth: 1\n");
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->submitArtifact, "body\r\nprovider-calls:\r\n");
  EXPECT_EQ(r->submitGearbox, (Lines{"gearbox-count: 2", "provider-calls: x", "provider-calls:", "gear: g",
                                     "provider-calls: 7", "provider-calls: 9", "stage-trace-end", "swarm-depth: 1"}));
  EXPECT_EQ(liveRuntimeTelemetry(*r),
            (Lines{"provider-calls: x", "provider-calls:", "provider-calls: 7", "provider-calls: 9", "swarm-depth: 1"}));
  EXPECT_EQ(liveRuntimeTelemetryText(*r), "provider-calls: x\nprovider-calls:\nprovider-calls: 7\nprovider-calls: 9\n"
                                          "swarm-depth: 1\n");
  EXPECT_EQ(liveRuntimeTelemetryText(PallexSubmitResult{"a", {"gear: 1", "stage-trace: x"}}), "");
  // The result overload gives the first count that reads as a number: "x" and the empty value are
  // passed over, leaving 7. The overload on lines gives each readable count.
  EXPECT_EQ(pallexProviderCalls(*r), 7);
  EXPECT_EQ(pallexProviderCalls(r->submitGearbox), (std::vector<std::int64_t>{7, 9}));

  // The value must be one whole integer literal. Parentheses, a spaced minus and the 0x and 0o
  // forms are accepted, so 0x1F is 16 + 15 = 31 and 0o17 is 8 + 7 = 15. A plus sign, a fraction,
  // an exponent, trailing words or a number too large for 64 bits give no count rather than a
  // partial or wrapped one.
  const struct {
    std::string value;
    std::optional<std::int64_t> calls;
  } values[] = {
      {"12", 12},  {"   12", 12}, {"-3", -3}, {"- 3", -3},   {"0x1F", 31},        {"0o17", 15},
      {"( 5 )", 5}, {"+5", std::nullopt}, {"1.5", std::nullopt}, {"2 calls", std::nullopt},
      {"1e3", std::nullopt}, {"99999999999999999999", std::nullopt}, {"", std::nullopt},
  };
  for (const auto& v : values)
    EXPECT_EQ(pallexProviderCalls(PallexSubmitResult{"", {"provider-calls:" + v.value}}), v.calls) << v.value;
}

TEST(PallexReplies, ResultRecordFormAndEquality) {
  const PallexSubmitResult a{"x\n", {"gear: 1", "gear: 2"}};
  EXPECT_EQ(corvane::textform::show(a),
            "PallexSubmitResult {submitArtifact = \"x\\n\", submitGearbox = [\"gear: 1\",\"gear: 2\"]}");
  // At level 11 the same form comes out wrapped in parentheses, as needed when it is an argument
  // inside another value.
  EXPECT_EQ(corvane::textform::showAt(11, a).front(), '(');
  EXPECT_TRUE(a == (PallexSubmitResult{"x\n", {"gear: 1", "gear: 2"}}));
  // Equality covers the order of the gear lines, and the next check covers the artifact's final
  // line feed.
  EXPECT_TRUE(a != (PallexSubmitResult{"x\n", {"gear: 2", "gear: 1"}}));
  EXPECT_TRUE(a != (PallexSubmitResult{"x", {"gear: 1", "gear: 2"}}));
}

// The whole reply must be exactly two whitespace-separated words, the first being lowercase
// "submitted". Anything more, less or in front yields no id, so a rejection that quotes an
// acknowledgement is not mistaken for one.
TEST(QuarnReplies, JobIdOfTheAcknowledgement) {
  const struct {
    std::string reply;
    std::optional<std::string> id;
  } cases[] = {
      {" submitted q-1 \n", "q-1"},
      {"submitted\tq-2", "q-2"},
      {"Submitted q-1", std::nullopt},
      {"submitted", std::nullopt},
      {"submitted a b", std::nullopt},
      {"rejected: submitted q-1", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parseJobId(c.reply), c.id) << c.reply;
}

}  // namespace
}  // namespace frobbit
