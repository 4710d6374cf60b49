/*
 * Checks how text printed by the agent programs is understood: a job id taken from a submit line,
 * and a collected result turned into a chat answer. Both tests run a table of inputs through one
 * function and print the input when a row fails.
 */
#include "connector/agent_output.hpp"

#include <gtest/gtest.h>

namespace connector {
namespace {

// The output must hold exactly two words, the first being "submitted" in lower case. Line breaks
// and blanks around them are ignored, and U+00A0 and U+3000 separate words too. The id keeps its
// bytes as they are, including slashes and non-ASCII letters.
TEST(ParseSubmittedJob, ExactlyTheWordSubmittedAndAnId) {
  const struct {
    const char* output;
    std::optional<std::string> id;
  } cases[] = {
      {"submitted q-1", "q-1"},
      {"submitted q-1\n", "q-1"},
      {"\n\n  submitted\t\r\nq-7 \r\n\n", "q-7"},
      {"submitted\xC2\xA0q-2", "q-2"},
      {"submitted \xE3\x80\x80 a/b-\xC3\xA9", "a/b-\xC3\xA9"},
      {"submitted\xC2\x85q-3", std::nullopt},  // U+0085 is no white space here: one word
      {"submitted", std::nullopt},
      {"submitted a b", std::nullopt},
      {"Submitted q-1", std::nullopt},
      {"SUBMITTED q-1", std::nullopt},
      {"submitted: q-1", std::nullopt},
      {"", std::nullopt},
      {" \n\t", std::nullopt},
      {"quarn-proxy: unavailable: x", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parseSubmittedJob(c.output), c.id) << c.output;
}

// "Success" and "Successful" are accepted, but "success" and " Success" are not. The output is
// trimmed only on success: "  hi\n" becomes "hi", while a refused " x\n" stays untouched. A
// failure with empty output shows the verdict instead, and text that does not decode as a result
// is shown whole.
TEST(RenderQuarnCollect, AnswerByVerdictAndForm) {
  // The UTF-8 bytes of U+4F60 and U+597D. The last two rows give them once directly and once as
  // escapes, and both must produce this same reply.
  const std::string cjk = "\xE4\xBD\xA0\xE5\xA5\xBD";
  const struct {
    RunOutcome outcome;
    bool ok;
    std::string reply, status;
  } cases[] = {
      {{true, "collect failed"}, false, "collect failed", "Request failed"},
      {{false, R"({"output":"  hi\n","verdict":"Success"})"}, true, "hi", "Ready"},
      {{false, R"({"output":"x","verdict":"Successful","extra":1})"}, true, "x", "Ready"},
      {{false, R"({"output":" x\n","verdict":"success"})"}, false, " x\n", "Request failed"},
      {{false, R"({"output":"x","verdict":" Success"})"}, false, "x", "Request failed"},
      {{false, R"({"output":"","verdict":"Failed hard"})"}, false, "Failed hard", "Request failed"},
      {{false, R"({"output":"","verdict":""})"}, false, "", "Request failed"},
      {{false, R"({"output":"x"})"}, false, R"({"output":"x"})", "Request failed"},
      {{false, R"({"output":null,"verdict":"Success"})"}, false, R"({"output":null,"verdict":"Success"})", "Request failed"},
      {{false, R"(["x"])"}, false, R"(["x"])", "Request failed"},
      {{false, "quarn exited nonzero: no job"}, false, "quarn exited nonzero: no job", "Request failed"},
      {{false, R"({"output":"x","verdict":"Success"} more)"}, false, R"({"output":"x","verdict":"Success"} more)", "Request failed"},
      {{false, "{\"output\":\"" + cjk + "\",\n\"verdict\":\"Success\"}"}, true, cjk, "Ready"},
      {{false, R"({"output":"\u4f60\u597d","verdict":"Success"})"}, true, cjk, "Ready"},
  };
  for (const auto& c : cases) {
    const ChatResponse r = renderQuarnCollect(c.outcome);
    // EXPECT lets the reply and status checks run even when this one fails, so one run shows every
    // difference in a row.
    EXPECT_EQ(r.ok(), c.ok) << c.outcome.text;
    EXPECT_EQ(r.reply(), c.reply) << c.outcome.text;
    EXPECT_EQ(r.status(), c.status) << c.outcome.text;
  }
}

}  // namespace
}  // namespace connector
