/*
 * Pins down the value types of a job: their text forms, the parsing and rendering of keys,
 * equality, and what a body says about its operation. Most checks are tables of inputs and
 * expected results, with the row's text or name added to many failure messages. The exact text
 * forms matter beyond these tests, since the validation errors of the typed bodies are built with
 * the same show function. Jobs are mostly built through jobFromKind and then altered in single
 * fields, so its defaults are fixed here too.
 */
#include "ring/job.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace ring {
namespace {

using corvane::textform::show;
using corvane::textform::showAt;

TEST(RingJob, JobFromKindTextForm) {
  // The expected text also records what jobFromKind fills in: a named body with the operation's
  // key, contract any/1, budget 1, not live, header raw/1 and an empty charge.
  const Job job = jobFromKind("j1", "echo", "x");
  const std::string form =
      "Job {jobId = \"j1\", jobOperation = (\"echo\",1), jobBody = NamedBody (\"echo\",1), jobContract = "
      "(\"any\",1), jobBudget = 1, jobLive = False, jobHeader = (\"raw\",1), jobCharge = \"\", jobPayload = \"x\"}";
  EXPECT_EQ(show(job), form);
  // The second pair of checks marks the threshold for a record: precedence 11 adds parentheses, 10
  // does not.
  EXPECT_EQ(showAt(11, job), "(" + form + ")");
  EXPECT_EQ(showAt(10, job), form);

  // Quotes and the newline must come out escaped, so the text form stays on one line. Negative
  // numbers stand without parentheses both inside a key and as a record field: ("any",-1) and
  // jobBudget = -3.
  Job odd = job;
  odd.jobCharge = "say \"hi\"\nnow";
  odd.jobBudget = -3;
  odd.jobContract = {"any", -1};
  const std::string oddForm = show(odd);
  EXPECT_NE(oddForm.find("jobContract = (\"any\",-1), jobBudget = -3,"), std::string::npos) << oddForm;
  EXPECT_NE(oddForm.find("jobCharge = \"say \\\"hi\\\"\\nnow\""), std::string::npos) << oddForm;

  // List items are joined by a bare comma and shown without parentheses, although the same job
  // gets them at precedence 11.
  EXPECT_EQ(show(std::vector<Job>{}), "[]");
  EXPECT_EQ(show(std::vector<Job>{job, job}), "[" + form + "," + form + "]");
}

TEST(RingJob, BodyAndVerdictTextForms) {
  // An empty input list and a False flag are the cases here; the filled list and True follow
  // further down.
  const ReifiedTerm term{{"ring-demo", 1}, {}, {"text", 1}, false, "ring-demo"};
  const std::string termForm =
      "ReifiedTerm {reifiedFunction = (\"ring-demo\",1), reifiedInputTypes = [], reifiedOutputType = "
      "(\"text\",1), reifiedClosed = False, reifiedTerm = \"ring-demo\"}";
  EXPECT_EQ(show(term), termForm);

  const struct {
    JobBody body;
    std::string at0;
  } bodies[] = {
      {NamedBody{{"echo", 1}}, "NamedBody (\"echo\",1)"},
      {StaticBody{{"echo-charged", 1}}, "StaticBody (\"echo-charged\",1)"},
      {ReifiedBody{term}, "ReifiedBody (" + termForm + ")"},
      {ClosureBody{""}, "ClosureBody \"\""},
      {NamedBody{{"x", -1}}, "NamedBody (\"x\",-1)"},
  };
  // Each body alternative carries one argument, so all of them gain parentheses at 11, even a
  // closure with empty text.
  for (const auto& c : bodies) {
    EXPECT_EQ(show(c.body), c.at0);
    EXPECT_EQ(showAt(11, c.body), "(" + c.at0 + ")");
  }
  EXPECT_NE(show(ReifiedTerm{{"f", 1}, {{"int", 1}, {"bool", 1}}, {"text", 1}, true, "f"})
                .find("reifiedInputTypes = [(\"int\",1),(\"bool\",1)], reifiedOutputType = (\"text\",1), "
                      "reifiedClosed = True"),
            std::string::npos);

  // Success and Exhausted have no argument and stay bare at 11, while Escape is wrapped; hence a
  // separate column for each precedence.
  const struct {
    Verdict verdict;
    std::string at0, at11;
  } verdicts[] = {
      {Success{}, "Success", "Success"},
      {Exhausted{}, "Exhausted", "Exhausted"},
      {Escape{"a\"b"}, "Escape \"a\\\"b\"", "(Escape \"a\\\"b\")"},
  };
  for (const auto& c : verdicts) {
    EXPECT_EQ(show(c.verdict), c.at0);
    EXPECT_EQ(showAt(11, c.verdict), c.at11);
  }
  EXPECT_EQ(show(std::vector<Verdict>{Success{}, Escape{""}}), "[Success,Escape \"\"]");
}

TEST(RingJob, ParseKey) {
  // The last slash divides name from version, so "a/b/2" is the name "a/b" with version 2. The
  // name is taken as it stands, blank or empty included. The version must be one or more ASCII
  // digits and fit a signed 64-bit integer: 9223372036854775807 is the largest accepted, one more
  // gives no key. Leading zeros are read but not kept, so "raw/007" equals raw/7.
  const struct {
    std::string text;
    std::optional<Key> key;
  } cases[] = {
      {"raw/1", Key{"raw", 1}},
      {"memory-conflict/1", Key{"memory-conflict", 1}},
      {"a/b/2", Key{"a/b", 2}},
      {"/7", Key{"", 7}},
      {"raw/007", Key{"raw", 7}},
      {" raw /1", Key{" raw ", 1}},
      {"raw/9223372036854775807", Key{"raw", std::numeric_limits<std::int64_t>::max()}},
      {"raw/9223372036854775808", std::nullopt},
      {"raw/18446744073709551617", std::nullopt},  // would wrap to raw/1
      {"raw/", std::nullopt},
      {"raw", std::nullopt},
      {"raw/1/", std::nullopt},
      {"", std::nullopt},
      {"raw/ 1", std::nullopt},
      {"raw/1 ", std::nullopt},
      {"raw/+1", std::nullopt},
      {"raw/-1", std::nullopt},
      {"raw/1.0", std::nullopt},
      {"raw/0x1", std::nullopt},
      {"raw/(1)", std::nullopt},
      {"raw/\xD9\xA1", std::nullopt},  // an Arabic-Indic digit one
  };
  for (const auto& c : cases) EXPECT_EQ(parseKey(c.text), c.key) << c.text;
}

TEST(RingJob, RenderKeyReadsBack) {
  EXPECT_EQ(renderKey({"a/b", 12}), "a/b/12");
  EXPECT_EQ(renderKey({"", 0}), "/0");
  EXPECT_EQ(renderKey({"x", -3}), "x/-3");
  // Rendering accepts a negative version but parsing does not, since the minus sign is no digit;
  // the round trip therefore holds for versions from 0 up.
  EXPECT_EQ(parseKey(renderKey({"x", -3})), std::nullopt);
  // Names with a slash or blanks survive because the version is always the part after the last
  // slash: "a/b" with 10 becomes "a/b/10" and reads back as the same key.
  for (const std::int64_t version : {std::int64_t{0}, std::int64_t{1}, std::int64_t{10}, std::int64_t{12345},
                                     std::numeric_limits<std::int64_t>::max()})
    for (const std::string name : {"", "raw", "a/b", " sp ace "}) {
      const Key key{name, version};
      EXPECT_EQ(parseKey(renderKey(key)), key) << renderKey(key);
    }
}

// One row of the equality table: whether the two values are equal, and what == and != say.
struct EqualityRow {
  const char* name;
  // The expected answer; the next two fields hold what the operators really returned.
  bool equal;
  bool same;
  bool differ;
};

// Takes one type for both operands, so alternatives of a variant have to be wrapped in JobBody or
// Verdict before they can be compared.
template <class T>
EqualityRow row(const char* name, const T& a, const T& b, bool equal) {
  return {name, equal, a == b, a != b};
}

TEST(RingJob, Equality) {
  const ReifiedTerm shortTerm{{"f", 1}, {{"int", 1}}, {"text", 1}, true, "f"};
  ReifiedTerm longTerm = shortTerm;
  // shortTerm's inputs are now a strict prefix of this list, so an equality that stopped at the
  // shorter length would be caught.
  longTerm.reifiedInputTypes.push_back({"bool", 1});
  ReifiedTerm openTerm = shortTerm;
  openTerm.reifiedClosed = false;
  const Job payloadX = jobFromKind("j", "echo", "x");
  const Job payloadY = jobFromKind("j", "echo", "y");
  Job live = payloadX;
  live.jobLive = true;

  const EqualityRow rows[] = {
      row("named vs static of one key", JobBody{NamedBody{{"k", 1}}}, JobBody{StaticBody{{"k", 1}}}, false),
      row("two named bodies of one key", JobBody{NamedBody{{"k", 1}}}, JobBody{NamedBody{{"k", 1}}}, true),
      row("two closures of one text", JobBody{ClosureBody{"t"}}, JobBody{ClosureBody{"t"}}, true),
      row("closures of two texts", JobBody{ClosureBody{"t"}}, JobBody{ClosureBody{"T"}}, false),
      row("reified bodies of two terms", JobBody{ReifiedBody{shortTerm}}, JobBody{ReifiedBody{openTerm}}, false),
      row("escape empty vs escape empty", Verdict{Escape{""}}, Verdict{Escape{""}}, true),
      row("escape empty vs success", Verdict{Escape{""}}, Verdict{Success{}}, false),
      row("success vs exhausted", Verdict{Success{}}, Verdict{Exhausted{}}, false),
      row("escapes of two texts", Verdict{Escape{"a"}}, Verdict{Escape{"a "}}, false),
      row("input list prefix", shortTerm, longTerm, false),
      row("terms of equal fields", shortTerm, ReifiedTerm{shortTerm}, true),
      row("jobs differing in payload", payloadX, payloadY, false),
      row("jobs differing in the live flag", payloadX, live, false),
      row("jobs of equal fields", payloadX, jobFromKind("j", "echo", "x"), true),
      row("keys differing in name case", Key{"raw", 1}, Key{"Raw", 1}, false),
  };
  for (const auto& r : rows) {
    EXPECT_EQ(r.same, r.equal) << r.name;
    // Compared with the result of == rather than with the expectation, so a row also shows when
    // the two operators disagree with each other.
    EXPECT_EQ(r.differ, !r.same) << r.name;
  }
}

TEST(RingJob, BodyOperationAndPayload) {
  // No table holds this function or type, yet bodyOperation still answers reified-compute/1: it
  // goes by the alternative and leaves the term to validation.
  const ReifiedTerm unknown{{"nope", 9}, {}, {"zzz", 1}, false, ""};
  EXPECT_EQ(bodyOperation(ReifiedBody{unknown}), Key("reified-compute", 1));
  EXPECT_EQ(bodyOperation(StaticBody{{"echo-charged", 1}}), Key("echo-charged", 1));
  // checkJobBody depends on this empty answer: a closure then gets the message that closures are
  // not admissible instead of an operation mismatch.
  EXPECT_EQ(bodyOperation(ClosureBody{"anything"}), std::nullopt);
  EXPECT_EQ(bodyOperation(ClosureBody{""}), std::nullopt);

  // jobFromKind takes a name found in no table, and even an empty one, always with version 1;
  // refusing such a job is left to checkJob.
  for (const std::string name : {"echo", "", "mirelant-chat", "not-in-any-table"}) {
    const Job job = jobFromKind("", name, "");
    EXPECT_EQ(bodyOperation(job.jobBody), job.jobOperation) << name;
    EXPECT_EQ(job.jobOperation, Key(name, 1));
  }
  // The payload must come through byte for byte, with its final newline and without a default for
  // an empty one.
  for (const std::string payload : {"", "x", "two\nlines\n"})
    EXPECT_EQ(jobRealizationPayload(jobFromKind("j", "echo", payload)), payload);
}

}  // namespace
}  // namespace ring
