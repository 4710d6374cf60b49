// Stand-in for the hosted chat-completion service: a small HTTP (or HTTPS) server on
// 127.0.0.1 that answers chat-completion POSTs the way the hosted service does.
//
//   nim --port-file <file> [--cert <pem> --key <pem>] [--requests <n>] [--idle-seconds <s>]
//
// It listens on a free port and writes the port number to <file> once it accepts. Each
// request (method, path, headers in order, raw body) is appended as one JSON line to the file
// named by $CORVANE_NIM_LOG. The answer is the next reply of the world's "nim" queue
// (standin.hpp), else 200 with one choice whose content is "answer: " and the last user
// message of the request. A reply file holds directive lines, an empty line, then the body:
//   status: <code>            (default 200)
//   location: <url>
//   gzip: yes                 the body is sent gzip-compressed
//   header: <Name>: <value>
// It ends after <n> requests (default 32) or when no connection comes for <s> seconds
// (default 30), so a test that goes wrong never leaves it running.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "corvane/core/files.hpp"
#include "corvane/core/program_main.hpp"
#include "corvane/json/json.hpp"
#include "standin.hpp"

namespace {

namespace fs = std::filesystem;
using corvane::json::Value;

// Both limits bound what one client can make the server hold in memory. The head limit is tested
// before each read, so a head may pass it by up to one read buffer.
constexpr std::size_t kMaxHead = 64 * 1024;
constexpr std::size_t kMaxBody = 32 * 1024 * 1024;

// One accepted connection, plain or TLS.
class Connection {
 public:
  // Takes over both handles: the destructor frees the TLS session and closes the socket. A null
  // ssl selects plain socket calls throughout.
  Connection(int fd, SSL* ssl) : fd_(fd), ssl_(ssl) {}
  ~Connection() {
    if (ssl_) {
      // The TLS shutdown message still travels over the socket, so this must come before the close
      // below.
      SSL_shutdown(ssl_);
      SSL_free(ssl_);
    }
    ::close(fd_);
  }
  long read(char* buf, std::size_t n) {
    if (ssl_) return SSL_read(ssl_, buf, static_cast<int>(n));
    return ::recv(fd_, buf, n, 0);
  }
  // One call may send only part of the data, so the loop drops what was sent and goes on with the
  // rest. On a plain socket MSG_NOSIGNAL turns a vanished client into a failed send instead of a
  // SIGPIPE that would end the process.
  bool writeAll(std::string_view data) {
    while (!data.empty()) {
      const long n = ssl_ ? SSL_write(ssl_, data.data(), static_cast<int>(data.size()))
                          : ::send(fd_, data.data(), data.size(), MSG_NOSIGNAL);
      if (n <= 0) return false;
      data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
  }

 private:
  int fd_;
  SSL* ssl_;
};

struct Request {
  std::string method;
  std::string path;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
};

std::string lower(std::string s) {
  // The cast to unsigned char is needed because std::tolower is undefined for negative values,
  // which a plain char above 127 can be.
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Reads one request in two stages: up to the blank line that ends the head, then as many body
// bytes as Content-Length asks for. Returns nothing when the peer closes early, a read fails or
// times out, the request line lacks its two spaces, or a limit is passed.
std::optional<Request> readRequest(Connection& conn) {
  std::string data;
  char buf[16384];
  std::size_t headEnd;
  while ((headEnd = data.find("\r\n\r\n")) == std::string::npos) {
    if (data.size() > kMaxHead) return std::nullopt;
    const long n = conn.read(buf, sizeof buf);
    if (n <= 0) return std::nullopt;
    data.append(buf, static_cast<std::size_t>(n));
  }
  Request r;
  std::size_t lineStart = 0;
  bool first = true;
  while (lineStart < headEnd) {
    std::size_t lineEnd = data.find("\r\n", lineStart);
    if (lineEnd > headEnd) lineEnd = headEnd;
    const std::string line = data.substr(lineStart, lineEnd - lineStart);
    lineStart = lineEnd + 2;
    if (first) {
      first = false;
      const auto sp1 = line.find(' ');
      const auto sp2 = line.find(' ', sp1 + 1);
      // For "POST /v1 HTTP/1.1" the spaces are at 4 and 8, giving the method "POST" and the path
      // "/v1"; the protocol version is not kept.
      if (sp1 == std::string::npos || sp2 == std::string::npos) return std::nullopt;
      r.method = line.substr(0, sp1);
      r.path = line.substr(sp1 + 1, sp2 - sp1 - 1);
      continue;
    }
    const auto colon = line.find(':');
    // A header line without a colon is skipped rather than failing the request.
    if (colon == std::string::npos) continue;
    std::string value = line.substr(colon + 1);
    while (!value.empty() && value.front() == ' ') value.erase(0, 1);
    r.headers.emplace_back(line.substr(0, colon), value);
  }
  // With no Content-Length the body is taken as empty; with several, the last one counts. The name
  // is lowered for this comparison only, so the stored headers keep the client's spelling.
  std::size_t length = 0;
  for (const auto& [name, value] : r.headers)
    if (lower(name) == "content-length") length = std::strtoull(value.c_str(), nullptr, 10);
  if (length > kMaxBody) return std::nullopt;
  // The reads for the head may already have fetched part of the body, so those bytes come first.
  // The 4 skips the blank line's "\r\n\r\n".
  r.body = data.substr(headEnd + 4);
  while (r.body.size() < length) {
    const long n = conn.read(buf, sizeof buf);
    if (n <= 0) return std::nullopt;
    r.body.append(buf, static_cast<std::size_t>(n));
  }
  // Cuts off bytes the client sent beyond the stated length.
  r.body.resize(length);
  return r;
}

void logRequest(const Request& r) {
  const char* log = std::getenv("CORVANE_NIM_LOG");
  if (!log || !*log) return;
  // Name and value pairs in an array, not an object, so that order and repeated header names
  // survive in the log.
  Value headers = Value::array();
  for (const auto& [name, value] : r.headers) headers.push_back(Value::array({name, value}));
  const Value entry = {{"method", r.method}, {"path", r.path}, {"headers", headers}, {"body", r.body}};
  (void)corvane::files::lockedAppend(log, corvane::json::dump(entry));
}

struct Reply {
  int status = 200;
  std::string location;
  bool gzip = false;
  std::vector<std::string> headers;
  std::string body;
};

// Builds the answer from a queued reply when there is one, else from the request itself. Queued
// text is parsed line by line up to the first empty line; a line that matches no directive is
// ignored.
Reply scriptedOr(const Request& request) {
  Reply reply;
  if (auto queued = corvane::standin::nextReply("nim")) {
    const std::string& text = queued->out;
    std::size_t pos = 0;
    while (pos < text.size()) {
      std::size_t end = text.find('\n', pos);
      // A last line without a line end runs to the end of the text. pos then lands one past the
      // size, which is why the body below is taken only when pos is still inside the text.
      if (end == std::string::npos) end = text.size();
      const std::string line = text.substr(pos, end - pos);
      pos = end + 1;
      if (line.empty()) break;
      if (line.starts_with("status: ")) reply.status = std::atoi(line.c_str() + 8);
      else if (line.starts_with("location: ")) reply.location = line.substr(10);
      else if (line == "gzip: yes") reply.gzip = true;
      else if (line.starts_with("header: ")) reply.headers.push_back(line.substr(8));
    }
    reply.body = pos < text.size() ? text.substr(pos) : "";
    return reply;
  }
  // Each user message with text content overwrites the one before, so the last one remains. It
  // stays empty when the body does not parse or has no such message.
  std::string lastUser;
  if (auto body = corvane::json::parse(request.body); body && body->contains("messages") && (*body)["messages"].is_array())
    for (const auto& m : (*body)["messages"])
      if (m.is_object() && m.value("role", "") == "user" && m.contains("content") && m["content"].is_string())
        lastUser = m["content"].get<std::string>();
  const Value answer = {{"id", "chatcmpl-standin"},
                        {"object", "chat.completion"},
                        {"choices", Value::array({{{"index", 0},
                                                   {"finish_reason", "stop"},
                                                   {"message", {{"role", "assistant"}, {"content", "answer: " + lastUser}}}}})}};
  reply.body = corvane::json::dump(answer);
  return reply;
}

std::string gzipped(const std::string& data) {
  z_stream z{};
  // Adding 16 to the window size of 15 makes zlib write a gzip header and trailer instead of its
  // own format.
  deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
  // Sized for the worst case so that the single deflate call with Z_FINISH can complete; the
  // string is then trimmed to the bytes really written.
  std::string out(deflateBound(&z, data.size()) + 32, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

const char* reason(int status) {
  switch (status) {
    case 200: return "OK";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    // A scripted status outside this list still gets a valid status line, such as "HTTP/1.1 429
    // Status".
    default: return "Status";
  }
}

std::string response(const Reply& reply) {
  const std::string body = reply.gzip ? gzipped(reply.body) : reply.body;
  std::string out = "HTTP/1.1 " + std::to_string(reply.status) + " " + reason(reply.status) + "\r\n";
  out += "Content-Type: application/json\r\n";
  if (reply.gzip) out += "Content-Encoding: gzip\r\n";
  if (!reply.location.empty()) out += "Location: " + reply.location + "\r\n";
  for (const auto& h : reply.headers) out += h + "\r\n";
  // Counts the bytes as sent, after any compression, since the client uses this to find the end of
  // the body.
  out += "Content-Length: " + std::to_string(body.size()) + "\r\n";
  out += "Connection: close\r\n\r\n";
  out += body;
  return out;
}

std::string option(const std::vector<std::string>& args, const std::string& name, const std::string& fallback = "") {
  // Stopping one short of the end means a flag given last, with no value after it, falls back to
  // the default. The first occurrence of a flag wins.
  for (std::size_t i = 0; i + 1 < args.size(); ++i)
    if (args[i] == name) return args[i + 1];
  return fallback;
}

// Sets up optional TLS, binds and listens, publishes the port, then serves one connection at a
// time with one request on each. Exit status 2 means a missing --port-file, 1 a failed setup and 0
// a normal end.
int serve(const std::vector<std::string>& args) {
  const std::string portFile = option(args, "--port-file");
  if (portFile.empty()) {
    std::cerr << "usage: nim --port-file <file> [--cert <pem> --key <pem>] [--requests <n>] [--idle-seconds <s>]\n";
    return 2;
  }
  const std::string cert = option(args, "--cert");
  const std::string key = option(args, "--key");
  const int maxRequests = std::atoi(option(args, "--requests", "32").c_str());
  const int idleSeconds = std::atoi(option(args, "--idle-seconds", "30").c_str());

  SSL_CTX* tls = nullptr;
  if (!cert.empty()) {
    tls = SSL_CTX_new(TLS_server_method());
    if (!tls || SSL_CTX_use_certificate_chain_file(tls, cert.c_str()) != 1 ||
        SSL_CTX_use_PrivateKey_file(tls, key.c_str(), SSL_FILETYPE_PEM) != 1) {
      std::cerr << "nim: cannot load the certificate or key\n";
      return 1;
    }
  }

  const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the kernel pick a free port; getsockname below reads back which one it chose.
  addr.sin_port = 0;
  if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(listener, 16) != 0) {
    std::cerr << "nim: cannot listen on 127.0.0.1: " << std::strerror(errno) << '\n';
    return 1;
  }
  socklen_t len = sizeof addr;
  ::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
  // Written whole, then renamed, so a reader never sees half a number.
  const std::string tmp = portFile + ".tmp";
  // Comes after listen, so a client that acts on the file at once is queued by the kernel even
  // before the loop accepts.
  if (FILE* f = std::fopen(tmp.c_str(), "w")) {
    std::fprintf(f, "%d\n", ntohs(addr.sin_port));
    std::fclose(f);
    std::rename(tmp.c_str(), portFile.c_str());
  }

  for (int served = 0; served < maxRequests;) {
    pollfd p{listener, POLLIN, 0};
    // The idle wait starts afresh on each pass, so even a connection that yields no request
    // postpones the end.
    if (::poll(&p, 1, idleSeconds * 1000) <= 0) break;
    const int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    // Connections are handled in turn, so a silent client would hold up the rest. The 10 second
    // limits are set before the TLS handshake so that they cover it as well.
    timeval tv{10, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    SSL* ssl = nullptr;
    if (tls) {
      ssl = SSL_new(tls);
      SSL_set_fd(ssl, fd);
      if (SSL_accept(ssl) != 1) {
        // A client that refuses the certificate: no request was made.
        SSL_free(ssl);
        ::close(fd);
        // OpenSSL keeps errors in a per-thread queue; old entries could be mistaken for the
        // outcome of a later connection's calls.
        ERR_clear_error();
        continue;
      }
    }
    // From here the connection owns fd and ssl, so both are released at the end of each pass,
    // including the early continue below.
    Connection conn(fd, ssl);
    const auto request = readRequest(conn);
    if (!request) continue;
    // Only fully read requests count towards the limit; failed handshakes and broken requests do
    // not.
    ++served;
    logRequest(*request);
    conn.writeAll(response(scriptedOr(*request)));
  }
  ::close(listener);
  if (tls) SSL_CTX_free(tls);
  return 0;
}

}  // namespace

int main(int argc, char** argv) { return corvane::runProgram("nim", argc, argv, serve); }
