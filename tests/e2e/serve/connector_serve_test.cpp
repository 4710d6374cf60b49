// `corvane-local-connector serve` as a program on its own port.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "harness.hpp"
#include "running_connector.hpp"

namespace corvane::e2e {
namespace {

// Runs the connector as a child process and checks what can be seen from outside: the start line,
// the loopback listener, raw HTTP answers and how the process ends. The RunningConnector
// constructor returns once the start line is printed, so requests can follow directly. stop()
// reaps the child and gathers the rest of its output, so the checks on complete output come after
// it. The port is fixed, so a server must be stopped before the next one can start.
const std::string kStartLine = "corvane local connector listening on http://127.0.0.1:48731\n";

// RunningConnector lays these over the inherited environment, so the child looks for its key file
// in the world's home and not in that of whoever runs the tests.
std::map<std::string, std::string> envOf(const World& world) {
  return {{"HOME", world.home().string()}, {"XDG_CONFIG_HOME", (world.home() / ".config").string()}};
}

// The listening sockets on port 48731 (0xBE5B) in /proc/net/tcp, by local address.
std::vector<std::string> listenersOnThePort() {
  std::ifstream tcp("/proc/net/tcp");
  std::string line;
  std::vector<std::string> found;
  std::getline(tcp, line);
  while (std::getline(tcp, line)) {
    std::istringstream fields(line);
    std::string slot, local, remote, state;
    fields >> slot >> local >> remote >> state;
    // State 0A is LISTEN; without that test, connections left over from earlier requests would be
    // counted too.
    if (state == "0A" && local.size() > 5 && local.substr(local.size() - 5) == ":BE5B") found.push_back(local);
  }
  return found;
}

TEST(ConnectorServe, AnswersOnLoopbackAndEndsBySignal) {
  World world;
  world.write("home/.config/corvane/nvidia-api-key.local.txt", "secret-key\n");
  const fs::path program = world.bin() / "corvane-local-connector";
  RunningConnector server(program, envOf(world));
  ASSERT_EQ(server.startOutput(), kStartLine) << server.err();
  EXPECT_EQ(listenersOnThePort(), std::vector<std::string>{"0100007F:BE5B"});

  const std::string health = ask("GET /health HTTP/1.1\r\nHost: 127.0.0.1:48731\r\n\r\n");
  EXPECT_EQ(health.substr(0, 17), "HTTP/1.1 200 OK\r\n");
  EXPECT_NE(bodyOf(health).find(R"("configuredProviders":["mirelant"],)"), std::string::npos) << health;
  EXPECT_NE(bodyOf(health).find(R"("agentAvailable":true,)"), std::string::npos) << health;
  EXPECT_EQ(health.find("secret-key"), std::string::npos);

  // A second server cannot take the port: it says why and prints no start line.
  RunningConnector second(program, envOf(world), {"serve"}, "", false);
  // The constructor has already reaped this program, so wait() hands back the kept status.
  const int secondStatus = second.wait();
  EXPECT_TRUE(WIFEXITED(secondStatus) && WEXITSTATUS(secondStatus) == 1);
  EXPECT_EQ(second.out(), "");
  EXPECT_EQ(second.err(), "corvane-local-connector: cannot listen on 127.0.0.1:48731: Address already in use\n");

  const int status = server.stop(SIGTERM);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
  EXPECT_EQ(server.out(), kStartLine);
  EXPECT_EQ(server.err(), "");

  // The port is free again at once.
  RunningConnector again(program, envOf(world));
  EXPECT_EQ(again.startOutput(), kStartLine) << again.err();
  EXPECT_EQ(ask("GET /nothing HTTP/1.1\r\n\r\n").substr(0, 24), "HTTP/1.1 404 Not Found\r\n");
  const int interrupted = again.stop(SIGINT);
  EXPECT_TRUE(WIFSIGNALED(interrupted) && WTERMSIG(interrupted) == SIGINT);
}

TEST(ConnectorServe, TheLaunchersServeTakesTheProcess) {
  World world;
  RunningConnector server(world.bin() / "corvane-local-connector", envOf(world), {}, "se\t\n");
  EXPECT_EQ(server.startOutput(),
            "corvane local connector\nType providers, a provider name, status, serve, help, or quit. Tab completes "
            "commands.\ncorvane> serve\n" + kStartLine);
  EXPECT_EQ(ask("GET /health HTTP/1.1\r\n\r\n").substr(0, 15), "HTTP/1.1 200 OK");
  const int status = server.stop(SIGTERM);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
  // Searching from the start line on skips the prompt before it; a later prompt would mean that
  // serve had returned to the launcher.
  EXPECT_EQ(server.out().find("corvane> ", server.out().find(kStartLine)), std::string::npos) << server.out();
}

}  // namespace
}  // namespace corvane::e2e
