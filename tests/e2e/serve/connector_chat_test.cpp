// Chat through `corvane-local-connector serve`: the real corvane-agent with the resolver and
// Quarn stand-ins, and a scripted agent for the connector's own rules.
#include <gtest/gtest.h>

#include <fstream>
#include <future>
#include <thread>

#include "corvane/core/files.hpp"
#include "harness.hpp"
#include "running_connector.hpp"

namespace corvane::e2e {
namespace {

// Relative to the world's root, so it can be handed to world.write as it is or joined to
// world.root() for a full path.
const fs::path kConfig = fs::path("home") / ".config" / "corvane";

// Points home, configuration, logs and temporary files into the world, so a server started with it
// works on this test's own files. The process log is what the working directory and socket checks
// read.
std::map<std::string, std::string> envOf(const World& world) {
  return {{"HOME", world.home().string()},
          {"XDG_CONFIG_HOME", (world.home() / ".config").string()},
          {"CORVANE_STANDIN_WORLD", world.standinWorld().string()},
          {"CORVANE_STANDIN_LOG", world.callLog().string()},
          {"CORVANE_STANDIN_PROCESS_LOG", (world.root() / "process.log").string()},
          {"TMPDIR", (world.root() / "tmp").string()}};
}

// Extra headers go in verbatim before Content-Length, so each one must bring its own closing
// "\r\n".
std::string chatRequest(const std::string& body, const std::string& headers = "") {
  return "POST /chat HTTP/1.1\r\nHost: 127.0.0.1:48731\r\n" + headers + "Content-Length: " + std::to_string(body.size()) +
         "\r\n\r\n" + body;
}

// Spells out the whole response, so a changed, added or reordered header fails the comparison too.
// Statuses other than 200 all get the reason text of 500, the only other one used here.
std::string chatAnswer(int status, const std::string& body) {
  return "HTTP/1.1 " + std::to_string(status) + (status == 200 ? " OK" : " Internal Server Error") +
         "\r\nContent-Type: application/json; charset=utf-8\r\nContent-Length: " + std::to_string(body.size()) +
         "\r\nConnection: close\r\n\r\n" + body;
}

// A file that cannot be read counts as having no lines.
std::vector<std::string> linesOf(const fs::path& file) { return files::readLines(file).valueOr({}); }

// The tab after the name makes the match exact: a program whose name merely begins with this one
// is left out.
std::vector<std::string> callsOf(const World& world, const std::string& program) {
  std::vector<std::string> out;
  for (const auto& line : world.calls())
    if (line.starts_with(program + "\t")) out.push_back(line);
  return out;
}

// A world with the real agent beside the connector (both in app/bin), the resolver naming the
// Quarn stand-in, and a mirelant key.
void configureRealAgent(World& world) {
  world.writeConfig({{"runtime", (world.standins() / "resolver").string()}, {"pallex-authority", "pallex.map"}});
  world.mapProgram("quarn", (world.standins() / "quarn").string());
  // Stores the key; without one a chat is turned down before the agent runs. A failure here leaves
  // only this helper, not the test that called it.
  ASSERT_EQ(world.run("corvane-local-connector", {"configure", "K"}).status, 0);
}

TEST(ConnectorChat, ThroughTheRealAgentAndQuarn) {
  World world;
  configureRealAgent(world);
  RunningConnector server(world.bin() / "corvane-local-connector", envOf(world));
  ASSERT_NE(server.startOutput().find("listening"), std::string::npos) << server.err();
  // The message "hello" comes back as the deliverable inside the reply, so the text is followed
  // all the way through Quarn and back.
  EXPECT_EQ(ask(chatRequest(R"({"message":"hello"})")),
            chatAnswer(200, R"({"ok":true,"reply":"job-id=q-1; role=frobbit; status=done; deliverable=hello; next=none","status":"Ready"})"));
  // One chat is three runs in this order: submit gives the job id q-1, work processes the queue
  // once, collect fetches q-1.
  EXPECT_EQ(callsOf(world, "quarn"),
            (std::vector<std::string>{"quarn\tsubmit-job\tmirelant-chat/1\traw/1\tany/1\t1\tweb-chat\thello",
                                      "quarn\twork\t--once", "quarn\tcollect\tq-1"}));
  const auto runs = linesOf(world.root() / "process.log");
  // One entry for each of the three runs. Each must have the configuration folder as its working
  // directory and hold no open socket, which would otherwise keep the server's connections alive
  // in a child.
  ASSERT_EQ(runs.size(), 3u);
  for (const auto& run : runs) {
    EXPECT_NE(run.find("\tcwd=" + (world.root() / kConfig).string() + "\t"), std::string::npos) << run;
    EXPECT_EQ(run.find("socket:"), std::string::npos) << run;
  }
}

TEST(ConnectorChat, TwoChatsAtOnceEachGetTheirOwnJob) {
  World world;
  configureRealAgent(world);
  world.write("standin-world/quarn/hold-submit", "first\n");
  RunningConnector server(world.bin() / "corvane-local-connector", envOf(world));
  ASSERT_NE(server.startOutput().find("listening"), std::string::npos) << server.err();
  // ask blocks until the answer arrives, so each chat needs a thread of its own.
  auto first = std::async(std::launch::async, [] { return ask(chatRequest(R"({"message":"first"})")); });
  // The first chat's job is registered and its submit is held.
  const fs::path order = world.standinWorld() / "quarn" / "jobs" / "order";
  // Polls for up to 30 seconds (3000 times 10 ms). Only when q-1 is listed is it certain that the
  // first chat got in before the second.
  for (int i = 0; i < 3000 && files::readText(order).valueOr("").find("q-1") == std::string::npos; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  auto second = std::async(std::launch::async, [] { return ask(chatRequest(R"({"message":"second"})")); });
  // Health is answered while both chats are under way.
  EXPECT_EQ(ask("GET /health HTTP/1.1\r\n\r\n").substr(0, 15), "HTTP/1.1 200 OK");
  // Were the runs of the second chat to go between the first chat's submit and work, they
  // would be over well within this wait (the second chat must wait for the first instead).
  second.wait_for(std::chrono::seconds(2));
  // Must come before first.get(), which would otherwise wait for a chat that is still held.
  world.write("standin-world/quarn/release", "");
  // Id and deliverable are checked together: q-1 must carry "first" and q-2 "second", so swapped
  // or mixed jobs would show.
  EXPECT_EQ(bodyOf(first.get()), R"({"ok":true,"reply":"job-id=q-1; role=frobbit; status=done; deliverable=first; next=none","status":"Ready"})");
  EXPECT_EQ(bodyOf(second.get()), R"({"ok":true,"reply":"job-id=q-2; role=frobbit; status=done; deliverable=second; next=none","status":"Ready"})");
}

// The connector copied alone into "lone/", with the scripted stand-in beside it as corvane-agent.
struct ScriptedWorld {
  World world;
  // Initialized from world, so it has to be declared after it.
  fs::path dir = world.root() / "lone";
  ScriptedWorld() {
    fs::create_directories(dir);
    // The connector looks for corvane-agent in its own folder. A folder apart from app/bin lets
    // the tests swap that file, or remove it, without touching the real agent.
    fs::copy_file(world.bin() / "corvane-local-connector", dir / "corvane-local-connector");
    fs::copy_file(world.standins() / "scripted", dir / "corvane-agent");
  }
  std::vector<std::string> agentCalls() const { return callsOf(world, "scripted"); }
};

TEST(ConnectorChat, ScriptedAgentTable) {
  ScriptedWorld s;
  World& world = s.world;
  RunningConnector server(s.dir / "corvane-local-connector", envOf(world));
  ASSERT_NE(server.startOutput().find("listening"), std::string::npos) << server.err();
  // What one run of the scripted agent prints and how it exits.
  struct Reply {
    std::string out;
    int code;
    std::string err;
  };
  // The provider is checked before the agent is looked for or run. Submit output must be exactly
  // two words, "submitted" and an id; anything else becomes the reply, trimmed. After a failed
  // run, stderr is used whenever it is not empty: "it broke" on stdout with a lone line feed on
  // stderr gives an empty reply. A successful collect has its output field trimmed, so " done é"
  // is answered as "done é".
  const struct {
    const char* label;
    std::vector<std::pair<std::string, std::string>> files;  // below the configuration folder
    // Whether corvane-agent is present beside the connector for this case.
    bool agent;
    // One for each expected run, in the order submit, work, collect. A surplus reply would stay
    // queued and be given to the next case.
    std::vector<Reply> replies;
    int status;
    std::string body;
    // How many agent runs the chat may make before it stops: 0 when refused beforehand, 1 after a
    // bad submit, 2 after a failed work, 3 when collect is reached.
    std::size_t runs;
  } cases[] = {
      {"no key for openai", {{"active-provider.txt", "openai\n"}, {"nvidia-api-key.local.txt", "k\n"}}, true, {}, 500,
       R"({"ok":false,"reply":"Configure a openai API key in the corvane local connector.","status":"Provider not configured"})", 0},
      {"openai has a key", {{"active-provider.txt", "openai\n"}, {"providers/openai.key", "k\n"}}, true, {}, 500,
       R"({"ok":false,"reply":"openai is configured, but this connector build only has a Mirelant chat adapter.","status":"Provider adapter missing"})",
       0},
      {"empty active file", {{"active-provider.txt", ""}}, true, {}, 500,
       R"({"ok":false,"reply":"Configure a  API key in the corvane local connector.","status":"Provider not configured"})", 0},
      {"no agent", {{"nvidia-api-key.local.txt", "k\n"}}, false, {}, 500,
       R"({"ok":false,"reply":"corvane-agent is missing from the connector package.","status":"Runtime missing"})", 0},
      {"submit exit 2", {{"nvidia-api-key.local.txt", "k\n"}}, true, {{"  it broke \n", 2, ""}}, 500,
       R"({"ok":false,"reply":"it broke","status":"Request failed"})", 1},
      {"submit exit 2, one line feed on stderr", {{"nvidia-api-key.local.txt", "k\n"}}, true, {{"it broke\n", 2, "\n"}}, 500,
       R"({"ok":false,"reply":"","status":"Request failed"})", 1},
      {"three words", {{"nvidia-api-key.local.txt", "k\n"}}, true, {{"submitted q-1 extra\n", 0, ""}}, 500,
       R"({"ok":false,"reply":"submitted q-1 extra","status":"Request failed"})", 1},
      {"submitted alone", {{"nvidia-api-key.local.txt", "k\n"}}, true, {{"submitted\n", 0, ""}}, 500,
       R"({"ok":false,"reply":"submitted","status":"Request failed"})", 1},
      {"proxy unavailable", {{"nvidia-api-key.local.txt", "k\n"}}, true, {{"quarn-proxy: unavailable: x\n", 0, ""}}, 500,
       R"({"ok":false,"reply":"quarn-proxy: unavailable: x","status":"Request failed"})", 1},
      {"work exit 1", {{"nvidia-api-key.local.txt", "k\n"}}, true, {{"submitted q-9\n", 0, ""}, {"", 1, " work failed \n"}}, 500,
       R"({"ok":false,"reply":"work failed","status":"Request failed"})", 2},
      {"collect not JSON", {{"providers/mirelant.key", "k\n"}}, true,
       {{"submitted q-9\n", 0, ""}, {"worked 1\n", 0, ""}, {"plain text\n", 0, ""}}, 500,
       R"({"ok":false,"reply":"plain text","status":"Request failed"})", 3},
      {"collect success", {{"providers/mirelant.key", "k\n"}}, true,
       {{"submitted q-9\n", 0, ""}, {"worked 1\n", 0, ""}, {"{\"output\":\" done \\u00e9\",\"verdict\":\"Success\"}\n", 0, ""}}, 200,
       "{\"ok\":true,\"reply\":\"done \xC3\xA9\",\"status\":\"Ready\"}", 3},
  };
  // One server answers all the cases, so this also shows that the configuration and the agent's
  // presence are looked up for each chat and not just at the start.
  for (const auto& c : cases) {
    // Clears the keys and the active provider of the case before; a leftover key would let a "not
    // configured" case through.
    fs::remove_all(world.root() / kConfig);
    for (const auto& [path, text] : c.files) world.write(kConfig / path, text);
    fs::remove(s.dir / "corvane-agent");
    if (c.agent) fs::copy_file(world.standins() / "scripted", s.dir / "corvane-agent");
    for (const auto& r : c.replies) world.queueReply("scripted", r.out, r.code, r.err);
    // The call log grows over all the cases, so each one counts only what was added since this
    // point.
    const std::size_t before = s.agentCalls().size();
    EXPECT_EQ(ask(chatRequest(R"({"message":"m"})")), chatAnswer(c.status, c.body)) << c.label;
    const auto calls = s.agentCalls();
    EXPECT_EQ(calls.size() - before, c.runs) << c.label;
    // The full sequence; a case that stops early is compared with its first runs only. The q-9 in
    // collect is the id that the scripted submit printed.
    const std::vector<std::string> expected = {"scripted\tquarn\tsubmit-job\tmirelant-chat/1\traw/1\tany/1\t1\tweb-chat\tm",
                                               "scripted\tquarn\twork\t--once", "scripted\tquarn\tcollect\tq-9"};
    // The second condition keeps the index inside the log when fewer runs happened than expected,
    // which the count above has already reported.
    for (std::size_t i = 0; i < c.runs && before + i < calls.size(); ++i) EXPECT_EQ(calls[before + i], expected[i]) << c.label;
  }
}

TEST(ConnectorChat, TheMessageIsTheLastArgumentByteForByte) {
  ScriptedWorld s;
  World& world = s.world;
  // With a key for the default provider in place, a chat goes on to the agent.
  world.write(kConfig / "nvidia-api-key.local.txt", "k\n");
  RunningConnector server(s.dir / "corvane-local-connector", envOf(world));
  ASSERT_NE(server.startOutput().find("listening"), std::string::npos) << server.err();
  const struct {
    std::string json;
    std::string logged;  // as the stand-in's log writes it: \\, \t, \n and \r escaped
  } cases[] = {
      {R"({"message":" a  \"q\" \\ b\nc\t\u00e9\u4f60 "})", " a  \"q\" \\\\ b\\nc\\t\xC3\xA9\xE4\xBD\xA0 "},
      {R"({"message":""})", ""},
  };
  for (const auto& c : cases) {
    // A reply without a job id ends the chat after submit, so each message makes exactly one call
    // to inspect.
    world.queueReply("scripted", "no id\n");
    const std::size_t before = s.agentCalls().size();
    EXPECT_EQ(bodyOf(ask(chatRequest(c.json))), R"({"ok":false,"reply":"no id","status":"Request failed"})");
    const auto calls = s.agentCalls();
    ASSERT_EQ(calls.size(), before + 1);
    EXPECT_EQ(calls[before], "scripted\tquarn\tsubmit-job\tmirelant-chat/1\traw/1\tany/1\t1\tweb-chat\t" + c.logged);
  }
  // An argument cannot carry NUL: no run starts, and the reply says why.
  const std::size_t before = s.agentCalls().size();
  EXPECT_EQ(ask(chatRequest(R"({"message":"a\u0000b"})")),
            chatAnswer(500, R"({"ok":false,"reply":"The message holds a NUL character, which cannot be passed to corvane-agent.","status":"Request failed"})"));
  // Compared with the count taken just before the request: the refusal comes before any process is
  // started.
  EXPECT_EQ(s.agentCalls().size(), before);
  // The agent's runs inherit none of the server's sockets.
  for (const auto& run : linesOf(world.root() / "process.log")) EXPECT_EQ(run.find("socket:"), std::string::npos) << run;
  // A message too long for one argument cannot start the agent; the runner's text is the reply.
  const std::string huge = std::string(600 * 1024, 'x');
  const std::string failed = bodyOf(ask(chatRequest("{\"message\":\"" + huge + "\"}")));
  // Only the start of the body is checked and printed, since the text in between belongs to the
  // runner and a full dump could be huge.
  EXPECT_TRUE(failed.starts_with(R"({"ok":false,"reply":")")) << failed.substr(0, 200);
  EXPECT_NE(failed.find("argument list too long"), std::string::npos) << failed.substr(0, 200);
}

}  // namespace
}  // namespace corvane::e2e
