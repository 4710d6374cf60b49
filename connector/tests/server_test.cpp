/*
 * Runs the real server on a free loopback port and compares the bytes it sends back. Each test
 * starts its own server with startServer(), giving it a chat runner that records or fakes the
 * chat, and talks to it over raw sockets. The servers live until the test program ends, so later
 * tests share the process with the workers of earlier ones, and counts of threads or descriptors
 * have to be taken relative to a starting value. The later tests cover limits, time-outs and
 * clients that leave or stall.
 */
#include "connector/server.hpp"

#include <dirent.h>
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <vector>

#include "connector/health.hpp"
#include "raw_client.hpp"
#include "store_fixture.hpp"

namespace connector {
namespace {

using testing::roundTrip;

const std::string kNotFound =
    "HTTP/1.1 404 Not Found\r\nContent-Type: application/json; charset=utf-8\r\nContent-Length: 32\r\n"
    "Connection: close\r\n\r\n{\"error\":\"not found\",\"ok\":false}";
// Neither fixed answer holds CORS lines. Comparing with one of them therefore also proves that the
// refusal gave none, even where the request named an allowed origin.
const std::string kInvalidRequest =
    "HTTP/1.1 400 Bad Request\r\nContent-Type: application/json; charset=utf-8\r\nContent-Length: 38\r\n"
    "Connection: close\r\n\r\n{\"error\":\"invalid request\",\"ok\":false}";
const std::string kCors =
    "Access-Control-Allow-Origin: http://localhost:8788\r\nAccess-Control-Allow-Methods: GET, POST, OPTIONS\r\n"
    "Access-Control-Allow-Headers: Content-Type, Authorization\r\nVary: Origin\r\n";

// The length is body.size(), which counts bytes, so the two-byte letter in the route table's reply
// adds 2.
std::string jsonAnswer(int status, const std::string& reason, const std::string& body, bool withCors) {
  return "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\nContent-Type: application/json; charset=utf-8\r\n" +
         "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n" + (withCors ? kCors : "") + "\r\n" +
         body;
}

// The messages the chat runner was given, and what it answers. The servers outlive their
// tests, so the log lives as long as the runners that write it.
struct ChatLog {
  struct State {
    std::mutex mutex;
    std::vector<std::string> messages;
  };
  std::shared_ptr<State> state = std::make_shared<State>();
  // The runner copies the shared pointer and the answer, not the ChatLog itself. That is why a
  // temporary such as ChatLog().runner(...) may be gone while the server still calls it.
  ChatRunner runner(ChatResponse answer) const {
    return [state = state, answer](const ChatRequest& request) {
      // Server workers can call the runner at the same time, and count() reads from the test's
      // thread, so both take the lock.
      std::lock_guard lock(state->mutex);
      state->messages.push_back(request.message());
      return answer;
    };
  }
  std::size_t count() const {
    std::lock_guard lock(state->mutex);
    return state->messages.size();
  }
};

class ServerTest : public testing::StoreTest {};

TEST_F(ServerTest, RouteTable) {
  ChatLog chats;
  const auto port = testing::startServer({}, chats.runner(ChatResponse(true, "r\xC3\xA9", "Ready")));
  const std::string dev = "Origin: http://localhost:8788\r\n";
  // The server runs in this process and reads the same store, so its health answer has to equal
  // this text as long as no row changes the store.
  const std::string health = corvane::json::dump(healthValue());
  // OPTIONS is answered for any target, with CORS lines only for an allowed origin. Method and
  // path have to match exactly: a query, a trailing slash, a percent escape, HEAD or a lower-case
  // method all give 404. A chat body without a Content-Length is not read, so that row fails as an
  // invalid chat.
  const struct {
    std::string request;
    std::string answer;
  } cases[] = {
      {"OPTIONS * HTTP/1.1\r\n" + dev + "\r\n",
       "HTTP/1.1 204 No Content\r\nContent-Type: text/plain\r\nContent-Length: 0\r\nConnection: close\r\n" + kCors + "\r\n"},
      {"OPTIONS /nothing HTTP/1.1\r\nOrigin: http://localhost:8789\r\n\r\n",
       "HTTP/1.1 204 No Content\r\nContent-Type: text/plain\r\nContent-Length: 0\r\nConnection: close\r\n\r\n"},
      {"options /health HTTP/1.1\r\n\r\n", kNotFound},
      {"GET /health?x HTTP/1.1\r\n\r\n", kNotFound},
      {"GET /health/ HTTP/1.1\r\n\r\n", kNotFound},
      {"GET /Health HTTP/1.1\r\n\r\n", kNotFound},
      {"GET /%68ealth HTTP/1.1\r\n\r\n", kNotFound},
      {"HEAD /health HTTP/1.1\r\n\r\n", kNotFound},
      {"POST /health HTTP/1.1\r\n\r\n", kNotFound},
      {"GET /chat HTTP/1.1\r\n\r\n", kNotFound},
      {"get /health HTTP/1.1\r\n\r\n", kNotFound},
      {"GET /chat HTTP/1.1\r\n" + dev + "\r\n", jsonAnswer(404, "Not Found", "{\"error\":\"not found\",\"ok\":false}", true)},
      {"POST /chat HTTP/1.1\r\n\r\n{\"message\":\"unannounced\"}",
       jsonAnswer(500, "Internal Server Error", R"({"ok":false,"reply":"Invalid chat request.","status":"Request failed"})", false)},
      {"POST /chat HTTP/1.1\r\nContent-Length: 0\r\n" + dev + "\r\n",
       jsonAnswer(500, "Internal Server Error", R"({"ok":false,"reply":"Invalid chat request.","status":"Request failed"})", true)},
      {"POST /chat HTTP/1.1\r\nContent-Length: 5\r\n\r\nhello",
       jsonAnswer(500, "Internal Server Error", R"({"ok":false,"reply":"Invalid chat request.","status":"Request failed"})", false)},
      {"GET\r\n" + dev + "\r\n", kInvalidRequest},
      {"GET /health\r\n\r\n", jsonAnswer(200, "OK", health, false)},
      {"GET /health HTTP/1.1\r\nHost: 127.0.0.1:48731\r\n" + dev + "\r\n", jsonAnswer(200, "OK", health, true)},
      {"POST /chat HTTP/1.1\r\nContent-Length: 15\r\n" + dev + "\r\n{\"message\":\"m\"}",
       jsonAnswer(200, "OK", "{\"ok\":true,\"reply\":\"r\xC3\xA9\",\"status\":\"Ready\"}", true)},
      {"\r\n\r\n", kInvalidRequest},
  };
  for (const auto& c : cases) EXPECT_EQ(roundTrip(port, c.request), c.answer) << c.request;
  // Of all these rows only the well-formed chat may reach the runner; the three invalid ones have
  // to fail before it.
  EXPECT_EQ(chats.count(), 1u);
}

TEST_F(ServerTest, ARefusedRequestLineIsAnsweredOnlyOnceItsBodyArrived) {
  const auto port = testing::startServer({}, ChatLog().runner(ChatResponse(true, "", "")));
  const int fd = testing::connectTo(port);
  // The request line has one word and is already bad, but only 2 of the 5 announced body bytes are
  // sent. The server has to stay silent until "cde" completes them.
  testing::sendBytes(fd, "ONEWORD\r\nContent-Length: 5\r\nOrigin: http://localhost:8788\r\n\r\nab");
  // This waits 200 ms for an early answer, so it can catch one that comes too soon without making
  // the test slow.
  EXPECT_TRUE(testing::nothingYet(fd));
  testing::sendBytes(fd, "cde");
  EXPECT_EQ(testing::readAll(fd), kInvalidRequest);
  ::close(fd);
}

TEST_F(ServerTest, ChatNeedsAnAllowedOriginOrNoneAndTheConnectorsHost) {
  ChatLog chats;
  const auto port = testing::startServer({}, chats.runner(ChatResponse(false, "no", "Request failed")));
  const std::string body = "{\"message\":\"spend\"}";
  const auto chat = [&](const std::string& headers) {
    return roundTrip(port, "POST /chat HTTP/1.1\r\n" + headers + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
  };
  const std::string failed = R"({"ok":false,"reply":"no","status":"Request failed"})";
  // chatsAfter is a running total, so the order of the rows matters: the refused ones leave it at
  // 0 and each accepted one adds 1. A missing Origin is accepted, while an empty one or "null" is
  // refused. The Host has to name port 48731 although this server listens on another port. One
  // trailing blank spoils it, because header values keep theirs.
  const struct {
    std::string headers;
    std::string answer;
    std::size_t chatsAfter;
  } cases[] = {
      {"Origin: null\r\n", kInvalidRequest, 0},
      {"Origin: http://evil.example\r\n", kInvalidRequest, 0},
      {"Origin: \r\n", kInvalidRequest, 0},
      {"Origin: http://localhost:8788\r\nHost: evil.example:48731\r\n", kInvalidRequest, 0},
      {"Host: 127.0.0.1:48731 \r\n", kInvalidRequest, 0},
      {"", jsonAnswer(500, "Internal Server Error", failed, false), 1},
      {"Host: localhost:48731\r\n", jsonAnswer(500, "Internal Server Error", failed, false), 2},
      {"Origin: http://localhost:8788\r\nHost: 127.0.0.1:48731\r\n", jsonAnswer(500, "Internal Server Error", failed, true), 3},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(chat(c.headers), c.answer) << c.headers;
    EXPECT_EQ(chats.count(), c.chatsAfter) << c.headers;
  }
  // A page under a rebound host name reads nothing, not even the health object.
  EXPECT_EQ(roundTrip(port, "GET /health HTTP/1.1\r\nHost: rebound.example:48731\r\n\r\n"), kInvalidRequest);
  // The host is checked before routing, so even OPTIONS, which otherwise succeeds for any target,
  // is refused.
  EXPECT_EQ(roundTrip(port, "OPTIONS * HTTP/1.1\r\nHost: rebound.example:48731\r\n\r\n"), kInvalidRequest);
}

TEST_F(ServerTest, OversizedRequestsAreRefusedUnread) {
  ChatLog chats;
  const auto port = testing::startServer({}, chats.runner(ChatResponse(true, "", "")));
  const std::string tooLarge =
      "HTTP/1.1 400 Bad Request\r\nContent-Type: application/json; charset=utf-8\r\nContent-Length: 40\r\n"
      "Connection: close\r\n\r\n{\"error\":\"request too large\",\"ok\":false}";
  const std::string origin = "Origin: http://localhost:8788\r\n";
  // 70 KiB in one header is past the head bound. The next request leaves out the end of the head
  // as well, so the answer has to come from the size alone.
  EXPECT_EQ(roundTrip(port, "GET /health HTTP/1.1\r\nX: " + std::string(70 * 1024, 'a') + "\r\n\r\n"), tooLarge);
  EXPECT_EQ(roundTrip(port, "GET /health HTTP/1.1\r\nX: " + std::string(70 * 1024, 'a')), tooLarge);
  // One byte more than 1 MiB is announced and only 11 bytes are sent. The refusal has to come
  // without waiting for the rest.
  EXPECT_EQ(roundTrip(port, "POST /chat HTTP/1.1\r\n" + origin + "Content-Length: 1048577\r\n\r\n{\"message\":"), tooLarge);
  // This number is ten times 2^64, so its low 64 bits are all zero. A reader that wrapped would
  // see a length of 0 and go on to the chat route.
  EXPECT_EQ(roundTrip(port, "POST /chat HTTP/1.1\r\nContent-Length: 184467440737095516160\r\n\r\n"), tooLarge);
  EXPECT_EQ(chats.count(), 0u);
  // At the bound the body is read.
  const std::string message(1048576 - 14, 'm');
  // The JSON around the message takes 14 bytes, 12 before it and 2 after, which brings the body to
  // exactly 1048576.
  const std::string body = "{\"message\":\"" + message + "\"}";
  ASSERT_EQ(body.size(), 1048576u);
  EXPECT_EQ(roundTrip(port, "POST /chat HTTP/1.1\r\nContent-Length: 1048576\r\n\r\n" + body).substr(0, 15), "HTTP/1.1 200 OK");
  EXPECT_EQ(chats.count(), 1u);
}

TEST_F(ServerTest, AFailureInsideTheChatClosesOnlyThatConnection) {
  const auto port = testing::startServer({}, [](const ChatRequest& r) -> ChatResponse {
    // The exception is thrown on a server thread. If it escaped there, it would end the whole test
    // program, not just this request.
    if (r.message() == "boom") throw std::runtime_error("chat failed");
    return ChatResponse(true, "fine", "Ready");
  });
  // The failed chat's client sees the connection close without a single byte; the next one is
  // served as usual.
  EXPECT_EQ(roundTrip(port, "POST /chat HTTP/1.1\r\nContent-Length: 18\r\n\r\n{\"message\":\"boom\"}"), "");
  EXPECT_EQ(roundTrip(port, "POST /chat HTTP/1.1\r\nContent-Length: 18\r\n\r\n{\"message\":\"good\"}"),
            jsonAnswer(200, "OK", R"({"ok":true,"reply":"fine","status":"Ready"})", false));
}

// Counts the entries whose names do not start with a dot, or gives 0 if the folder cannot be
// opened. For /proc/self/fd the count includes the descriptor opendir() itself holds; that is the
// same on each call and cancels out when two counts are compared.
std::size_t entriesOf(const char* dir) {
  std::size_t n = 0;
  if (DIR* d = ::opendir(dir)) {
    while (const dirent* e = ::readdir(d)) n += e->d_name[0] != '.';
    ::closedir(d);
  }
  return n;
}

TEST_F(ServerTest, IdleConnectionsTimeOutAndEverythingComesBack) {
  ServerSettings settings;
  settings.requestTimeout = std::chrono::milliseconds(300);
  // Taken before the server starts, because threads of servers from earlier tests are still
  // running and must not be charged to this one.
  const std::size_t before = entriesOf("/proc/self/task");
  const auto port = testing::startServer(settings, ChatLog().runner(ChatResponse(true, "", "")));
  // Resting state: the thread that waits on the workers, and the workers.
  const std::size_t threads = before + 1 + settings.maxConnections;
  ASSERT_EQ(entriesOf("/proc/self/task"), threads);
  // One complete request comes first, so that anything the server opens once and keeps is already
  // in the descriptor count taken next.
  ASSERT_EQ(roundTrip(port, "GET /nothing\r\n\r\n"), kNotFound);
  const std::size_t descriptors = entriesOf("/proc/self/fd");
  std::vector<int> idle;
  // Non-blocking connects, so the loop does not have to wait for each of the 100 connections to be
  // set up.
  for (int i = 0; i < 100; ++i) idle.push_back(testing::connectTo(port, false));
  // More idle connections than the server serves at once: this one waits for their time-outs.
  EXPECT_EQ(roundTrip(port, "GET /nothing\r\n\r\n"), kNotFound);
  for (const int fd : idle) ::close(fd);
  // The thread count is the same as at rest: waiting connections must not cost a thread each.
  EXPECT_EQ(entriesOf("/proc/self/task"), threads);
  // The server closes its side of each idle connection once it has answered it.
  for (int tries = 0; tries < 300 && entriesOf("/proc/self/fd") > descriptors; ++tries)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  // The loop above allows up to 300 rounds of 100 ms, about 30 s, for the last idle connections to
  // be closed. A descriptor still open after that counts as a leak.
  EXPECT_EQ(entriesOf("/proc/self/fd"), descriptors);
  // A client whose request does not finish in time gets the invalid-request answer.
  const int slow = testing::connectTo(port);
  // The head is never finished, so the 300 ms request time-out decides, and the client gets the
  // same answer as for a malformed request.
  testing::sendBytes(slow, "GET /health HTTP/1.1\r\n");
  EXPECT_EQ(testing::readAll(slow), kInvalidRequest);
  ::close(slow);
}

// Writing to a socket whose peer has reset it raises SIGPIPE unless that is suppressed, and by
// default the signal kills the process. Two hundred such clients make it likely that some answers
// hit this case; the last request shows that the server still works.
TEST_F(ServerTest, ClientsThatLeaveAtOnceDoNotEndTheServer) {
  const auto port = testing::startServer({}, ChatLog().runner(ChatResponse(true, "", "")));
  for (int i = 0; i < 200; ++i) {
    const int fd = testing::connectTo(port);
    ASSERT_GE(fd, 0);
    testing::sendBytes(fd, "GET /health HTTP/1.1\r\n\r\n");
    // A reset instead of a close, so that the server's answer meets a dead peer.
    const linger reset{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    ::close(fd);
  }
  EXPECT_EQ(roundTrip(port, "GET /health HTTP/1.1\r\n\r\n").substr(0, 15), "HTTP/1.1 200 OK");
}

TEST_F(ServerTest, AStalledSendEndsItsConnection) {
  ServerSettings settings;
  // With a single slot, a send that never gives up would block the next client, which makes the
  // time-out visible from outside.
  settings.maxConnections = 1;
  settings.sendTimeout = std::chrono::milliseconds(200);
  const auto port =
      testing::startServer(settings, [](const ChatRequest&) { return ChatResponse(true, std::string(64 << 20, 'x'), "Ready"); });
  // This client never reads its large answer; the one connection slot comes back only when
  // the stalled send is given up.
  const int stalled = testing::connectTo(port);
  // A small receive buffer, together with an answer of 64 MiB, makes sure the server cannot hand
  // everything to the kernel and has to stall.
  const int small = 16384;
  ::setsockopt(stalled, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
  testing::sendBytes(stalled, "POST /chat HTTP/1.1\r\nContent-Length: 15\r\n\r\n{\"message\":\"m\"}");
  // This is served only after the 200 ms send time-out has freed the slot. Without it, readAll()
  // would give up after 30 s and the answer would end in "<no close>".
  EXPECT_EQ(roundTrip(port, "GET /nothing\r\n\r\n"), kNotFound);
  ::close(stalled);
}

}  // namespace
}  // namespace connector
