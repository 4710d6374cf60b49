#include <gtest/gtest.h>

#include "frobbits/evidence/online.hpp"

namespace frobbits::evidence {
namespace {

TEST(EvidenceReaders, Counts) {
  const struct {
    const char* name;
    std::string text;
    std::optional<std::int64_t> escape;
    bool positive;
  } cases[] = {
      {"indented with leading zeros", "  verdict-escape: 007", 7, true},
      {"minus sign skipped", "verdict-escape: -3", 3, true},
      {"capitalised prefix is no escape line", "Verdict-Escape: 4", std::nullopt, false},
      {"first line without digit wins over a later count", "verdict-escape: none\nverdict-escape: 2", std::nullopt,
       true},
      {"zero", "verdict-escape: 0", 0, false},
      {"word value", "verdict-escape: many", std::nullopt, true},
      {"phrase in mid-line only", "note verdict-escape: 5", std::nullopt, true},
      {"no phrase", "provider-calls: 3", std::nullopt, false},
      {"digits after words, rest ignored", "verdict-escape: about 12 of 40", 12, true},
      {"carriage return stays in its line", "verdict-escape: 1\r\n", 1, true},
      {"only ASCII digits count", "verdict-escape: \xD9\xA3 9", 9, true},
      {"a run beyond 64 bits saturates", "verdict-escape: 99999999999999999999999", INT64_MAX, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parseVerdictEscapeCount(c.text), c.escape) << c.name;
    EXPECT_EQ(positiveEscapePresent(c.text), c.positive) << c.name;
  }
  EXPECT_EQ(parseGearboxCount("gearbox-count: 0"), std::int64_t{0});
  EXPECT_EQ(parseGearboxCount(" gearbox-count: 14 gears\nverdict-escape: 3"), std::int64_t{14});
  EXPECT_EQ(parseGearboxCount("verdict-escape: 3"), std::nullopt);
}

TEST(EvidenceReaders, ZeroEscapeLineFilter) {
  const std::pair<std::string, std::string> cases[] = {
      {"verdict-escape: 0", ""},
      {"verdict-escape: 00", ""},
      {"verdict-escape: 0 words", ""},
      {"verdict-escape: -0", ""},
      {"  verdict-escape: 0\n", ""},
      {"verdict-escape: 2", "verdict-escape: 2\n"},
      {"verdict-escape: none", "verdict-escape: none\n"},
      {"note verdict-escape: 0", "note verdict-escape: 0\n"},
      {"line1\r\nverdict-escape: 0\r\n", "line1\r\n"},
      {"a\nverdict-escape: 0\nb", "a\nb\n"},
      {"", ""},
  };
  for (const auto& [text, kept] : cases) EXPECT_EQ(withoutZeroEscapeLine(text), kept) << text;
}

TEST(EvidenceReason, Report) {
  EXPECT_EQ(offlineReason("deep", {}),
            "offline evidence rejected (deep)\n"
            "policy: mirelant has no offline mode; fabricated or transport-failed evidence is false\n"
            "artifact-empty: True\nprovider-calls: missing\nquarn-route: missing\nverdict-escape-count: missing\n"
            "artifact-prefix: \n");

  const PallexSubmitResult telemetry{"  a\nb", {"provider-calls: 3", "quarn-route: x", "verdict-escape: 0"}};
  const auto text = offlineReason("shallow", telemetry);
  EXPECT_NE(text.find("(shallow)\n"), std::string::npos);
  EXPECT_NE(text.find("artifact-empty: False\nprovider-calls: present\nquarn-route: present\nverdict-escape-count: 0\n"
                      "artifact-prefix:   a\nb\n"),
            std::string::npos)
      << text;

  // The escape count comes from the telemetry only; gear and gearbox lines do not count.
  const PallexSubmitResult gearOnly{"verdict-escape: 4", {"gear: provider-calls: 1", "gearbox-count: 2"}};
  EXPECT_NE(offlineReason("deep", gearOnly).find("provider-calls: missing\nquarn-route: missing\n"
                                                 "verdict-escape-count: missing\n"),
            std::string::npos);

  EXPECT_NE(offlineReason("deep", {"   ", {}}).find("artifact-empty: True\n"), std::string::npos);
  EXPECT_TRUE(offlineReason("deep", {"   ", {}}).ends_with("artifact-prefix:    \n"));

  std::string longArtifact;
  for (int i = 0; i < 300; ++i) longArtifact += static_cast<char>('a' + i % 26);
  EXPECT_TRUE(offlineReason("deep", {longArtifact, {}}).ends_with("artifact-prefix: " + longArtifact.substr(0, 120) + "\n"));
  // Characters, not bytes: a cut never splits one.
  std::string wide;
  for (int i = 0; i < 130; ++i) wide += "\xC3\xA9";
  EXPECT_TRUE(offlineReason("deep", {wide, {}}).ends_with("artifact-prefix: " + wide.substr(0, 240) + "\n"));
}

TEST(EvidenceDecisions, OfflineTranscript) {
  const std::pair<std::string, bool> cases[] = {
      {"", true},
      {" \t\n", true},
      {"REPORT=OFFLINE", true},
      {"Placeholder text", true},
      {"mocking the module", true},
      {"STUB", true},
      {"a line\nverdict-escape: 0", true},
      {"pallex exited nonzero: 2", true},
      {"synthetic evidence", true},
      {"ACTION: replace\nLOCATION: src/Foo.hs", false},
      {"offline", false},
  };
  for (const auto& [text, offline] : cases) EXPECT_EQ(isOfflineTranscript(text), offline) << text;
  EXPECT_EQ(offlineMarkerPhrases().size(), 14u);
  EXPECT_EQ(offlineMarkerPhrases().front(), "report=offline");
  EXPECT_EQ(offlineMarkerPhrases().back(), "synthetic evidence");
}

TEST(EvidenceDecisions, ShallowAndDeep) {
  const std::string plain = "ACTION: replace\nLOCATION: src/A.hs";
  const struct {
    const char* name;
    PallexSubmitResult reply;
    bool shallow, deep;
  } cases[] = {
      {"empty artifact", {"", {"provider-calls: 1", "quarn-route: r"}}, false, false},
      {"blank artifact", {" \n ", {"provider-calls: 1", "quarn-route: r"}}, false, false},
      {"only a zero-escape line", {plain, {"verdict-escape: 0"}}, false, false},
      {"no telemetry", {plain, {}}, false, false},
      {"calls and depth without a route", {plain, {"provider-calls: 2", "swarm-depth: 1"}}, true, false},
      {"zero calls and a route", {plain, {"provider-calls: 0", "quarn-route: anything"}}, true, true},
      {"zero escape beside calls and route", {plain, {"provider-calls: 1", "quarn-route: r", "verdict-escape: 0"}}, true,
       true},
      {"positive escape", {plain, {"provider-calls: 1", "quarn-route: r", "verdict-escape: 2"}}, false, false},
      {"digitless escape", {plain, {"provider-calls: 1", "quarn-route: r", "verdict-escape: none"}}, false, false},
      {"zero escape inside the artifact", {plain + "\nverdict-escape: 0", {"provider-calls: 1", "quarn-route: r"}},
       false, false},
      {"marker in the artifact", {"Placeholder fix", {"provider-calls: 1", "quarn-route: r"}}, false, false},
      {"markers written only in the artifact",
       {plain + "\nprovider-calls: 1\nquarn-route: r", {"swarm-depth: 1"}}, true, false},
      {"gearbox and gear lines change nothing",
       {plain, {"provider-calls: 1", "quarn-route: r", "gearbox-count: 0", "gear: forged.should.not.gate.live"}}, true,
       true},
      {"gear lines alone are no telemetry", {plain, {"gearbox-count: 3", "gear: provider-calls: quarn-route:"}}, false,
       false},
      {"offline telemetry", {plain, {"provider-calls: 1", "quarn-route: offline response"}}, false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(liveShallowEvidence(c.reply), c.shallow) << c.name;
    EXPECT_EQ(liveDeepEvidence(c.reply), c.deep) << c.name;
    const auto shallow = rejectOfflineArtifact(c.reply);
    const auto deep = rejectOfflineDeep(c.reply);
    ASSERT_EQ(shallow.ok(), c.shallow) << c.name;
    ASSERT_EQ(deep.ok(), c.deep) << c.name;
    if (c.shallow)
      EXPECT_EQ(shallow.value(), c.reply.submitArtifact) << c.name;
    else
      EXPECT_EQ(shallow.error(), offlineReason("shallow", c.reply)) << c.name;
    if (c.deep)
      EXPECT_EQ(deep.value(), c.reply.submitArtifact) << c.name;
    else
      EXPECT_EQ(deep.error(), offlineReason("deep", c.reply)) << c.name;
  }
}

TEST(EvidenceDecisions, SelfTestAndPolicy) {
  EXPECT_EQ(cogOnlineEvidenceSelfTest(),
            "cog-online-evidence-self-test: ok\noffline-markers-detected: ok\nonline-sample-accepted: ok\n"
            "zero-escape-histogram-accepted: ok\npositive-escape-histogram-rejected: ok\n"
            "live-deep-without-gearbox-count: ok\n");
  const auto policy = std::string(onlineEvidencePolicyText());
  EXPECT_TRUE(policy.starts_with("online-evidence-policy:\n  live paths (academy, closed-loop, scrapheap, production)"));
  EXPECT_TRUE(policy.ends_with("  cog-online-evidence-self-test validates offline detection without live model calls.\n"));
  EXPECT_EQ(std::count(policy.begin(), policy.end(), '\n'), 7);
}

}  // namespace
}  // namespace frobbits::evidence
