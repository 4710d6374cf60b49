// The display forms of the chat records, declared on the text-form engine.
#include <gtest/gtest.h>

#include <limits>

#include "nvidia/nim.hpp"

namespace nvidia::nim {
namespace {

using corvane::textform::show;
using corvane::textform::showAt;
using corvane::textform::showList;

// A record or constructor with fields is put in parentheses from strength 11 on and stays bare at
// 10.
TEST(NimDisplay, Forms) {
  const ChatRequest hi{"m", {{Role::User, "Hi"}}, defaultMaxTokens, 0.2, 0.95, false};
  const std::string form =
      R"(ChatRequest {chatModel = "m", chatMessages = [Message User "Hi"], chatMaxTokens = 4096, chatTemperature = 0.2, chatTopP = 0.95, chatEnableThinking = False})";
  EXPECT_EQ(show(hi), form);
  EXPECT_EQ(showAt(10, hi), form);
  EXPECT_EQ(showAt(11, hi), "(" + form + ")");
  EXPECT_EQ(show(Message{Role::Assistant, "a"}), R"(Message Assistant "a")");
  EXPECT_EQ(showAt(11, Message{Role::System, ""}), R"((Message System ""))");
  EXPECT_EQ(show(ChatResponse{""}), R"(ChatResponse "")");
  EXPECT_EQ(showAt(11, ChatResponse{"x"}), R"((ChatResponse "x"))");
  // The text starts out non-empty to prove that showList appends to it and does not replace it.
  std::string list = "<";
  showList(list, std::vector<Message>{{Role::System, "s"}, {Role::User, "u"}});
  list += ">";
  EXPECT_EQ(list, R"(<[Message System "s",Message User "u"]>)");
  // Display at a strength continues the text it is given.
  std::string rest = "x = ";
  corvane::textform::showsPrec(rest, 11, ChatResponse{"y"});
  EXPECT_EQ(rest, R"(x = (ChatResponse "y"))");
}

TEST(NimDisplay, NumbersAndTextsInsideARequest) {
  // Negative numbers stand without parentheses here, since a record field is shown at a low
  // strength.
  ChatRequest r{"", {}, -1, -0.5, 0.95, true};
  EXPECT_EQ(show(r),
            R"(ChatRequest {chatModel = "", chatMessages = [], chatMaxTokens = -1, chatTemperature = -0.5, chatTopP = 0.95, chatEnableThinking = True})");
  // 4096.0 is written plainly, while 0.05 and 1e7 take the exponent form. Negative zero keeps its
  // sign.
  const struct {
    double value;
    const char* shown;
  } reals[] = {{0.0, "0.0"},
               {-0.0, "-0.0"},
               {4096.0, "4096.0"},
               {0.05, "5.0e-2"},
               {1e7, "1.0e7"},
               {std::numeric_limits<double>::quiet_NaN(), "NaN"},
               {std::numeric_limits<double>::infinity(), "Infinity"},
               {-std::numeric_limits<double>::infinity(), "-Infinity"}};
  for (const auto& real : reals) {
    r.chatTemperature = real.value;
    // The field name before and the next field after the number pin both of its ends, so a longer
    // number that merely contains the expected digits cannot match.
    EXPECT_NE(show(r).find(std::string("chatTemperature = ") + real.shown + ", chatTopP"), std::string::npos)
        << real.shown;
  }
  // U+00E9 is shown as its decimal code 233, and \& keeps the digit 1 from being read as part of
  // that code. The source literal is split for the same reason: the hex escape would take in the
  // 1.
  EXPECT_EQ(show(Message{Role::User, "\xC3\xA9" "1\n\"\\"}), R"(Message User "\233\&1\n\"\\")");
}

}  // namespace
}  // namespace nvidia::nim
