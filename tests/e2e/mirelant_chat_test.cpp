// mirelant's live commands in a world: the copied program with its marker and key file, and
// the base URL setting naming the hosted-model stand-in on 127.0.0.1.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <regex>

#include "background.hpp"
#include "corvane/core/files.hpp"
#include "corvane/json/json.hpp"
#include "harness.hpp"
#include "mirelant/corvane_device.hpp"
#include "mirelant/live_chat.hpp"
#include "mirelant/routes.hpp"

namespace corvane::e2e {
namespace {

using json::Value;

const std::string kAvailability =
    "mirelant live chat is available after nvidia-api-key.local.txt or nvidia-api-key.txt is configured\n";
// This one is expected on the error output with status 1, while kAvailability is ordinary output.
const std::string kMissingKey =
    "mirelant: user error (Missing NVIDIA API key file. Create nvidia-api-key.local.txt or nvidia-api-key.txt in the "
    "mirelant skein root.)\n";

class MirelantLive : public ::testing::Test {
 protected:
  void SetUp() override {
    world.write("app/bin/mirelant.package", "mirelant package root\n");
    world.write("app/bin/nvidia-api-key.local.txt", "test-key\n");
    // The server reports its port through nim.port, so the base URL can be built only after the
    // start has succeeded.
    auto server = standin::Background::start(
        {(world.standins() / "nim").string(), "--port-file", (world.root() / "nim.port").string()},
        {{"CORVANE_STANDIN_WORLD", world.standinWorld().string()}, {"CORVANE_NIM_LOG", log().string()}},
        world.root() / "nim.port");
    ASSERT_TRUE(server.ok()) << server.error();
    base = "http://127.0.0.1:" + std::to_string(server->port()) + "/v1";
    nim.emplace(std::move(server).value());
    world.setEnv("MIRELANT_BASE_URL", base);
    // Keeps requests to the loopback address away from any proxy set in the surrounding
    // environment.
    world.setEnv("no_proxy", "127.0.0.1,localhost");
  }
  fs::path log() const { return world.root() / "nim.log"; }
  // Each log line is one JSON record. A log that cannot be read counts as no requests, so tests
  // can ask before anything was sent.
  std::vector<Value> requests() const {
    std::vector<Value> out;
    for (const auto& line : files::readLines(log()).valueOr({})) out.push_back(json::parse(line).value());
    return out;
  }
  // The messages of one logged request, as (role, content) pairs.
  static std::vector<std::pair<std::string, std::string>> messages(const Value& request) {
    std::vector<std::pair<std::string, std::string>> out;
    // The record stores the request body as a string that is itself JSON, so it needs a second
    // parse.
    const Value body = json::parse(request["body"].get<std::string>()).value();
    for (const auto& m : body["messages"]) out.emplace_back(m["role"], m["content"]);
    return out;
  }
  // A queued reply has its directives first, then an empty line, then the raw body. It is used up
  // by one request, so each failure has to be queued just before the run that should see it.
  void queue(const std::string& directives, const std::string& body) const {
    world.queueReply("nim", directives + "\n\n" + body);
  }
  static std::string answerBody(const std::string& content) {
    return json::dump(Value{{"choices", Value::array({{{"message", {{"content", content}}}}})}});
  }

  World world;
  // Declared after world and therefore destroyed before it, so the server handle goes while the
  // world it uses still exists.
  std::optional<standin::Background> nim;
  std::string base;
};

TEST_F(MirelantLive, ChatSendsTheInstructionAndThePrompt) {
  auto r = world.run("mirelant", {"--chat", "hello"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "answer: hello\n");
  auto logged = requests();
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_EQ(logged[0]["method"], "POST");
  EXPECT_EQ(logged[0]["path"], "/v1/chat/completions");
  EXPECT_EQ(logged[0]["headers"][2], Value::array({"Authorization", "Bearer test-key"}));
  EXPECT_EQ(messages(logged[0]), (std::vector<std::pair<std::string, std::string>>{
                                     {"system", mirelant::systemInstruction()}, {"user", "hello"}}));
  EXPECT_EQ(mirelant::systemInstruction().size(), 129u);
  // Command and prompt in one argument are not split, so this prints the availability text; the
  // same words as a separate argument are sent further down.
  r = world.run("mirelant", {"--chat two words"});
  EXPECT_EQ(r.out, kAvailability);
  r = world.run("mirelant", {"--chat"});
  EXPECT_EQ(r.out, kAvailability);
  r = world.run("mirelant", {"--chat", "avocado", "x"});
  EXPECT_EQ(r.out, kAvailability);
  // Still the one request from the first run: none of the three refused forms reached the server.
  EXPECT_EQ(requests().size(), 1u);
  r = world.run("mirelant", {"--chat", "two words"});
  EXPECT_EQ(r.out, "answer: two words\n");
  // An empty prompt is a real turn and is sent; the space after the colon does not survive in the
  // output.
  r = world.run("mirelant", {"--chat", ""});
  EXPECT_EQ(r.out, "answer:\n");
  logged = requests();
  ASSERT_EQ(logged.size(), 3u);
  EXPECT_EQ(messages(logged[1])[1].second, "two words");
  EXPECT_EQ(messages(logged[2])[1].second, "");
}

TEST_F(MirelantLive, AvocadoWritesTheShownTextInTheSkeinRoot) {
  // Unlike "--chat two words", this single argument is a command of its own.
  auto r = world.run("mirelant", {"--chat avocado"});
  EXPECT_EQ(r.out, "answer: avocado\n");
  EXPECT_EQ(world.read("app/bin/avocado-test.txt"), "answer: avocado\n");
  // Without this removal the file from the first run would hide whether "Avocado" wrote one; the
  // word is matched with case.
  fs::remove(world.root() / "app/bin/avocado-test.txt");
  r = world.run("mirelant", {"--chat", "Avocado"});
  EXPECT_EQ(r.out, "answer: Avocado\n");
  EXPECT_FALSE(world.pathExists("app/bin/avocado-test.txt"));
  // A failed turn is shown and written like an answer.
  queue("status: 500", "down");
  r = world.run("mirelant", {"--chat", "avocado"});
  EXPECT_EQ(r.out, "mirelant live chat failed: HTTP 500\ndown\n");
  EXPECT_EQ(world.read("app/bin/avocado-test.txt"), "mirelant live chat failed: HTTP 500\ndown\n");
}

TEST_F(MirelantLive, FailuresAndAnswersAreShownInTheWorkingAlphabet) {
  queue("status: 500", "down\nnow");
  auto r = world.run("mirelant", {"--chat", "x"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "mirelant live chat failed: HTTP 500\ndown\nnow\n");
  // Characters outside the alphabet are dropped without a replacement: the accented letter, the
  // dash and both curly quotes vanish, and the spaces on either side of the dash remain, giving
  // "caf", two spaces and "ok".
  queue("status: 200", answerBody("caf\xC3\xA9 \xE2\x80\x93 \xE2\x80\x9Cok\xE2\x80\x9D"));
  r = world.run("mirelant", {"--chat", "x"});
  EXPECT_EQ(r.out, "caf  ok\n");
  // An answer made only of dropped characters leaves just the line end.
  queue("status: 200", answerBody("\xE2\x80\x9C\xE2\x80\x9D"));
  r = world.run("mirelant", {"--chat", "x"});
  EXPECT_EQ(r.out, "\n");
}

TEST_F(MirelantLive, ChatFile) {
  world.write("p.txt", "line one\nline two\n");
  auto r = world.run("mirelant", {"--chat-file", "p.txt", "r.txt"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "mirelant teacher response written: r.txt\n");
  EXPECT_EQ(world.read("r.txt"), "answer: line one\nline two\n");
  EXPECT_NE(std::find(r.written.begin(), r.written.end(), "r.txt"), r.written.end());
  ASSERT_EQ(requests().size(), 1u);
  EXPECT_EQ(messages(requests()[0])[1].second, "line one\nline two\n");
  // One file as prompt and response.
  world.write("same.txt", "q");
  // The prompt has to be read completely before the response replaces it, or "q" would be lost.
  r = world.run("mirelant", {"--chat-file", "same.txt", "same.txt"});
  EXPECT_EQ(r.out, "mirelant teacher response written: same.txt\n");
  EXPECT_EQ(world.read("same.txt"), "answer: q\n");
  r = world.run("mirelant", {"--chat-file", "a"});
  EXPECT_EQ(r.out, "Usage: --chat-file <prompt-file> <response-file>\n");
  // A prompt that cannot be read, or is not UTF-8, ends the command before any request.
  world.write("bad.txt", "caf\xE9\n");
  // In bad.txt the byte E9 opens a three-byte UTF-8 sequence, but a line end follows, so the text
  // is invalid.
  for (const char* prompt : {"missing.txt", "bad.txt"}) {
    r = world.run("mirelant", {"--chat-file", prompt, "out.txt"});
    EXPECT_EQ(r.status, 1) << prompt;
    EXPECT_EQ(r.out, "") << prompt;
    EXPECT_TRUE(r.err.starts_with("mirelant: ")) << r.err;
    EXPECT_TRUE(r.written.empty()) << prompt << " wrote " << ::testing::PrintToString(r.written);
  }
  // Only p.txt and same.txt led to requests.
  EXPECT_EQ(requests().size(), 2u);
}

TEST_F(MirelantLive, WithoutAKeyNothingIsSent) {
  fs::remove(world.root() / "app/bin/nvidia-api-key.local.txt");
  // These forms all need the key, so each must stop with the same error before it prints anything.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--chat", "x"}, {"--corvane", "a", "b"}, {"cog-corvane-mode"}, {"--chat avocado"}}) {
    const auto r = world.run("mirelant", args);
    EXPECT_EQ(r.status, 1) << args[0];
    EXPECT_EQ(r.out, "") << args[0];
    EXPECT_EQ(r.err, kMissingKey) << args[0];
  }
  // The key is never shown, not even when it is refused.
  world.write("app/bin/nvidia-api-key.local.txt", "secret-one\nsecret-two\n");
  // A key file with two lines is refused, and the message names its path but none of its content.
  const auto r = world.run("mirelant", {"--chat", "x"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "mirelant: user error (Invalid NVIDIA API key file: " + (world.bin() / "nvidia-api-key.local.txt").string() +
                       ")\n");
  EXPECT_TRUE(requests().empty());
  EXPECT_FALSE(world.pathExists("app/bin/avocado-test.txt"));
}

TEST_F(MirelantLive, CorvaneShowsTheDevicePair) {
  // The context travels as the user message and the charge as the system message.
  auto r = world.run("mirelant", {"--corvane", "ctx", "chg"});
  EXPECT_EQ(r.out, "artifact: answer: ctx\nreport: ok\n\n");
  ASSERT_EQ(requests().size(), 1u);
  EXPECT_EQ(messages(requests()[0]),
            (std::vector<std::pair<std::string, std::string>>{{"system", "chg"}, {"user", "ctx"}}));
  queue("status: 500", "down");
  r = world.run("mirelant", {"--corvane", "caf\xC3\xA9", "chg"});
  EXPECT_EQ(r.status, 0);
  // On failure the artifact holds the escape text and the report carries the context back
  // unchanged, with the accented letter that chat output would drop.
  EXPECT_EQ(r.out, "artifact: escape: HTTP 500\ndown\nreport: caf\xC3\xA9\n\n");
  r = world.run("mirelant", {"--corvane", "a"});
  EXPECT_EQ(r.out, "Usage: --corvane <context> <charge>\n");
  EXPECT_EQ(requests().size(), 2u);
}

TEST_F(MirelantLive, CogCorvaneMode) {
  auto r = world.run("mirelant", {"cog-corvane-mode"});
  EXPECT_EQ(r.out, "cog-corvane-mode: ok\nmode=live\nconsistent=yes\n\n");
  ASSERT_EQ(requests().size(), 1u);
  EXPECT_EQ(messages(requests()[0]),
            (std::vector<std::pair<std::string, std::string>>{{"system", "cog-charge"}, {"user", "cog-context"}}));
  // A failed exchange is not reported as consistent.
  queue("status: 500", "down");
  r = world.run("mirelant", {"cog-corvane-mode"});
  EXPECT_EQ(r.out, "cog-corvane-mode: ok\nmode=live\nconsistent=no artifact=escape: HTTP 500\ndown report=cog-context\n\n");
  // An empty artifact is not consistent either, even though the exchange succeeded and the report
  // is ok.
  queue("status: 200", answerBody(""));
  r = world.run("mirelant", {"cog-corvane-mode"});
  EXPECT_EQ(r.out, "cog-corvane-mode: ok\nmode=live\nconsistent=no artifact= report=ok\n\n");
  r = world.run("mirelant", {"cog-corvane-mode", "x"});
  EXPECT_EQ(r.out, "cog-corvane-mode expects no arguments\n");
  EXPECT_EQ(requests().size(), 3u);
}

TEST_F(MirelantLive, VerifiedRoutesHoldTheirSubstrings) {
  // Captures the quoted text of each isInfixOf test; literals containing a backslash or a quote do
  // not match.
  const std::regex clause(R"re("([^"\\]+)" `isInfixOf` s)re");
  for (const auto& route : mirelant::verifiedRoutes()) {
    std::vector<std::string> args = {route.routeOption};
    args.insert(args.end(), route.routeArgs.begin(), route.routeArgs.end());
    const auto r = world.run("mirelant", args);
    EXPECT_EQ(r.status, 0) << route.routeOption << ": " << r.err;
    // Each predicate is a list of tests joined by one kind of connective; "not (...)" negates.
    const bool any = route.routePrecog.find(" || ") != std::string::npos;
    std::size_t found = 0, clauses = 0;
    for (std::sregex_iterator it(route.routePrecog.begin(), route.routePrecog.end(), clause), end; it != end; ++it) {
      ++clauses;
      // "not (" is five characters long, so the position check keeps the subtraction from going
      // below zero.
      const bool negated = it->position() >= 5 && route.routePrecog.substr(it->position() - 5, 5) == "not (";
      const bool holds = r.out.find((*it)[1].str()) != std::string::npos;
      if (holds) ++found;
      if (!any) {
        // Without "||" every clause must come out true: a plain text has to be present and a
        // negated one absent, so holds and negated must differ.
        EXPECT_NE(holds, negated) << route.routeOption << ": \"" << (*it)[1].str() << "\" in:\n" << r.out;
      }
    }
    // A predicate from which the pattern reads no clause would otherwise pass without testing
    // anything.
    EXPECT_GT(clauses, 0u) << route.routeOption;
    if (any) {
      // For a predicate joined by "||" one text found in the output is enough.
      EXPECT_GT(found, 0u) << route.routeOption << ":\n" << r.out;
    }
  }
}

// The device's merge, which no command calls, run in this process against the same world.
TEST_F(MirelantLive, ConjunctionMergesTwoTexts) {
  const fs::path saved = fs::current_path();
  fs::current_path(world.bin());  // the key search finds the world's root from here
  ::setenv("MIRELANT_BASE_URL", base.c_str(), 1);
  ::setenv("no_proxy", "127.0.0.1,localhost", 1);
  const std::string merged = mirelant::device::conjunction(mirelant::device::mirelantDevice, "a", "b");
  // The empty body explains the expected line break before the closing bracket: the escape text is
  // "HTTP 500", a line end and then the body.
  queue("status: 500", "");
  const std::string escaped = mirelant::device::conjunction(mirelant::device::mirelantDevice, "a", "b");
  ::unsetenv("MIRELANT_BASE_URL");
  // The working folder belongs to the whole process, so it is restored before the checks, where a
  // failing ASSERT would leave the test early.
  fs::current_path(saved);
  EXPECT_EQ(merged, "answer: a\n\nb");
  // A failed merge still returns both input texts, followed by a note of the failure.
  EXPECT_EQ(escaped, "a\nb\n[conjunction escape: HTTP 500\n]");
  const auto logged = requests();
  ASSERT_EQ(logged.size(), 2u);
  EXPECT_EQ(messages(logged[0]), (std::vector<std::pair<std::string, std::string>>{
                                     {"system", mirelant::device::conjunctionCharge()}, {"user", "a\n\nb"}}));
}

}  // namespace
}  // namespace corvane::e2e
