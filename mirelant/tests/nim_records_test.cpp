/*
 * Covers the chat records as plain values and the decoding of answer bodies. The first tests deal
 * with showing roles, comparing requests, trimming slashes from an address and turning raw bytes
 * into text. The decoder tests then parse JSON text into a value and hand it to parseJSON, which
 * yields either the content of the first choice or an error text naming the place of the failure.
 * The error texts are compared whole, so their wording and paths are part of what is fixed here.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "nvidia/nim.hpp"

namespace nvidia::nim {
namespace {

using corvane::textform::show;
using corvane::textform::showAt;

// A role has no fields, so it needs no parentheses even at strength 11.
TEST(NimRecords, RoleShowsBareAtEveryPrecedence) {
  EXPECT_EQ(showAt(11, Role::Assistant), "Assistant");
  EXPECT_EQ(showAt(0, Role::System), "System");
  EXPECT_EQ(show(std::vector<Role>{Role::System, Role::User}), "[System,User]");
}

TEST(NimRecords, RequestEquality) {
  // Each unequal case in the table copies this request and changes one thing, so a field left out
  // of the comparison makes its own case fail.
  const ChatRequest base{"m", {{Role::System, "s"}, {Role::User, "u"}}, defaultMaxTokens, 0.2, 0.95, false};
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    const char* what;
    ChatRequest other;
    bool equal;
  } cases[] = {
      {"same", base, true},
      {"model case", [&] { auto a = base; a.chatModel = "M"; return a; }(), false},
      {"one message fewer", [&] { auto a = base; a.chatMessages.pop_back(); return a; }(), false},
      {"role differs", [&] { auto a = base; a.chatMessages[1].role = Role::Assistant; return a; }(), false},
      {"text case differs", [&] { auto a = base; a.chatMessages[1].text = "U"; return a; }(), false},
      {"max tokens", [&] { auto a = base; a.chatMaxTokens = 1; return a; }(), false},
      {"thinking", [&] { auto a = base; a.chatEnableThinking = true; return a; }(), false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(base == c.other, c.equal) << c.what;
    EXPECT_EQ(base != c.other, !c.equal) << c.what;
  }
  // Numbers compare by the floating-point rules: 0.0 equals -0.0, and NaN differs from itself. A
  // request holding NaN is therefore unequal even to itself, which a shortcut comparing addresses
  // would break.
  ChatRequest plusZero = base, minusZero = base;
  plusZero.chatTopP = 0.0;
  minusZero.chatTopP = -0.0;
  EXPECT_TRUE(plusZero == minusZero);
  ChatRequest nanA = base, nanB = base;
  nanA.chatTemperature = nan;
  nanB.chatTemperature = nan;
  EXPECT_FALSE(nanA == nanB);
  EXPECT_TRUE(nanA != nanB);
  EXPECT_FALSE(nanA == nanA);
}

// All slashes at the end go, but nothing else does: a backslash or a space in last place stops the
// trim.
TEST(NimRecords, TrimRightSlash) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {{"a///", "a"}, {"a\\", "a\\"}, {"a/ ", "a/ "}, {"///", ""}, {"", ""}, {"/a/b/", "/a/b"},
               {"https://h/v1/", "https://h/v1"}};
  for (const auto& c : cases) EXPECT_EQ(trimRightSlash(c.in), c.out) << c.in;
}

// Each byte is taken as a code point of its own and written in UTF-8, so the two bytes of U+00E9
// come out as four.
TEST(NimRecords, ShowLazyMakesOneCharacterPerByte) {
  EXPECT_EQ(showLazy(std::string_view("\xC3\xA9")), "\xC3\x83\xC2\xA9");  // U+00C3 U+00A9
  EXPECT_EQ(showLazy(std::string_view()), "");
  EXPECT_EQ(showLazy(std::vector<std::string_view>{}), "");
  // The length is given because the text holds a zero byte. The literal is split because b is a
  // hex digit and would join the escape before it.
  const std::string_view whole("a\x00\xFF" "b\xC3\xA9", 6);
  // The last cut falls between the two bytes of one letter. The pieces must still give the same
  // result as the whole, since no byte depends on its neighbour.
  EXPECT_EQ(showLazy(std::vector<std::string_view>{whole.substr(0, 2), whole.substr(2, 3), whole.substr(5)}),
            showLazy(whole));
  // Nine bytes: a, the zero byte and b take one each, and the three bytes from 80 up take two
  // each.
  EXPECT_EQ(showLazy(whole), std::string("a\x00\xC3\xBF" "b\xC3\x83\xC2\xA9", 9));
}

// Every element of choices must be an object, but just the first one's message is read: a second
// element of 1 fails, a second element of {} does not. Content that is missing, null or no string
// gives an empty text, not an error. Errors inside the chosen message have a path starting at
// $.message, without the choices index.
TEST(NimDecoder, AnswerBodies) {
  const std::string choice = R"({"message":{"role":"assistant","content":"x"}})";
  const struct {
    std::string body;
    std::string result;  // the content, or the failure text after "!"
  } cases[] = {
      {R"({"choices":[{"message":{"content":" a\n"}}]})", " a\n"},
      {R"({"choices":[{"message":{}}]})", ""},
      {R"({"choices":[{"message":{"content":null}}]})", ""},
      {R"({"choices":[{"message":{"content":42}}]})", ""},
      {R"({"choices":[{"message":{"content":true}}]})", ""},
      {R"({"choices":[{"message":{"content":["a"]}}]})", ""},
      {R"({"choices":[{"message":{"content":{"a":"b"}}}]})", ""},
      {R"([])", "!Error in $: parsing ChatResponse failed, expected Object, but encountered Array"},
      {R"("x")", "!Error in $: parsing ChatResponse failed, expected Object, but encountered String"},
      {R"({})", "!Error in $: key \"choices\" not found"},
      {R"({"choices":null})", "!Error in $.choices: parsing [] failed, expected Array, but encountered Null"},
      {R"({"choices":{}})", "!Error in $.choices: parsing [] failed, expected Array, but encountered Object"},
      {"{\"choices\":[" + choice + ",1]}",
       "!Error in $.choices[1]: parsing KeyMap failed, expected Object, but encountered Number"},
      {R"({"choices":[false]})", "!Error in $.choices[0]: parsing KeyMap failed, expected Object, but encountered Boolean"},
      {R"({"choices":[]})", "!Error in $: response contained no choices"},
      {R"({"choices":[{}]})", "!Error in $: key \"message\" not found"},
      {R"({"choices":[{"message":"hi"}]})",
       "!Error in $.message: parsing KeyMap failed, expected Object, but encountered String"},
      {R"({"choices":[{"message":null}]})",
       "!Error in $.message: parsing KeyMap failed, expected Object, but encountered Null"},
      {"{\"choices\":[" + choice + ",{}]}", "x"},
      {"{\"id\":\"c1\",\"model\":\"m\",\"usage\":{\"total_tokens\":3},\"choices\":[{\"finish_reason\":\"stop\","
       "\"index\":0,\"message\":{\"role\":\"assistant\",\"content\":\"x\",\"extra\":[1]}}]}",
       "x"},
  };
  for (const auto& c : cases) {
    const auto value = corvane::json::parse(c.body);
    // Stops here if the body is not valid JSON, so that a syntax error is not taken for a decoder
    // failure.
    ASSERT_TRUE(value.ok()) << c.body;
    const auto decoded = parseJSON(*value);
    if (c.result.starts_with("!")) {
      ASSERT_FALSE(decoded.ok()) << c.body;
      EXPECT_EQ(decoded.error(), c.result.substr(1)) << c.body;
    } else {
      // The error text is read only when the check fails, because the streamed part is not
      // evaluated on success.
      ASSERT_TRUE(decoded.ok()) << c.body << ": " << decoded.error();
      EXPECT_EQ(decoded->text, c.result) << c.body;
    }
  }
}

// Absent, null or non-string content reads as an empty text here too; there is no error result to
// check.
TEST(NimDecoder, MessageContent) {
  const struct {
    const char* message;
    const char* content;
  } cases[] = {{R"({"role":"assistant","content":"JOB job-1: ok"})", "JOB job-1: ok"},
               {R"({"role":"assistant"})", ""},
               {R"({"content":null})", ""},
               {R"({"content":42})", ""},
               {R"({"content":["a","b"]})", ""}};
  for (const auto& c : cases) EXPECT_EQ(parseMessageContent(*corvane::json::parse(c.message)), c.content) << c.message;
}

}  // namespace
}  // namespace nvidia::nim
