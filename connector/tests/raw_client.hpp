#pragma once
// A small raw-socket HTTP client for the server's tests, and an in-process server on a free
// loopback port (so these tests need not hold the connector's own port).
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <future>
#include <string>
#include <string_view>
#include <thread>

#include "connector/server.hpp"

namespace connector::testing {

inline int connectTo(std::uint16_t port, bool blocking = true) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | (blocking ? 0 : SOCK_NONBLOCK), 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const int rc = ::connect(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a);
  if (rc != 0 && !(errno == EINPROGRESS && !blocking)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

inline void sendBytes(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

// Everything until the server closes (a guard of 30 s against a hang, not a measurement).
inline std::string readAll(int fd) {
  std::string out;
  char buf[65536];
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 30000) <= 0) return out + "<no close>";
    const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) return out;
    out.append(buf, static_cast<std::size_t>(n));
  }
}

// True when nothing has arrived yet (the answer must wait for something the client still owes).
inline bool nothingYet(int fd) {
  pollfd p{fd, POLLIN, 0};
  return ::poll(&p, 1, 200) == 0;
}

inline std::string roundTrip(std::uint16_t port, std::string_view request) {
  const int fd = connectTo(port);
  if (fd < 0) return "<no connection>";
  sendBytes(fd, request);
  std::string answer = readAll(fd);
  ::close(fd);
  return answer;
}

// A server on 127.0.0.1 and a free port, serving until the test program ends; its workers are
// all up when it returns.
inline std::uint16_t startServer(const ServerSettings& settings, ChatRunner chat) {
  ListeningAddress address;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.family = AF_INET;
  address.socketType = SOCK_STREAM;
  std::memcpy(&address.address, &a, sizeof a);
  address.length = sizeof a;
  auto bound = std::make_shared<std::promise<std::uint16_t>>();
  auto ready = bound->get_future();
  std::thread([address, settings, chat = std::move(chat), bound] {
    try {
      bracketSocket(address, [&](int fd) {
        sockaddr_in got{};
        socklen_t len = sizeof got;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&got), &len);
        serveOn(fd, settings, chat, [&] { bound->set_value(ntohs(got.sin_port)); });
      });
    } catch (...) {
    }
  }).detach();
  return ready.get();
}

}  // namespace connector::testing
