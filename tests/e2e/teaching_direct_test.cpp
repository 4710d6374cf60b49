// Teaching sessions through the programs: a direct session opened and talked to against the
// Pallex stand-in (the trainee's vector, the guidance carried into the next prompt), and the
// refusals that never start Pallex or write nothing.
#include <gtest/gtest.h>

#include "call_log.hpp"
#include "frobbits/workboard/policy.hpp"
#include "harness.hpp"
#include "teaching_world.hpp"

namespace corvane::e2e {
namespace {

// Talks to the agent program about one trainee, nib, in a world where Pallex answers from queued
// replies. The first test opens a session, sends two messages and reads the prompts back from the
// recorded Pallex calls, so the second prompt shows what the session stored after the first reply.
// The second test goes through the refusals in an order that matters, since the roster and session
// file it changes stay changed for the later steps.
const std::string& kGear = kLiveDeepGear;
const std::string& kHeader = kRosterHeader;

// Must match the row written by roster() field by field, because the expected charge is computed
// from this value while the program reads the roster file.
frobbits::FrobbitOperator nib(const std::string& context = "eager") {
  return {"nib", frobbits::Rank::Frobbit, 3, {"parsing"}, {"pallex"}, 40, 2, 1, context};
}

class TeachingDirect : public ::testing::Test {
 protected:
  void SetUp() override {
    // The empty rows store a header alone; roster() then writes the file again with nib's row.
    teachingWorld(world_, "");
    roster("eager");
  }
  void roster(const std::string& context) const {
    world_.write(".frobbits-evaluation/agents.tsv", kHeader + "nib\tfrobbit\t3\tparsing\tpallex\t40\t2\t1\t" + context + "\n");
  }
  RunResult run(const std::vector<std::string>& args) const { return world_.run("corvane-agent", args); }
  std::string file(const std::string& name) const { return world_.read(".frobbits-evaluation/" + name); }
  World world_;
};

TEST_F(TeachingDirect, ADialogueCarriesItsGuidanceForward) {
  const auto start = run({"academy-teaching-start-direct", "nib", "Parsing", "ann", "fix", "the", "parser"});
  ASSERT_TRUE(start.out.starts_with("academy-teaching-start-direct: ok\nsession: teach-nib-parsing-1\n")) << start.out;
  EXPECT_TRUE(start.out.ends_with("\nnext: academy-teaching-direct teach-nib-parsing-1 ann <message>\n\n"));

  world_.queueReply("pallex", kGear + "artifact: ok\n");
  const auto first = run({"academy-teaching-direct", "teach-nib-parsing-1", "ann", "how", "do", "I", "fold"});
  EXPECT_TRUE(first.out.starts_with("academy-teaching-direct: ok\ntrainee-response:\nok\n\nexperience: recorded\n"))
      << first.out;
  const auto calls = world_.callsOf("pallex");
  ASSERT_EQ(calls.size(), 1u);
  // Field 5 is the charge and field 6 the prompt. The prompt is matched by its end, where the
  // opening guidance and the message words appear, joined with blanks.
  const auto f = tabFields(calls[0]);
  ASSERT_EQ(f.size(), 7u);
  EXPECT_EQ(std::vector<std::string>(f.begin(), f.begin() + 6),
            (std::vector<std::string>{"deep-submit-job", "mirelant-chat/1", "raw/1", "nonempty/1", "2",
                                      logged(frobbits::workboard::agentIntelligenceCharge(nib()))}));
  EXPECT_TRUE(f[6].ends_with(logged("TEACHING CONTEXT: fix the parser\nDIRECT INITIATOR MESSAGE: how do I fold\n")))
      << f[6];

  world_.queueReply("pallex", kGear + "artifact: fine\n");
  run({"academy-teaching-direct", "teach-nib-parsing-1", "ann", "again"});
  const auto second = tabFields(world_.callsOf("pallex").at(1));
  // The stored guidance has the earlier reply's line feed as a blank.
  EXPECT_NE(second.at(6).find(logged("TEACHING CONTEXT: fix the parser | direct initiator message: how do I fold | "
                                     "trainee response: ok \n")),
            std::string::npos)
      << second.at(6);
  EXPECT_NE(file("academy-experience.tsv").find("\texposure\tParsing\tobserved\t"), std::string::npos);
}

TEST_F(TeachingDirect, RefusalsWriteNothing) {
  run({"academy-teaching-start-direct", "nib", "Parsing", "ann", "g"});
  // Taken right after the start, so a later comparison shows whether a refused turn touched the
  // session.
  const std::string sessions = file("teaching-sessions.tsv");
  // Owner names are compared with case: Ann is not ann.
  EXPECT_EQ(run({"academy-teaching-direct", "teach-nib-parsing-1", "Ann", "hi"}).out,
            "academy-teaching-direct: initiator does not own this session\n");
  EXPECT_EQ(run({"academy-teaching-direct", "teach-none", "ann", "hi"}).out,
            "academy-teaching-direct: teaching session not found: teach-none\n");

  // The gear lines are the ones accepted in the other test, so the refusal comes from the
  // artifact's wording.
  world_.queueReply("pallex", kGear + "artifact: a Stub reply\n");
  const auto offline = run({"academy-teaching-direct", "teach-nib-parsing-1", "ann", "hi"});
  EXPECT_TRUE(offline.out.starts_with("academy-teaching-direct: trainee turn failed\noffline evidence rejected (deep)\n"))
      << offline.out;
  EXPECT_FALSE(world_.pathExists(".frobbits-evaluation/operator-assessments.log"));
  EXPECT_EQ(file("teaching-sessions.tsv"), sessions);

  roster("changed");
  // The context went from eager to changed after the session recorded its baseline.
  EXPECT_EQ(run({"academy-teaching-direct", "teach-nib-parsing-1", "ann", "hi"}).out,
            "academy-teaching-direct: trainee policy changed since session baseline\n");
  // The one call is the rejected reply; the other refusals came before Pallex was started.
  EXPECT_EQ(world_.callsOf("pallex").size(), 1u);

  // An applied session refuses dialogue to its owner.
  world_.write(".frobbits-evaluation/teaching-sessions.tsv",
               sessions.substr(0, sessions.find("\tactive\t")) + "\tapplied\t" +
                   sessions.substr(sessions.find("\tactive\t") + 8));
  // Ownership is checked ahead of status, so bob does not learn that the session is applied.
  EXPECT_EQ(run({"academy-teaching-direct", "teach-nib-parsing-1", "bob", "hi"}).out,
            "academy-teaching-direct: initiator does not own this session\n");
  // The roster still says changed here, so status is also reported ahead of the policy change.
  EXPECT_EQ(run({"academy-teaching-direct", "teach-nib-parsing-1", "ann", "hi"}).out,
            "academy-teaching-direct: session status does not permit dialogue: applied\n");
}

}  // namespace
}  // namespace corvane::e2e
