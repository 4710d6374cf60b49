/*
 * Pins down the JSON that the connector accepts and writes. The decoding tests feed whole bodies
 * in and expect either the decoded fields or a refusal; the encoding tests compare exact text, so
 * member order, spacing and escapes all count. The last test fixes the ready-made error bodies
 * byte for byte.
 */
#include "connector/chat_records.hpp"

#include <gtest/gtest.h>

#include <string>

namespace connector {
namespace {

// Extra members are ignored, the key is case-sensitive and the first "message" decides, even when
// a later one has another type. Blanks around the object are fine, but other text after it is
// refused, and so is a form feed, which JSON does not count as white space. A raw tab inside a
// string and the broken UTF-8 pair C3 28 are refused as well.
TEST(DecodeChatRequest, ReadsTheMessageOrRefusesTheBody) {
  const struct {
    std::string body;
    // No value means the body must be refused. An empty string is different: it is a valid, empty
    // message.
    std::optional<std::string> message;
  } cases[] = {
      {R"({"message":""})", ""},
      {R"({"message":"x","extra":[1,{"a":null}]})", "x"},
      {R"({"message":"a","message":"b"})", "a"},
      {"  \t{\"message\":\"x\"}\r\n", "x"},
      {R"({"message":"a\nb\u00e9"})", "a\nb\xC3\xA9"},
      {R"({"extra":true,"message":"later"})", "later"},
      {R"({"Message":"x"})", std::nullopt},
      {"{}", std::nullopt},
      {R"({"message":null})", std::nullopt},
      {R"({"message":1})", std::nullopt},
      {R"({"message":true})", std::nullopt},
      {R"({"message":[]})", std::nullopt},
      {R"({"message":{}})", std::nullopt},
      {R"([{"message":"x"}])", std::nullopt},
      {R"("x")", std::nullopt},
      {"", std::nullopt},
      {"  \r\n\t ", std::nullopt},
      {R"({"message":"x"}a)", std::nullopt},
      {R"({"message":"x"}{})", std::nullopt},
      {"{\"message\":\"x\"}\f", std::nullopt},
      {"{\"message\":\"a\tb\"}", std::nullopt},
      {"{\"message\":\"\xC3\x28\"}", std::nullopt},
      // A repeated key that holds the wrong type after a good first one is still the first.
      {R"({"message":"a","message":1})", "a"},
      {R"({"message":1,"message":"a"})", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto request = decodeChatRequest(c.body);
    // ASSERT ends the test on a mismatch, so below this line a decoded request implies that the
    // row has a message to dereference.
    ASSERT_EQ(request.has_value(), c.message.has_value()) << c.body;
    if (request) {
      EXPECT_EQ(request->message(), *c.message) << c.body;
    }
  }
  // Nesting this deep must come back as a refusal and not exhaust the stack. The second body hides
  // it in an extra member after a good message, so ignored members have to be parsed within the
  // same bound.
  const std::size_t depth = 100000;
  EXPECT_FALSE(decodeChatRequest(std::string(depth, '[') + std::string(depth, ']')).has_value());
  EXPECT_FALSE(decodeChatRequest("{\"message\":\"x\",\"deep\":" + std::string(depth, '[') + std::string(depth, ']') + "}")
                   .has_value());
}

TEST(DecodeQuarnResult, NeedsTwoStringsInEitherOrder) {
  const struct {
    std::string body;
    bool ok;
    std::string output, verdict;
  } cases[] = {
      {R"({"output":"o","verdict":"Success"})", true, "o", "Success"},
      {R"({"verdict":"v","output":""})", true, "", "v"},
      {R"({"output":"o"})", false, "", ""},
      {R"({"verdict":"v"})", false, "", ""},
      {R"({"output":"o","verdict":true})", false, "", ""},
      {R"({"output":null,"verdict":"v"})", false, "", ""},
      // Chinese written directly, and the same text as escapes with a surrogate pair (U+20BB7).
      {"{\"output\":\"\xE4\xBD\xA0\xE5\xA5\xBD \xF0\xA0\xAE\xB7\",\"verdict\":\"Success\"}", true,
       "\xE4\xBD\xA0\xE5\xA5\xBD \xF0\xA0\xAE\xB7", "Success"},
      {R"({"output":"\u4f60\u597d \ud842\udfb7","verdict":"Success"})", true, "\xE4\xBD\xA0\xE5\xA5\xBD \xF0\xA0\xAE\xB7",
       "Success"},
      {R"({"output":"\ud842","verdict":"Success"})", false, "", ""},
  };
  for (const auto& c : cases) {
    const auto result = decodeQuarnResult(c.body);
    ASSERT_EQ(result.has_value(), c.ok) << c.body;
    // Refused rows have no fields to compare; their empty strings in the table are only fillers.
    if (!result) continue;
    EXPECT_EQ(result->quarnOutput(), c.output) << c.body;
    EXPECT_EQ(result->quarnVerdict(), c.verdict) << c.body;
  }
}

TEST(EncodeChatResponse, WritesThreeMembersCompactly) {
  const struct {
    ChatResponse response;
    std::string text;
  } cases[] = {
      {ChatResponse(false, "", ""), R"({"ok":false,"reply":"","status":""})"},
      {ChatResponse(true, "hi", "Ready"), R"({"ok":true,"reply":"hi","status":"Ready"})"},
      {ChatResponse(true, "\xC3\xA9\xF0\x9F\x98\x80", "s"), "{\"ok\":true,\"reply\":\"\xC3\xA9\xF0\x9F\x98\x80\",\"status\":\"s\"}"},
      {ChatResponse(false, std::string("\"\\\r\n\t\0\f", 7), "</a>&\x7F"),
       R"({"ok":false,"reply":"\"\\\r\n\t\u0000\u000c","status":"</a>&)" "\x7F\"}"},
  };
  for (const auto& c : cases) EXPECT_EQ(encodeChatResponse(c.response), c.text);
  EXPECT_EQ(encodeChatResponse(ChatResponse(false, "", "")).size(), 35u);
  // With "true" the empty frame is 34 bytes, one less than the 35 with "false"; "abc" and "de" add
  // 5.
  EXPECT_EQ(encodeChatResponse(ChatResponse(true, "abc", "de")).size(), 34u + 5u);
  EXPECT_EQ(encodeChatResponses({}), "[]");
  EXPECT_EQ(encodeChatResponses({ChatResponse(true, "a", "b"), ChatResponse(false, "", "")}),
            R"([{"ok":true,"reply":"a","status":"b"},{"ok":false,"reply":"","status":""}])");
}

// The sizes guard against stray spaces or line ends: "invalid request" is 6 characters longer than
// "not found", hence 38 against 32. The chat refusal has the three members of a chat answer,
// unlike the other two, which carry "error" and "ok".
TEST(FixedAnswers, AreTheExactBodies) {
  EXPECT_EQ(notFoundBody(), R"({"error":"not found","ok":false})");
  EXPECT_EQ(notFoundBody().size(), 32u);
  EXPECT_EQ(invalidRequestBody(), R"({"error":"invalid request","ok":false})");
  EXPECT_EQ(invalidRequestBody().size(), 38u);
  EXPECT_EQ(invalidChatBody(), R"({"ok":false,"reply":"Invalid chat request.","status":"Request failed"})");
  EXPECT_FALSE(invalidChatAnswer().ok());
}

}  // namespace
}  // namespace connector
