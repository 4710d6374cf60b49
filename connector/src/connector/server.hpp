#pragma once
// The loopback HTTP server: one request and one answer per connection, at most
// `maxConnections` served at once (further connections wait, unaccepted, in the backlog),
// each bounded in size and time. Listens on 127.0.0.1 only.
#include <sys/socket.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <string_view>

#include "connector/chat_records.hpp"
#include "connector/http_request.hpp"

namespace connector {

inline constexpr std::string_view port = "48731";

struct ServerSettings {
  ReceiveLimits limits;
  // From the accept to the whole request; a later request gets the invalid-request answer.
  std::chrono::milliseconds requestTimeout{10000};
  // A send that makes no progress for this long ends the connection.
  std::chrono::milliseconds sendTimeout{10000};
  std::size_t maxConnections = 64;
};

struct ListeningAddress {
  int family = 0;
  int socketType = 0;
  int protocol = 0;
  sockaddr_storage address{};
  socklen_t length = 0;
};

// The first answer of the resolver for 127.0.0.1 and `port`.
ListeningAddress resolve();
// A listening socket (SO_REUSEADDR, backlog 16, close-on-exec) for the action; closed after it.
void bracketSocket(const ListeningAddress& address, const std::function<void(int)>& action);

using ChatRunner = std::function<ChatResponse(const ChatRequest&)>;

// Sends the one answer for a request.
void route(int fd, std::string_view method, std::string_view path, const RequestHeaders& headers, std::string_view body,
           const ChatRunner& chat);
// How a served connection is to be closed.
enum class Closing {
  Plain,
  // The request was refused unread: what the client is still sending is read away first.
  AfterDraining,
};
// Reads one request from an accepted connection and answers it.
Closing handleConnection(int fd, const ServerSettings& settings, const ChatRunner& chat,
                      Connection::Clock::time_point accepted);
// Accepts and serves connections on a listening socket for ever; raises only when accepting
// fails for good. `started` runs once every worker is up.
[[noreturn]] void serveOn(int listenFd, const ServerSettings& settings, const ChatRunner& chat,
                          const std::function<void()>& started = {});
// Listens on 127.0.0.1:48731, prints the start line and serves.
[[noreturn]] void serve();

}  // namespace connector
