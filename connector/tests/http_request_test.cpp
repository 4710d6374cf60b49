/*
 * Checks how raw bytes become a request: first the helpers that split the head and read the
 * length, then receiveRequest() over a local socket pair. The test writes into the far end of a
 * Pair and the code under test reads the near end through a Connection. The result is either an
 * HttpRequest or a Refusal, and the tables fix which input leads to which. The socket tests also
 * cover input that stops early, grows past its limits or never finishes.
 */
#include "connector/http_request.hpp"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

#include "raw_client.hpp"

namespace connector {
namespace {

using testing::sendBytes;

TEST(RequestHead, StripSplitAndHeaderLines) {
  // Every CR goes, not just those before a line feed.
  EXPECT_EQ(stripCR("a\r\nb\rc\r"), "a\nbc");
  EXPECT_EQ(stripCR(""), "");
  EXPECT_EQ(stripCR("\r\r"), "");
  // The needle comes first. It fits at offsets 2 and 4 of this text, and the earlier one has to
  // win.
  EXPECT_EQ(findSubsequence("\r\n\r\n", "ab\r\n\r\n\r\n"), 2u);
  EXPECT_EQ(findSubsequence("", "x"), 0u);
  EXPECT_FALSE(findSubsequence("abc", "ab").has_value());
  EXPECT_FALSE(splitHeaders("GET / HTTP/1.1\n\n").has_value());
  // The split is at the first blank line, so a second one belongs to the body and is kept.
  const auto split = splitHeaders("H\r\n\r\nbody\r\n\r\nmore");
  ASSERT_TRUE(split.has_value());
  EXPECT_EQ(split->first, "H");
  EXPECT_EQ(split->second, "body\r\n\r\nmore");

  // A line is cut at its first colon and dropped if it has none. The value loses leading spaces
  // but keeps tabs and trailing blanks. Names are lower-cased byte by byte as Latin-1: C0 becomes
  // E0 and DE becomes FE, while D7 and DF have no lower-case partner and stay. "Name " keeps its
  // blank and so is a different header from "name".
  const RequestHeaders headers = mapMaybeHeader(
      {"Content-TYPE:  text/plain  ", "no colon here", "", "X-\xC0\xD7\xDE\xDF:v", "Name :a:b", ":empty name", "Tab:\tt", "E:"});
  const RequestHeaders expected = {
      {"content-type", "text/plain  "}, {"x-\xE0\xD7\xFE\xDF", "v"}, {"name ", "a:b"}, {"", "empty name"}, {"tab", "\tt"}, {"e", ""}};
  EXPECT_EQ(headers, expected);
}

TEST(RequestHead, ReadLengthTable) {
  // The first content-length header counts. An optional sign and the digits after it are read up
  // to the first other character, so "7 8" is 7 and "abc" is 0. A value too large for 64 bits
  // stops at the limit of the type; if it wrapped, a huge length could look small and slip under
  // the body bound.
  const struct {
    RequestHeaders headers;
    std::int64_t length;
  } cases[] = {
      {{}, 0},
      {{{"content-length", "+12"}}, 12},
      {{{"content-length", "12abc"}}, 12},
      {{{"content-length", "7 8"}}, 7},
      {{{"content-length", "abc"}}, 0},
      {{{"content-length", ""}}, 0},
      {{{"content-length", "-"}}, 0},
      {{{"content-length", "-4"}}, -4},
      {{{"content-length", "\t5"}}, 0},
      {{{"content-length ", "5"}}, 0},
      {{{"content-length", "3"}, {"content-length", "5"}}, 3},
      {{{"content-length", "99999999999999999999"}}, std::numeric_limits<std::int64_t>::max()},
      {{{"content-length", "-99999999999999999999"}}, std::numeric_limits<std::int64_t>::min()},
      {{{"content-length", "9223372036854775807"}}, std::numeric_limits<std::int64_t>::max()},
  };
  for (const auto& c : cases) EXPECT_EQ(readLength(c.headers), c.length) << ::testing::PrintToString(c.headers);
}

// A socket pair whose far end the test writes in pieces.
struct Pair {
  int near = -1, far = -1;
  Pair() {
    int fds[2];
    EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
    near = fds[0];
    far = fds[1];
  }
  ~Pair() {
    ::close(near);
    // closeFar() leaves -1 behind, so the descriptor is not closed twice; by then its number could
    // belong to another open file.
    if (far >= 0) ::close(far);
  }
  void closeFar() {
    ::close(far);
    far = -1;
  }
};

TEST(ReceiveRequest, OverASocketPair) {
  // A body is cut to the announced length, so 5 of 9 bytes are kept and the surplus is ignored. If
  // the stream ends early, what came is the body: 7 bytes of an announced 10. A length of zero,
  // below zero or unreadable gives an empty body. CRs are dropped from the head but kept in the
  // body.
  const struct {
    const char* label;
    std::vector<std::string> pieces;  // sent one after another; the writer then closes
    // No value in these fields means the row has to be refused as Unreadable.
    std::optional<std::string> method, path, body;
  } cases[] = {
      {"end of head split", {"GET /health HTTP/1.1\r\nHost: x\r\n", "\r\n"}, "GET", "/health", ""},
      {"end of head split inside", {"GET /h HTTP/1.1\r\n\r", "\n"}, "GET", "/h", ""},
      {"length 5, 9 at hand", {"POST /chat HTTP/1.1\r\nContent-Length: 5\r\n\r\n123456789"}, "POST", "/chat", "12345"},
      {"upper case and plus", {"POST /c HTTP/1.1\r\nCONTENT-LENGTH:   +12\r\n\r\n0123456789ab"}, "POST", "/c", "0123456789ab"},
      {"digits then letters", {"POST /c\r\ncontent-length: 2abc\r\n\r\nxyz"}, "POST", "/c", "xy"},
      {"letters", {"POST /c\r\ncontent-length: abc\r\n\r\nxyz"}, "POST", "/c", ""},
      {"empty value", {"POST /c\r\ncontent-length:\r\n\r\nxyz"}, "POST", "/c", ""},
      {"negative", {"POST /c\r\ncontent-length: -4\r\n\r\nxyz"}, "POST", "/c", ""},
      {"tab first", {"POST /c\r\ncontent-length:\t5\r\n\r\nxyzzy"}, "POST", "/c", ""},
      {"blank before colon", {"POST /c\r\nContent-Length :5\r\n\r\nxyzzy"}, "POST", "/c", ""},
      {"two lengths", {"POST /c\r\nContent-Length: 3\r\nContent-Length: 5\r\n\r\nxyzzy"}, "POST", "/c", "xyz"},
      {"cut short", {"POST /c\r\nContent-Length: 10\r\n\r\nabcd", "efg"}, "POST", "/c", "abcdefg"},
      {"body in pieces", {"POST /c\r\nContent-Length: 10\r\n\r\n", "abcdef", "ghij"}, "POST", "/c", "abcdefghij"},
      {"body keeps CR LF", {"POST /c\r\nContent-Length: 4\r\n\r\na\r\nb"}, "POST", "/c", "a\r\nb"},
      {"0xA0 splits a target", {"GET /hea\xA0lth HTTP/1.1\r\n\r\n"}, "GET", "/hea", ""},
      {"blanks and tabs", {"GET \t  /health\r\n\r\n"}, "GET", "/health", ""},
      {"lone LF lines", {"GET /x\nHost: a\nOrigin: b\r\n\r\n"}, "GET", "/x", ""},
      {"one word, body first", {"GET\r\nContent-Length: 2\r\n\r\nab"}, std::nullopt, std::nullopt, std::nullopt},
      {"head begins with LF", {"\r\nGET /x\r\n\r\n"}, std::nullopt, std::nullopt, std::nullopt},
      {"empty head", {"\r\n\r\n"}, std::nullopt, std::nullopt, std::nullopt},
      {"CRs only", {"\r\r\r\n\r\n"}, std::nullopt, std::nullopt, std::nullopt},
      {"no end of head", {"GET /x HTTP/1.1\r\nHost: a\r\n"}, std::nullopt, std::nullopt, std::nullopt},
      {"two LFs are no end", {"GET /x HTTP/1.1\n\n"}, std::nullopt, std::nullopt, std::nullopt},
      {"nothing", {}, std::nullopt, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    Pair pair;
    // The writer has its own thread because receiveRequest() waits for bytes while they are still
    // being sent. Pieces may arrive separately or joined, so a row must give the same result
    // either way. The shutdown at the end signals end of stream, which the rows that are cut short
    // need in order to finish.
    std::thread writer([&] {
      for (const auto& piece : c.pieces) {
        sendBytes(pair.far, piece);
        std::this_thread::yield();
      }
      ::shutdown(pair.far, SHUT_WR);
    });
    Connection connection(pair.near);
    const auto got = receiveRequest(connection);
    // Joined before the first ASSERT: a failing ASSERT returns from the test, and destroying a
    // thread that is still joinable ends the whole program.
    writer.join();
    if (!c.method) {
      ASSERT_TRUE(std::holds_alternative<Refusal>(got)) << c.label;
      EXPECT_EQ(std::get<Refusal>(got), Refusal::Unreadable) << c.label;
      continue;
    }
    ASSERT_TRUE(std::holds_alternative<HttpRequest>(got)) << c.label;
    const auto& r = std::get<HttpRequest>(got);
    EXPECT_EQ(r.requestMethod, *c.method) << c.label;
    EXPECT_EQ(r.requestPath, *c.path) << c.label;
    EXPECT_EQ(r.requestBody, *c.body) << c.label;
  }
}

TEST(ReceiveRequest, BoundsAndDeadline) {
  // Small bounds keep the inputs short: 200 letters overrun a head of 100 bytes, and a length of
  // 11 is one past the body bound.
  const ReceiveLimits limits{.maxHeadBytes = 100, .maxBodyBytes = 10};
  const struct {
    std::string bytes;
    Refusal refusal;
  } cases[] = {
      {"GET /" + std::string(200, 'a') + "\r\n\r\n", Refusal::TooLarge},
      {"GET /" + std::string(200, 'a'), Refusal::TooLarge},
      {"POST /c\r\nContent-Length: 11\r\n\r\n", Refusal::TooLarge},
      {"POST /c\r\nContent-Length: 99999999999999999999999\r\n\r\n", Refusal::TooLarge},
  };
  for (const auto& c : cases) {
    Pair pair;
    // The second row has no end of head and the last two announce a body that is not sent. A
    // reader that waited for the rest would hang here.
    sendBytes(pair.far, c.bytes);  // the far end stays open: no body is waited for
    Connection connection(pair.near);
    const auto got = receiveRequest(connection, limits);
    ASSERT_TRUE(std::holds_alternative<Refusal>(got)) << c.bytes;
    EXPECT_EQ(std::get<Refusal>(got), c.refusal) << c.bytes;
  }
  // A head at the bound is read; a length at the bound too.
  Pair pair;
  sendBytes(pair.far, "POST /c\r\nContent-Length: 10\r\n\r\n0123456789");
  Connection connection(pair.near);
  const auto got = receiveRequest(connection, limits);
  ASSERT_TRUE(std::holds_alternative<HttpRequest>(got));
  EXPECT_EQ(std::get<HttpRequest>(got).requestBody, "0123456789");

  // A request still unfinished at its deadline.
  Pair slow;
  sendBytes(slow.far, "GET /health HTTP/1.1\r\n");
  // The deadline is a fixed point in time given to the connection. The head is unfinished and the
  // far end stays open, so only the deadline can end this call.
  Connection late(slow.near, Connection::Clock::now() + std::chrono::milliseconds(50));
  const auto timedOut = receiveRequest(late);
  ASSERT_TRUE(std::holds_alternative<Refusal>(timedOut));
  EXPECT_EQ(std::get<Refusal>(timedOut), Refusal::TimedOut);
}

}  // namespace
}  // namespace connector
