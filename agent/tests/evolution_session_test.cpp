// The evolution session ledger: its row codec, the transition table and the one lock per change.
#include <gtest/gtest.h>

#include <fstream>

#include "forked_together.hpp"
#include "frobbits/evolution.hpp"
#include "scratch_world.hpp"

namespace frobbits::evolution {
namespace {

constexpr const char* kAt = "2025-03-07T14:15:00Z";
const std::string kFile = ".frobbits-evaluation/evolution-session.tsv";

std::string sessionFile(const std::string& row) { return evolutionSessionHeader + "\n" + row + "\n"; }

TEST(EvolutionSessionRow, ParseTable) {
  struct Case {
    const char* line;
    bool session;
  } cases[] = {
      {"id\tactive\t10\t2\t1\t1\tu", true},
      {"id\tactive\t 12 \t2\t1\t1\tu", true},        // counts are trimmed
      {"id\tactive\t10\t2\t1\t1\t", true},            // a final TAB: an empty stamp
      {"id\tactive\t10\t2\t1\t1", false},             // six fields
      {"id\tactive\t12a\t2\t1\t1\tu", false},
      {"id\tactive\t1.5\t2\t1\t1\tu", false},
      {"id\tactive\t\t2\t1\t1\tu", false},
      {"id\tactive\t10\t2\t1\t1\tu\textra", false},
      {"session-id\tactive\t10\t2\t1\t1\tu", false},  // the header
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(parseEvolutionSession(c.line).has_value(), c.session) << c.line;
  const auto s = parseEvolutionSession("id\tx y\t-3\t0\t1\t2\tu");
  ASSERT_TRUE(s);
  EXPECT_EQ(*s, (EvolutionSession{"id", "x y", -3, 0, 1, 2, "u"}));
  EXPECT_EQ(renderEvolutionSession(*s), "id\tx y\t-3\t0\t1\t2\tu");
  EXPECT_EQ(remainingCalls(*s), 0);
  EXPECT_EQ(remainingCalls(EvolutionSession{"", "", INT64_MAX, -5, 0, 0, ""}), INT64_MAX);
}

TEST(EvolutionSessionLedger, ReadsFirstValidRowAndTreatsDamageAsNoSession) {
  testing::EvaluationWorld world(kAt);
  EXPECT_FALSE(readEvolutionSession()->has_value());
  world.write(kFile, evolutionSessionHeader + "\n");
  EXPECT_FALSE(readEvolutionSession()->has_value());
  world.write(kFile, "garbage\na\tactive\t5\t0\t0\t0\tu\nb\tactive\t9\t0\t0\t0\tu\n");
  EXPECT_EQ((*readEvolutionSession())->evolutionId, "a");
  // A damaged file is replaced by a start.
  world.write(kFile, "truncat");
  ASSERT_TRUE(startEvolutionSession(7));
  EXPECT_EQ(world.evaluationFile("evolution-session.tsv"),
            sessionFile("20250307T141500Z\tactive\t7\t0\t0\t0\t20250307T141500Z"));
}

TEST(EvolutionSessionLedger, StartRefusesWhileCallsRemainAndLogsOnlyStartsAndSettles) {
  testing::EvaluationWorld world(kAt);
  ASSERT_TRUE(startEvolutionSession(5));
  const auto again = startEvolutionSession(9);
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error(), "active session already exists: 20250307T141500Z");
  testing::EvaluationWorld::at("2025-03-07T14:16:00Z");
  ASSERT_TRUE(reserveEvolutionCalls(5));
  ASSERT_TRUE(closeEvolutionSession());
  EXPECT_EQ(world.evaluationFile("evolution-events.log"),
            "20250307T141500Z\t20250307T141500Z\tstart\t5\t0\t5\n");
  ASSERT_TRUE(settleEvolutionBatch(5, 2, 2));
  EXPECT_EQ(world.evaluationFile("evolution-events.log"),
            "20250307T141500Z\t20250307T141500Z\tstart\t5\t0\t5\n"
            "20250307T141600Z\t20250307T141500Z\tsettle\t2\t2\t3\n");
}

TEST(EvolutionSessionLedger, TransitionTable) {
  struct Case {
    const char* name;
    const char* row;  // nullptr: no session file
    std::function<corvane::Result<EvolutionSession>()> op;
    const char* message;   // nullptr: succeeds
    const char* rowAfter;  // the row as written (or, on a refusal, still stored)
  } cases[] = {
      {"reserve all", "s\tactive\t10\t5\t0\t0\tu", [] { return reserveEvolutionCalls(5); }, nullptr,
       "s\tactive\t10\t10\t0\t0\t20250307T141500Z"},
      {"reserve one more", "s\tactive\t10\t5\t0\t0\tu", [] { return reserveEvolutionCalls(6); },
       "call budget exhausted: requested 6 remaining 5", "s\tactive\t10\t5\t0\t0\tu"},
      {"reserve 0 with none left", "s\tactive\t10\t10\t0\t0\tu", [] { return reserveEvolutionCalls(0); }, nullptr,
       "s\tactive\t10\t10\t0\t0\t20250307T141500Z"},
      {"reserve on exhausted", "s\texhausted\t10\t10\t0\t0\tu", [] { return reserveEvolutionCalls(1); },
       "session is not active: exhausted", "s\texhausted\t10\t10\t0\t0\tu"},
      {"settle below reserve", "s\tactive\t10\t5\t1\t1\tu", [] { return settleEvolutionBatch(5, 3, 2); }, nullptr,
       "s\tactive\t10\t3\t3\t2\t20250307T141500Z"},
      {"settle above reserve", "s\tactive\t10\t5\t0\t0\tu", [] { return settleEvolutionBatch(5, 6, 2); },
       "provider call accounting exceeded reservation: 6 > 5", "s\tactive\t10\t5\t0\t0\tu"},
      {"settle negative as 0", "s\tactive\t10\t5\t0\t0\tu", [] { return settleEvolutionBatch(5, -999, 1); }, nullptr,
       "s\tactive\t10\t0\t1\t1\t20250307T141500Z"},
      {"settle to allocation", "s\tactive\t10\t10\t0\t0\tu", [] { return settleEvolutionBatch(4, 4, 3); }, nullptr,
       "s\texhausted\t10\t10\t3\t1\t20250307T141500Z"},
      {"settle on closed", "s\tclosed\t10\t10\t0\t0\tu", [] { return settleEvolutionBatch(0, 0, 0); }, nullptr,
       "s\texhausted\t10\t10\t0\t1\t20250307T141500Z"},
      {"close exhausted", "s\texhausted\t10\t10\t2\t1\tu", [] { return closeEvolutionSession(); }, nullptr,
       "s\tclosed\t10\t10\t2\t1\t20250307T141500Z"},
      {"start over spent active", "s\tactive\t10\t10\t2\t1\tu", [] { return startEvolutionSession(3); }, nullptr,
       "20250307T141500Z\tactive\t3\t0\t0\t0\t20250307T141500Z"},
      {"start over closed", "s\tclosed\t10\t1\t2\t1\tu", [] { return startEvolutionSession(3); }, nullptr,
       "20250307T141500Z\tactive\t3\t0\t0\t0\t20250307T141500Z"},
      {"reserve without session", nullptr, [] { return reserveEvolutionCalls(1); },
       "no evolution session; run evolution-start <calls>", nullptr},
      {"settle without session", nullptr, [] { return settleEvolutionBatch(1, 1, 1); },
       "no evolution session; run evolution-start <calls>", nullptr},
  };
  for (const auto& c : cases) {
    testing::EvaluationWorld world(kAt);
    if (c.row) world.write(kFile, sessionFile(c.row));
    const auto result = c.op();
    if (c.message) {
      ASSERT_FALSE(result) << c.name;
      EXPECT_EQ(result.error(), c.message) << c.name;
    } else {
      ASSERT_TRUE(result) << c.name << ": " << result.error();
    }
    EXPECT_EQ(world.evaluationFile("evolution-session.tsv"), c.rowAfter ? sessionFile(c.rowAfter) : "<none>")
        << c.name;
    if (c.message || std::string_view(c.name).starts_with("reserve") || std::string_view(c.name).starts_with("close")) {
      EXPECT_EQ(world.evaluationFile("evolution-events.log"), "<none>") << c.name;
    }
  }
}

TEST(EvolutionSessionLedger, WithoutRootEveryOperationGivesTheRootMessage) {
  testing::ScratchWorld world;
  EXPECT_EQ(readEvolutionSession().error(), "frobbit.config not found near executable or working directory");
  EXPECT_EQ(startEvolutionSession(3).error(), "frobbit.config not found near executable or working directory");
  EXPECT_EQ(reserveEvolutionCalls(3).error(), "frobbit.config not found near executable or working directory");
}

TEST(EvolutionSessionLedger, TwoStartsTogetherOpenOneSession) {
  testing::EvaluationWorld world(kAt);
  const auto statuses = testing::runForkedTogether(2, [&](int i) {
    std::ofstream(world.root() / ("out-" + std::to_string(i))) << evolutionStartRoute("5");
    return true;
  });
  ASSERT_EQ(statuses, (std::vector<int>{0, 0}));
  int opened = 0, refused = 0;
  for (int i = 0; i < 2; ++i) {
    const auto out = corvane::files::readFile(world.root() / ("out-" + std::to_string(i))).valueOr("");
    if (out.starts_with("evolution-start: ok\n")) ++opened;
    if (out == "evolution-start: failed\nerror: active session already exists: 20250307T141500Z") ++refused;
  }
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(refused, 1);
  EXPECT_EQ(world.evaluationFile("evolution-events.log"), "20250307T141500Z\t20250307T141500Z\tstart\t5\t0\t5\n");
}

}  // namespace
}  // namespace frobbits::evolution
