/*
 * Fixes the exact JSON bytes sent for chat requests and messages, including key order, escapes and
 * number forms. Two routes lead to the text: toEncoding and toEncodingList write it directly,
 * while toJSON and toJSONList build a value that dump then writes. The tests hold both routes to
 * the same output, so a change to one must be matched in the other.
 */
#include "nvidia/nim_encode.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace nvidia::nim {
namespace {

// Keeps the token limit, temperature and top_p fixed, so the sizes and texts expected below depend
// on just these three arguments.
ChatRequest request(std::string model, std::vector<Message> messages, bool thinking) {
  return ChatRequest{std::move(model), std::move(messages), defaultMaxTokens, 0.2, 0.95, thinking};
}

TEST(NimEncode, RequestBodies) {
  const std::string hi = toEncoding(request("m", {{Role::User, "Hi"}}, false));
  EXPECT_EQ(hi,
            R"({"chat_template_kwargs":{"enable_thinking":false},"max_tokens":4096,"messages":[{"content":"Hi","role":"user"}],"model":"m","stream":false,"temperature":0.2,"top_p":0.95})");
  EXPECT_EQ(hi.size(), 170u);
  // 170 less one byte for the model name and 30 for the message object gives 139; writing true in
  // place of false saves one more.
  EXPECT_EQ(toEncoding(request("", {}, false)).size(), 139u);
  const std::string on = toEncoding(request("", {}, true));
  EXPECT_EQ(on.size(), 138u);
  EXPECT_NE(on.find(R"("enable_thinking":true)"), std::string::npos);
  EXPECT_NE(on.find(R"("messages":[],"model":"","stream":false,)"), std::string::npos);
}

// An empty message takes 24 bytes besides the role name, hence 30, 28 and 33. It is still not left
// out as a field.
TEST(NimEncode, MessagesAndRoles) {
  const struct {
    Role role;
    const char* text;
    std::size_t size;
  } roles[] = {{Role::System, "system", 30}, {Role::User, "user", 28}, {Role::Assistant, "assistant", 33}};
  for (const auto& r : roles) {
    EXPECT_EQ(roleText(r.role), r.text);
    const std::string written = toEncoding(Message{r.role, ""});
    EXPECT_EQ(written, std::string(R"({"content":"","role":")") + r.text + "\"}");
    EXPECT_EQ(written.size(), r.size);
    EXPECT_FALSE(omitField(Message{r.role, ""}));
  }
  EXPECT_EQ(toEncoding(Message{Role::User, "Hi"}).size(), 30u);
  EXPECT_EQ(toEncoding(Message{Role::User, "q\"b\\n\nr\rt\t\x01\x7F/\xC3\xA9"}),
            "{\"content\":\"q\\\"b\\\\n\\nr\\rt\\t\\u0001\x7F/\xC3\xA9\",\"role\":\"user\"}");
  EXPECT_FALSE(omitField(request("", {}, false)));
}

TEST(NimEncode, ListsWrittenDirectlyEqualTheWrittenListValue) {
  const std::vector<Message> lists[] = {
      {},
      {{Role::User, "a"}},
      {{Role::System, "s"}, {Role::User, "u"}, {Role::Assistant, "x\ny"}},
  };
  for (const auto& list : lists) {
    EXPECT_EQ(toEncodingList(list), corvane::json::dump(toJSONList(list)));
    for (const auto& m : list) EXPECT_EQ(toEncoding(m), corvane::json::dump(toJSON(m)));
  }
  EXPECT_EQ(toEncodingList(std::vector<Message>{}), "[]");
  const std::string three = toEncodingList(lists[2]);
  EXPECT_TRUE(three.starts_with(R"([{"content":"s","role":"system"},{"content":"u")")) << three;
  const ChatRequest a = request("a", {{Role::User, "1"}}, false);
  const ChatRequest b = request("b", {}, true);
  EXPECT_EQ(toEncodingList(std::vector<ChatRequest>{}), "[]");
  EXPECT_EQ(corvane::json::dump(toJSONList(std::vector<ChatRequest>{})), "[]");
  EXPECT_EQ(toEncodingList(std::vector<ChatRequest>{a, b}), "[" + toEncoding(a) + "," + toEncoding(b) + "]");
  EXPECT_EQ(toEncodingList(std::vector<ChatRequest>{a, b}), corvane::json::dump(toJSONList(std::vector<ChatRequest>{a, b})));
}

// Whole values lose their fraction, and negative zero loses its sign. JSON has no NaN or infinity,
// so these become null and the strings "+inf" and "-inf".
TEST(NimEncode, NumbersThroughTheTemperature) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    double value;
    const char* written;
  } cases[] = {{0.2, "0.2"},       {0.95, "0.95"},       {1.0, "1"},          {100.0, "100"},
               {0.0, "0"},         {-0.0, "0"},          {-0.5, "-0.5"},      {1234567.5, "1234567.5"},
               {0.05, "5.0e-2"},   {12345678.5, "1.23456785e7"},             {nan, "null"},
               {inf, "\"+inf\""},  {-inf, "\"-inf\""}};
  for (const auto& c : cases) {
    ChatRequest r = request("m", {}, false);
    r.chatTemperature = c.value;
    const std::string body = toEncoding(r);
    // Including the next key pins the end of the number; otherwise the expected "1" would also
    // match the start of 1234567.5.
    EXPECT_NE(body.find(std::string(R"("temperature":)") + c.written + R"(,"top_p":0.95})"), std::string::npos)
        << c.written << " in " << body;
    EXPECT_EQ(body, corvane::json::dump(toJSON(r)));
  }
  // Zero and negative limits are written as given, neither dropped nor replaced by the default.
  ChatRequest r = request("m", {}, false);
  r.chatMaxTokens = -1;
  EXPECT_NE(toEncoding(r).find(R"("max_tokens":-1,)"), std::string::npos);
  r.chatMaxTokens = 0;
  EXPECT_NE(toEncoding(r).find(R"("max_tokens":0,)"), std::string::npos);
}

}  // namespace
}  // namespace nvidia::nim
