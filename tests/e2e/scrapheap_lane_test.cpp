// The scrapheap lane's salvage against the Pallex stand-in: the chat it holds and everything the
// salvage lands, and its failure reports.
#include <gtest/gtest.h>

#include <optional>

#include "frobbits/institution/scrapheap.hpp"
#include "frobbits/workboard/core.hpp"
#include "frobbits/workboard/environment.hpp"
#include "frobbits/workboard/policy.hpp"
#include "frobbits/workboard/profiles2.hpp"
#include "harness.hpp"

namespace corvane::e2e {
namespace {

namespace wb = frobbits::workboard;
namespace inst = frobbits::institution;

// Puts the artifact between leading gear lines and a closing verdict line, so a test can see that
// only the artifact block ends up as evidence.
std::string liveReply(const std::string& artifact, const std::string& gear = "provider-calls: 1") {
  return gear + "\nquarn-route: r\nverdict-escape: 0\nartifact: " + artifact + "\nverdict: ok\n";
}

// Calls the salvage step inside the test process instead of starting a program. SetUp prepares one
// returned job as the material; the tests queue a Pallex reply, run scrapheapAutoStep() and
// compare the report with the ledgers and with the job's row.
class ScrapheapSalvage : public ::testing::Test {
 protected:
  void SetUp() override {
    world_.writeConfig({{"runtime", (world_.standins() / "resolver").string()}, {"pallex-authority", "p.map"}});
    world_.mapProgram("pallex", (world_.standins() / "pallex").string());
    // Entered only after the configuration and program map are written, and kept for the whole
    // test because the workboard calls below run in this process.
    in_.emplace(world_);
    // The row updated next is not added by this fixture, so the workboard has to be made ready
    // first.
    ASSERT_TRUE(wb::ensureWorkboardReady());
    // A returned job counts as salvage material. The note gives the later checks a known text to
    // which the salvage marker is appended.
    ASSERT_TRUE(wb::updateWorkboardJob("gan-compile-001", [](frobbits::WorkboardRow r) {
      r.rowStatus = "returned";
      r.rowResultRef = "returns/r.txt";
      r.rowNotes = "first try";
      return r;
    }));
  }
  // Yields an empty row when the job is gone, so the comparisons fail on empty fields instead of
  // reading something invalid.
  frobbits::WorkboardRow row() const {
    for (const auto& r : wb::readWorkboardRows().value())
      if (r.rowJobId == "gan-compile-001") return r;
    return {};
  }
  std::string ledger(const std::string& name) const {
    return world_.pathExists(".frobbits-evaluation/" + name) ? world_.read(".frobbits-evaluation/" + name) : "<none>";
  }
  World world_;
  // Optional because it can only be built in SetUp. Declared after world_, it is destroyed before
  // the world it refers to.
  std::optional<InWorld> in_;
};

// One successful salvage is followed through each place it writes, then a second step shows that
// the same job is not salvaged twice.
TEST_F(ScrapheapSalvage, LandsEvidenceActivityExperienceAndNote) {
  world_.queueReply("pallex", liveReply("abc"));
  const auto report = inst::scrapheapAutoStep();
  // The client hands the artifact block over with its line end: "abc\n" hashes to 304-4.
  const std::string id = "scrapheap-workboard-gan-compile-001-304-4";
  // The id ends in the sum of the character codes and the length of the landed text: 97 + 98 + 99
  // + 10 = 304 over 4 characters, the 10 being the line feed.
  ASSERT_TRUE(report.starts_with("scrapheap-auto: salvaged\njob-id: gan-compile-001\nactivity-id: " + id +
                                 "\nlanded: ok\n"))
      << report;
  EXPECT_TRUE(report.ends_with("evidence-ref: " + id + "-transcript.txt\nview: frobbits assessments\n\n")) << report;

  // The seed roster's Vadire with no activity and the highest reliability holds the chat.
  const auto calls = world_.callsOf("pallex");
  ASSERT_EQ(calls.size(), 1u);
  // The fixed part stops after the budget of 2. The remaining items are checked by fragments, so
  // their other wording may change without breaking this test.
  const std::string head = "submit-job\tmirelant-chat/1\traw/1\tany/1\t2\t";
  ASSERT_TRUE(calls[0].starts_with(head)) << calls[0];
  EXPECT_NE(calls[0].find("SCRAPHEAP CONTEXT: subsidised experimental work; distinguish hypotheses, evidence, and "
                          "landed artifacts."),
            std::string::npos);
  EXPECT_NE(calls[0].find("Study this returned or blocked workload as Scrapheap material."), std::string::npos);
  EXPECT_NE(calls[0].find("notes: first try"), std::string::npos);

  const auto activities = ledger("scrapheap-activities.tsv");
  EXPECT_TRUE(activities.starts_with("activity-id\toperator\tchallenge\tstatus\tspend\treward\tevidence\thash\tstamp\n"));
  EXPECT_NE(activities.find(id + "\t"), std::string::npos);
  // Salvage is free and unpaid, so spend and reward are both 0, and the challenge column names the
  // workboard job instead of a catalog challenge.
  EXPECT_NE(activities.find("\tworkboard:gan-compile-001\tsalvaged\t0\t0\t" + id + "-transcript.txt\t304-4\t"),
            std::string::npos)
      << activities;
  const auto assessments = ledger("operator-assessments.log");
  EXPECT_NE(assessments.find("source-job: gan-compile-001"), std::string::npos) << assessments;
  EXPECT_NE(assessments.find("evidence-kind: scrapheap-salvage"), std::string::npos) << assessments;
  // Only the artifact is stored; the gear lines and the verdict of the reply are left out.
  EXPECT_EQ(ledger("evidence/" + id + "-transcript.txt"), "abc\n");
  EXPECT_NE(ledger("academy-experience.tsv").find(id + "\t"), std::string::npos);
  // The job keeps its status. The marker joins the existing note after "; ", so the earlier text
  // survives.
  const auto r = row();
  EXPECT_EQ(r.rowStatus, "returned");
  EXPECT_EQ(r.rowNotes, "first try; scrapheap=" + id);

  // Salvaged for good: the next step goes to research, not to a second chat.
  const auto next = inst::scrapheapAutoStep();
  EXPECT_EQ(next.find("scrapheap-auto: salvaged"), std::string::npos) << next;
  // Research is an assembly: its one turn is deep, never a second salvage chat.
  const auto after = world_.callsOf("pallex");
  // Research may call Pallex once or not at all, so the test accepts one or two calls and inspects
  // the second only if it exists.
  ASSERT_LE(after.size(), 2u);
  if (after.size() == 2) {
    EXPECT_TRUE(after[1].starts_with("deep-submit-job\t")) << after[1];
  }
}

TEST_F(ScrapheapSalvage, AJobIdWithASlashLandsNoEvidenceOutsideTheFolder) {
  // The fixture's job is set to open so that it no longer qualifies, which leaves the blocked row
  // with the slash in its id as the material to salvage.
  ASSERT_TRUE(wb::changeWorkboardRows([](std::vector<frobbits::WorkboardRow>& rows) -> corvane::Result<bool> {
    for (auto& r : rows)
      if (r.rowJobId == "gan-compile-001") r.rowStatus = "open";
    rows.push_back({"../escape", "blocked", "u", "", "returns/x.txt", "", "", ""});
    return true;
  }));
  world_.queueReply("pallex", liveReply("abc"));
  const auto report = inst::scrapheapAutoStep();
  // The chat itself succeeds. The refusal comes at landing, because the job id becomes part of the
  // evidence name and would turn it into a path.
  EXPECT_TRUE(report.starts_with("scrapheap-auto: evidence-not-landed\nlanded: no\n")) << report;
  EXPECT_FALSE(world_.pathExists(".frobbits-evaluation/scrapheap-workboard-..")) << report;
  // The activity ledger is not even created, so no row points at evidence that never landed.
  EXPECT_EQ(ledger("scrapheap-activities.tsv"), "<none>");
}

// Covers an artifact that is rejected for its content, a reply without an artifact and a run that
// exits with status 1.
TEST_F(ScrapheapSalvage, FailuresWriteNothing) {
  struct Case {
    std::string reply;
    int code;
    const char* head;
  } cases[] = {
      {liveReply("a stub answer"), 0, "scrapheap-auto: provider failure\nerror: "},
      {"provider-calls: 1\nno artifact here\n", 0, "scrapheap-auto: provider failure\nerror: pallex submit-job failed: "},
      {"down\n", 1, "scrapheap-auto: provider failure\nerror: "},
  };
  for (const auto& c : cases) {
    // The three cases share one world. Each can reach Pallex only because the previous failure
    // left the job unmarked and still eligible.
    world_.queueReply("pallex", c.reply, c.code);
    const auto report = inst::scrapheapAutoStep();
    EXPECT_TRUE(report.starts_with(c.head)) << report;
    EXPECT_EQ(ledger("scrapheap-activities.tsv"), "<none>");
    EXPECT_EQ(row().rowNotes, "first try");
  }
}

TEST_F(ScrapheapSalvage, AFailedActivityRowStillNotesTheRow) {
  // 4100 characters is longer than the 4000 kept as experience material, so the cut is visible
  // below.
  std::string longArtifact(4100, 'y');
  world_.queueReply("pallex", liveReply(longArtifact));
  // Starts from the real services and replaces two of them: evidence and the workboard note still
  // go to the world, while the activity write fails and the experience is captured.
  auto services = inst::realScrapheapServices();
  services.recordScrapActivity = [](auto&&...) -> corvane::Result<void> { return corvane::fail("ledger jammed"); };
  std::optional<frobbits::academy::AcademyExperience> experience;
  services.recordAcademyExperience = [&](const frobbits::academy::AcademyExperience& e) {
    experience = e;
    return corvane::Result<frobbits::academy::AcademyExperience>(e);
  };
  // Compared whole: this failure report has no closing line feed.
  EXPECT_EQ(inst::scrapheapAutoStep(services), "scrapheap-auto: evidence landed but activity failed\nerror: ledger jammed");
  // The experience is recorded although the activity write failed before the step ended.
  ASSERT_TRUE(experience);
  EXPECT_EQ(experience->experienceMaterial, std::string(4000, 'y'));
  EXPECT_EQ(experience->experienceActivity, "scrapheap-salvage");
  EXPECT_EQ(experience->experienceSpecialism, "failure-analysis");
  EXPECT_EQ(experience->experienceStatus, "observed");
  // No marker: the job stays eligible and the next salvage adds a second suffix.
  world_.queueReply("pallex", liveReply(longArtifact));
  (void)inst::scrapheapAutoStep(services);
  const auto notes = row().rowNotes;
  const std::string suffix = "; scrapheap=scrapheap-workboard-gan-compile-001-";
  EXPECT_TRUE(notes.starts_with("first try" + suffix)) << notes;
  // The first and the last occurrence differ only if the suffix is there at least twice, once for
  // each run.
  EXPECT_NE(notes.find(suffix), notes.rfind(suffix)) << notes;
}

}  // namespace
}  // namespace corvane::e2e
