/*
 * Turns the bytes of a connection into an HttpRequest or a Refusal. readRequest collects chunks
 * until the blank line that ends the head, parses the headers for the declared length, then lets
 * receiveBody join the bytes already read past the head with those still to come. Each receive
 * goes through Connection, which applies the shared deadline by throwing RequestTimedOut;
 * receiveRequest turns that into a Refusal, while an Error goes on to the caller.
 */
#include "connector/http_request.hpp"

#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>
#include <limits>

#include "connector/error.hpp"

namespace connector {

namespace {

constexpr std::size_t kReceiveChunk = 8192;
constexpr std::string_view kHeadEnd = "\r\n\r\n";

// Space, the controls from tab to CR, and 0xA0, the no-break space of Latin-1.
bool isRequestLineSpace(unsigned char b) { return b == 0x20 || (b >= 0x09 && b <= 0x0D) || b == 0xA0; }

char latin1Lower(char c) {
  const auto b = static_cast<unsigned char>(c);
  // Upper and lower case lie 0x20 apart in both ranges, so 0x41 becomes 0x61 and 0xC4 becomes
  // 0xE4. 0xD7 is the multiplication sign and has no lower case.
  if ((b >= 0x41 && b <= 0x5A) || (b >= 0xC0 && b <= 0xDE && b != 0xD7)) return static_cast<char>(b + 0x20);
  return c;
}

// The result holds at least one piece, even for empty text, so taking front() of it is valid; a
// final line feed leaves an empty last piece. The pieces are views into the text.
std::vector<std::string_view> splitAtLineFeeds(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  for (;;) {
    const std::size_t lf = text.find('\n', start);
    if (lf == std::string_view::npos) {
      lines.push_back(text.substr(start));
      return lines;
    }
    lines.push_back(text.substr(start, lf - start));
    start = lf + 1;
  }
}

// Runs of blanks separate words without producing empty ones, and a blank line gives no words.
std::vector<std::string_view> requestLineWords(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && isRequestLineSpace(static_cast<unsigned char>(line[i]))) ++i;
    const std::size_t start = i;
    while (i < line.size() && !isRequestLineSpace(static_cast<unsigned char>(line[i]))) ++i;
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

}  // namespace

std::size_t Connection::receive(char* buffer, std::size_t max) {
  for (;;) {
    if (deadline_) {
      // Bytes already there are taken without waiting; only an empty socket is waited on.
      const ssize_t got = ::recv(fd_, buffer, max, MSG_DONTWAIT);
      if (got >= 0) return static_cast<std::size_t>(got);
      if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
        throw Error(std::string("cannot receive: ") + std::strerror(errno));
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*deadline_ - Clock::now()).count();
      if (left <= 0) throw RequestTimedOut{};
      pollfd p{fd_, POLLIN, 0};
      // The cast above cuts off part of a millisecond, so 12.7 ms left counts as 12 and poll waits
      // 13; without the added 1 it could wake just before the deadline. The upper bound keeps the
      // value within poll's int.
      const int ready = ::poll(&p, 1, static_cast<int>(std::min<long long>(left + 1, std::numeric_limits<int>::max())));
      if (ready < 0 && errno != EINTR) throw Error(std::string("cannot wait for the request: ") + std::strerror(errno));
      // After a timeout or an interrupted wait the loop starts over, which tries the socket once
      // more and then measures the time left again.
      if (ready <= 0) continue;
    }
    const ssize_t n = ::recv(fd_, buffer, max, 0);
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EINTR) throw Error(std::string("cannot receive: ") + std::strerror(errno));
  }
}

std::optional<std::size_t> findSubsequence(std::string_view needle, std::string_view haystack) {
  const std::size_t at = haystack.find(needle);
  if (at == std::string_view::npos) return std::nullopt;
  return at;
}

std::optional<std::pair<std::string_view, std::string_view>> splitHeaders(std::string_view buffer) {
  const auto at = findSubsequence(kHeadEnd, buffer);
  if (!at) return std::nullopt;
  return std::pair{buffer.substr(0, *at), buffer.substr(*at + kHeadEnd.size())};
}

std::string stripCR(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (const char c : bytes)
    if (c != '\r') out += c;
  return out;
}

// "Content-Length:  12" becomes ("content-length", "12"). Only the first colon splits, so "Host:
// a:80" keeps "a:80" as its value.
RequestHeaders mapMaybeHeader(const std::vector<std::string_view>& lines) {
  RequestHeaders headers;
  for (const auto line : lines) {
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    std::string name(line.substr(0, colon));
    for (char& c : name) c = latin1Lower(c);
    std::string_view value = line.substr(colon + 1);
    while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
    headers.emplace_back(std::move(name), std::string(value));
  }
  return headers;
}

std::optional<std::string_view> headerValue(const RequestHeaders& headers, std::string_view name) {
  for (const auto& [n, v] : headers)
    if (n == name) return std::string_view(v);
  return std::nullopt;
}

std::int64_t readLength(const RequestHeaders& headers) {
  const auto value = headerValue(headers, "content-length");
  if (!value) return 0;
  std::string_view v = *value;
  bool negative = false;
  if (!v.empty() && (v.front() == '+' || v.front() == '-')) {
    negative = v.front() == '-';
    v.remove_prefix(1);
  }
  constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
  std::int64_t n = 0;
  for (const char c : v) {
    // Reading stops at the first byte that is no digit: "12ab" gives 12, "-5" gives -5 and "abc"
    // gives 0.
    if (c < '0' || c > '9') break;
    const int digit = c - '0';
    // The bound is tested before multiplying, since signed overflow is undefined. Once n has
    // reached kMax it fails this test for each further digit and stays there.
    n = n > (kMax - digit) / 10 ? kMax : n * 10 + digit;
  }
  return negative ? (n == kMax ? std::numeric_limits<std::int64_t>::min() : -n) : n;
}

// With a length of 10 and 4 bytes held, the first receive asks for at most 6, so nothing past the
// body is taken from the socket. If held already has more than the length, resize cuts it. A zero
// or negative length gives an empty body without receiving.
std::string receiveBody(Connection& connection, std::int64_t length, std::string held) {
  if (length <= 0) return {};
  const auto want = static_cast<std::size_t>(length);
  if (held.size() < want) held.reserve(want);
  char buffer[kReceiveChunk];
  while (held.size() < want) {
    const std::size_t n = connection.receive(buffer, std::min(sizeof buffer, want - held.size()));
    if (n == 0) return held;
    held.append(buffer, n);
  }
  held.resize(want);
  return held;
}

namespace {

std::variant<HttpRequest, Refusal> readRequest(Connection& connection, const ReceiveLimits& limits) {
  std::string buffer;
  std::size_t headEnd = 0;
  char chunk[kReceiveChunk];
  for (;;) {
    const std::size_t n = connection.receive(chunk, sizeof chunk);
    if (n == 0) return Refusal::Unreadable;
    const std::size_t before = buffer.size();
    buffer.append(chunk, n);
    // Only the new bytes and the three before them can complete the first CR LF CR LF.
    const std::size_t from = before < 3 ? 0 : before - 3;
    if (const auto at = findSubsequence(kHeadEnd, std::string_view(buffer).substr(from))) {
      headEnd = from + *at;
      break;
    }
    // The four extra bytes leave room for the terminator of a head that is exactly at the limit.
    // The test after the loop is still needed for a longer head whose terminator arrived in the
    // same chunk.
    if (buffer.size() > limits.maxHeadBytes + kHeadEnd.size()) return Refusal::TooLarge;
  }
  if (headEnd > limits.maxHeadBytes) return Refusal::TooLarge;
  const std::string head = stripCR(std::string_view(buffer).substr(0, headEnd));
  if (head.empty()) return Refusal::Unreadable;
  // The lines, and the words taken from them later, are views into head, so head must stay
  // unchanged until the method and path have been copied.
  std::vector<std::string_view> lines = splitAtLineFeeds(head);
  const std::string_view requestLine = lines.front();
  lines.erase(lines.begin());
  HttpRequest request;
  request.requestHeaders = mapMaybeHeader(lines);
  const std::int64_t length = readLength(request.requestHeaders);
  // Checked before receiveBody reserves memory for the declared length. A negative length passes
  // and yields an empty body.
  if (length > limits.maxBodyBytes) return Refusal::TooLarge;
  request.requestBody = receiveBody(connection, length, buffer.substr(headEnd + kHeadEnd.size()));
  const auto words = requestLineWords(requestLine);
  // Method and path are both required; further words, such as the protocol version, are ignored.
  if (words.size() < 2) return Refusal::Unreadable;
  request.requestMethod = std::string(words[0]);
  request.requestPath = std::string(words[1]);
  return request;
}

}  // namespace

std::variant<HttpRequest, Refusal> receiveRequest(Connection& connection, const ReceiveLimits& limits) {
  try {
    return readRequest(connection, limits);
  } catch (const RequestTimedOut&) {
    return Refusal::TimedOut;
  }
}

}  // namespace connector
