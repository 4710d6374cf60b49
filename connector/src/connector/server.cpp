#include "connector/server.hpp"

#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <condition_variable>
#include <cstring>
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "connector/chat.hpp"
#include "connector/error.hpp"
#include "connector/health.hpp"
#include "connector/http_response.hpp"

namespace connector {

namespace {

constexpr int kBacklog = 16;
constexpr std::string_view kListenAddress = "127.0.0.1:48731";

[[noreturn]] void raiseErrno(const std::string& what) { throw Error(what + ": " + std::strerror(errno)); }

bool isAllowedHost(std::string_view host) { return host == "127.0.0.1:48731" || host == "localhost:48731"; }

// Bytes already waiting are read away before the close, so that the close does not reset
// the connection (and take the answer with it); after a refused oversized request, what is
// still arriving is read away for a short while too.
void closeConnection(int fd, bool linger) {
  char sink[8192];
  if (!linger) {
    const ssize_t n = ::recv(fd, sink, sizeof sink, MSG_DONTWAIT);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      ::close(fd);
      return;
    }
  }
  ::shutdown(fd, SHUT_WR);
  std::size_t discarded = 0;
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(linger ? 1000 : 0);
  while (discarded < (std::size_t{1} << 20)) {
    const ssize_t n = ::recv(fd, sink, sizeof sink, MSG_DONTWAIT);
    if (n > 0) {
      discarded += static_cast<std::size_t>(n);
      continue;
    }
    if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) break;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count();
    if (left <= 0) break;
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left)) <= 0) break;
  }
  ::close(fd);
}

struct AcceptFailure {
  std::mutex mutex;
  std::condition_variable changed;
  std::optional<std::string> message;
};

// Whether an accept failure passes: the peer gave up, a signal came, or descriptors or memory
// are short for a moment.
bool isPassingAcceptFailure(int error) {
  switch (error) {
    case EINTR:
    case ECONNABORTED:
    case EPROTO:
    case EAGAIN:
    case ENETDOWN:
    case ENOPROTOOPT:
    case EHOSTDOWN:
    case ENONET:
    case EHOSTUNREACH:
    case EOPNOTSUPP:
    case ENETUNREACH:
    case EMFILE:
    case ENFILE:
    case ENOBUFS:
    case ENOMEM:
      return true;
    default:
      return false;
  }
}

void acceptLoop(int listenFd, const ServerSettings& settings, const ChatRunner& chat, AcceptFailure& failure) {
  const timeval sendTimeout{static_cast<time_t>(settings.sendTimeout.count() / 1000),
                            static_cast<suseconds_t>((settings.sendTimeout.count() % 1000) * 1000)};
  for (;;) {
    const int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
      const int error = errno;
      if (error == EMFILE || error == ENFILE || error == ENOBUFS || error == ENOMEM)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      if (isPassingAcceptFailure(error)) continue;
      std::lock_guard lock(failure.mutex);
      if (!failure.message) failure.message = std::string("cannot accept a connection: ") + std::strerror(error);
      failure.changed.notify_all();
      return;
    }
    const auto accepted = Connection::Clock::now();
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &sendTimeout, sizeof sendTimeout);
    bool linger = false;
    try {
      linger = handleConnection(fd, settings, chat, accepted) == Closing::AfterDraining;
    } catch (...) {
      // A failure ends this connection only: no answer, nothing printed.
    }
    closeConnection(fd, linger);
  }
}

}  // namespace

ListeningAddress resolve() {
  addrinfo hints{};
  hints.ai_flags = AI_PASSIVE;
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  const int rc = ::getaddrinfo("127.0.0.1", std::string(port).c_str(), &hints, &found);
  if (rc != 0 || !found)
    throw Error("getaddrinfo (AI_PASSIVE, AF_INET, SOCK_STREAM) 127.0.0.1 " + std::string(port) + ": " +
                (rc != 0 ? ::gai_strerror(rc) : "no address"));
  ListeningAddress address;
  address.family = found->ai_family;
  address.socketType = found->ai_socktype;
  address.protocol = found->ai_protocol;
  address.length = found->ai_addrlen;
  std::memcpy(&address.address, found->ai_addr, found->ai_addrlen);
  ::freeaddrinfo(found);
  return address;
}

void bracketSocket(const ListeningAddress& address, const std::function<void(int)>& action) {
  const int fd = ::socket(address.family, address.socketType | SOCK_CLOEXEC, address.protocol);
  if (fd < 0) raiseErrno("cannot create the listening socket");
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  const int on = 1;
  if (::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0) raiseErrno("cannot set SO_REUSEADDR");
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&address.address), address.length) != 0)
    raiseErrno("cannot listen on " + std::string(kListenAddress));
  if (::listen(fd, kBacklog) != 0) raiseErrno("cannot listen on " + std::string(kListenAddress));
  action(fd);
}

void route(int fd, std::string_view method, std::string_view path, const RequestHeaders& headers, std::string_view body,
           const ChatRunner& chat) {
  const auto origin = allowedOrigin(headers);
  // A page served under another host name that resolves to this machine (DNS rebinding)
  // names that host: only the connector's own addresses are answered.
  if (const auto host = headerValue(headers, "host"); host && !isAllowedHost(*host)) {
    sendJsonText(fd, 400, std::nullopt, invalidRequestBody());
    return;
  }
  if (method == "OPTIONS") {
    sendEmpty(fd, 204, origin);
    return;
  }
  if (method == "GET" && path == "/health") {
    sendJson(fd, 200, origin, healthValue());
    return;
  }
  if (method == "POST" && path == "/chat") {
    // Any page may post to a loopback port; only the allowed origins (and local tools, which
    // send no Origin) may spend the user's key.
    if (headerValue(headers, "origin") && !origin) {
      sendJsonText(fd, 400, std::nullopt, invalidRequestBody());
      return;
    }
    const auto request = decodeChatRequest(body);
    if (!request) {
      sendJsonText(fd, 500, origin, invalidChatBody());
      return;
    }
    const ChatResponse response = chat(*request);
    sendJson(fd, response.ok() ? 200 : 500, origin, response);
    return;
  }
  sendJsonText(fd, 404, origin, notFoundBody());
}

Closing handleConnection(int fd, const ServerSettings& settings, const ChatRunner& chat,
                         Connection::Clock::time_point accepted) {
  Connection connection(fd, accepted + settings.requestTimeout);
  auto received = receiveRequest(connection, settings.limits);
  if (const auto* refusal = std::get_if<Refusal>(&received)) {
    if (*refusal == Refusal::TooLarge) {
      sendJsonText(fd, 400, std::nullopt, requestTooLargeBody());
      return Closing::AfterDraining;
    }
    sendJsonText(fd, 400, std::nullopt, invalidRequestBody());
    return Closing::Plain;
  }
  const HttpRequest& request = std::get<HttpRequest>(received);
  route(fd, request.requestMethod, request.requestPath, request.requestHeaders, request.requestBody, chat);
  return Closing::Plain;
}

void serveOn(int listenFd, const ServerSettings& settings, const ChatRunner& chat, const std::function<void()>& started) {
  // Every send passes MSG_NOSIGNAL; this also covers writes to a standard output that closed.
  ::signal(SIGPIPE, SIG_IGN);
  auto failure = std::make_shared<AcceptFailure>();
  // The workers live as long as the process: they hold copies of what they use.
  for (std::size_t i = 0; i < settings.maxConnections; ++i)
    std::thread([listenFd, settings, chat, failure] { acceptLoop(listenFd, settings, chat, *failure); }).detach();
  if (started) started();
  std::unique_lock lock(failure->mutex);
  failure->changed.wait(lock, [&] { return failure->message.has_value(); });
  throw Error(*failure->message);
}

void serve() {
  // A start line written to a reader that went away must not end the server either.
  ::signal(SIGPIPE, SIG_IGN);
  const ListeningAddress address = resolve();
  bracketSocket(address, [](int fd) {
    std::cout << "corvane local connector listening on http://127.0.0.1:48731\n" << std::flush;
    serveOn(fd, ServerSettings{}, runChat);
  });
  throw Error("the server stopped");
}

}  // namespace connector
