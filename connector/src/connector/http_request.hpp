#pragma once
// Reading one HTTP request off an accepted connection. Everything here works on raw bytes:
// nothing of a request is decoded as text before the JSON reader reads a chat body. The
// reader is bounded (head size, declared length, a deadline for the whole request), so a
// client that sends too much or too slowly cannot hold a connection's thread.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace connector {

// (lower-cased name, value) pairs in the order of the head; a name may repeat.
using RequestHeaders = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
  std::string requestMethod;
  std::string requestPath;
  RequestHeaders requestHeaders;
  std::string requestBody;
};

// Why no request came out of a connection.
enum class Refusal {
  Unreadable,  // closed before the head ended, an empty head, or a request line of one word
  TooLarge,    // a head or a declared body beyond the bounds
  TimedOut,    // not whole before the deadline
};

struct ReceiveLimits {
  std::size_t maxHeadBytes = 64 * 1024;
  std::int64_t maxBodyBytes = 1024 * 1024;
};

// A connected socket to receive from, each receive bounded by one deadline for the request.
class Connection {
 public:
  using Clock = std::chrono::steady_clock;
  explicit Connection(int fd, std::optional<Clock::time_point> deadline = std::nullopt) : fd_(fd), deadline_(deadline) {}
  int fd() const { return fd_; }
  // At most `max` bytes; 0 when the peer has ended its sending side. Raises Error on a receive
  // error and RequestTimedOut once the deadline has passed.
  std::size_t receive(char* buffer, std::size_t max);

 private:
  int fd_;
  std::optional<Clock::time_point> deadline_;
};

struct RequestTimedOut {};

// The smallest position of `needle` in `haystack`.
std::optional<std::size_t> findSubsequence(std::string_view needle, std::string_view haystack);
// The bytes before the first CR LF CR LF and those after it.
std::optional<std::pair<std::string_view, std::string_view>> splitHeaders(std::string_view buffer);
// Every CR removed, wherever it stands.
std::string stripCR(std::string_view bytes);
// One pair per line that holds a colon: the name lower-cased as Latin-1 and not trimmed, the
// value without its leading blanks.
RequestHeaders mapMaybeHeader(const std::vector<std::string_view>& lines);
// The first "content-length" read as an optional sign and digits; 0 when there is none or no
// digit. A value beyond 64 bits stays at the largest (or smallest) 64-bit number.
std::int64_t readLength(const RequestHeaders& headers);
// The body: the first `length` bytes of `held` and of what follows on the connection, fewer
// when the peer stops sending first.
std::string receiveBody(Connection& connection, std::int64_t length, std::string held);
// One whole request, or why there is none.
std::variant<HttpRequest, Refusal> receiveRequest(Connection& connection, const ReceiveLimits& limits = {});

// The value of the first header of that name.
std::optional<std::string_view> headerValue(const RequestHeaders& headers, std::string_view name);

}  // namespace connector
