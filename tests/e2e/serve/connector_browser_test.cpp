// A real browser against `corvane-local-connector serve`: a page of the allowed development
// origin reads the answers, a page of any other origin reads nothing and starts no chat.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

#include "corvane/core/process.hpp"
#include "harness.hpp"
#include "running_connector.hpp"

namespace corvane::e2e {
namespace {

// Writes one line for each fetch into the "out" element, or a "blocked" line when the browser
// rejects it, and "done" last, so the dumped page tells what the script could read. The two
// content types take different paths: application/json from another origin makes the browser ask
// first with a preflight request, while text/plain is sent straight away, so there the connector
// itself has to refuse.
const char* const kPage = R"(<!doctype html><html><body><pre id="out"></pre><script>
const log = t => { document.getElementById('out').textContent += t + '\n'; };
(async () => {
  try { const h = await fetch('http://127.0.0.1:48731/health'); log('health ' + await h.text()); }
  catch (e) { log('health blocked'); }
  for (const type of ['application/json', 'text/plain']) {
    try {
      const r = await fetch('http://127.0.0.1:48731/chat',
                            {method: 'POST', headers: {'Content-Type': type}, body: JSON.stringify({message: 'hi'})});
      log('chat ' + r.status + ' ' + await r.text());
    } catch (e) { log('chat blocked'); }
  }
  log('done');
})();
</script></body></html>)";

// Serves the page to every connection on 127.0.0.1:<port> until the test program ends.
void servePage(std::uint16_t port) {
  // Close-on-exec keeps this listening socket out of the programs the test starts afterwards.
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int on = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // A failed ASSERT records the failure and returns from this function only; the calling test goes
  // on.
  ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a), 0);
  ASSERT_EQ(::listen(fd, 16), 0);
  // The thread is detached and loops for good, so fd is captured by value and stays open after the
  // function has returned.
  std::thread([fd] {
    for (;;) {
      const int c = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
      if (c < 0) continue;
      // The request is read but not looked at: whatever path is asked for, the answer is the page.
      char buf[8192];
      (void)::recv(c, buf, sizeof buf, 0);
      const std::string body = kPage;
      const std::string answer = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " + std::to_string(body.size()) +
                                 "\r\nConnection: close\r\n\r\n" + body;
      (void)::send(c, answer.data(), answer.size(), MSG_NOSIGNAL);
      ::close(c);
    }
  }).detach();
}

// Returns the page's DOM after its script has run, or the runner's error text, which then shows up
// in the failed expectation's message.
std::string dumpDom(const World& world, const std::string& browser, const std::string& url) {
  process::Spec spec;
  // The profile lies inside the world, apart from the user's own. The virtual time budget, in
  // milliseconds, gives the script time to finish its fetches before the DOM is dumped.
  spec.argv = {browser, "--headless", "--no-sandbox", "--disable-gpu", "--user-data-dir=" + (world.root() / "chromium").string(),
               "--virtual-time-budget=15000", "--dump-dom", url};
  const auto ran = process::run(spec);
  return ran ? ran->out : ran.error();
}

TEST(ConnectorBrowser, OnlyTheAllowedOriginReadsAnswers) {
  std::string browser;
  // There is no break, so chromium-browser wins when both names are found.
  for (const char* name : {"chromium", "chromium-browser"})
    if (const auto found = process::findOnPath(name)) browser = found->string();
  if (browser.empty()) GTEST_SKIP() << "Chromium is not installed";
  World world;
  world.writeConfig({{"runtime", (world.standins() / "resolver").string()}, {"pallex-authority", "pallex.map"}});
  world.mapProgram("quarn", (world.standins() / "quarn").string());
  // Stores a key before the server starts, so that chats get as far as Quarn.
  ASSERT_EQ(world.run("corvane-local-connector", {"configure", "K"}).status, 0);
  RunningConnector server(world.bin() / "corvane-local-connector",
                          {{"HOME", world.home().string()},
                           {"XDG_CONFIG_HOME", (world.home() / ".config").string()},
                           {"CORVANE_STANDIN_WORLD", world.standinWorld().string()},
                           {"CORVANE_STANDIN_LOG", world.callLog().string()}});
  // Waits for the listening message, since a page loaded earlier would report "blocked" for the
  // wrong reason.
  ASSERT_NE(server.startOutput().find("listening"), std::string::npos) << server.err();
  // The same page is served on both ports, so the two runs differ only in their origin.
  servePage(8788);
  servePage(8789);

  const std::string allowed = dumpDom(world, browser, "http://localhost:8788/");
  EXPECT_NE(allowed.find("health {\"activeProvider\":\"mirelant\""), std::string::npos) << allowed;
  // The job ids q-1 and q-2 show that each of the two POSTs started its own chat.
  EXPECT_NE(allowed.find("chat 200 {\"ok\":true,\"reply\":\"job-id=q-1;"), std::string::npos) << allowed;
  EXPECT_NE(allowed.find("chat 200 {\"ok\":true,\"reply\":\"job-id=q-2;"), std::string::npos) << allowed;
  EXPECT_NE(allowed.find("done"), std::string::npos) << allowed;
  // Taken after the allowed page is done, as the base for the last check.
  const std::size_t runs = world.calls().size();

  // This origin differs from the allowed one in host and in port.
  const std::string other = dumpDom(world, browser, "http://127.0.0.1:8789/");
  EXPECT_NE(other.find("health blocked\nchat blocked\nchat blocked\ndone"), std::string::npos) << other;
  // "blocked" only proves that the page could not read an answer. The unchanged call count proves
  // that no chat ran behind it, the text/plain one included.
  EXPECT_EQ(world.calls().size(), runs);
}

}  // namespace
}  // namespace corvane::e2e
