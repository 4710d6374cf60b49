/*
 * Turns a status, an optional origin and a body into an HTTP/1.1 message and writes it to a
 * socket. The JSON senders meet in sendJsonText, which puts a head from responseHead before the
 * body, while sendEmpty sends a head alone; both finish in sendAll. The optional origin, normally
 * the result of allowedOrigin, is carried through the senders to cors, where it decides whether
 * any cross-origin lines appear. Nothing is kept between calls.
 */
#include "connector/http_response.hpp"

#include <sys/socket.h>

#include <cerrno>
#include <charconv>
#include <cstring>

#include "connector/error.hpp"

#ifndef CORVANE_CONNECTOR_PRODUCTION_ORIGIN
#define CORVANE_CONNECTOR_PRODUCTION_ORIGIN ""
#endif
#ifndef CORVANE_CONNECTOR_PREVIEW_ORIGIN_SUFFIX
#define CORVANE_CONNECTOR_PREVIEW_ORIGIN_SUFFIX ""
#endif
#ifndef CORVANE_CONNECTOR_DEVELOPMENT_ORIGIN
#define CORVANE_CONNECTOR_DEVELOPMENT_ORIGIN "http://localhost:8788"
#endif

namespace connector {

namespace {

constexpr std::string_view kJsonType = "application/json; charset=utf-8";
constexpr std::string_view kEmptyType = "text/plain";

void appendDecimal(std::string& out, std::int64_t value) {
  // The longest 64-bit value, -9223372036854775808, takes 20 characters, so the conversion cannot
  // run out of room and its error code can be ignored.
  char buf[24];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  (void)ec;
  out.append(buf, end);
}

}  // namespace

std::string_view productionOrigin() { return CORVANE_CONNECTOR_PRODUCTION_ORIGIN; }
std::string_view previewOriginSuffix() { return CORVANE_CONNECTOR_PREVIEW_ORIGIN_SUFFIX; }
std::string_view developmentOrigin() { return CORVANE_CONNECTOR_DEVELOPMENT_ORIGIN; }

bool isAllowedOrigin(std::string_view origin) {
  const std::string_view production = productionOrigin(), suffix = previewOriginSuffix(), development = developmentOrigin();
  // The emptiness checks are needed: every string ends with an empty suffix, so an unset suffix
  // would otherwise admit every origin.
  return (!production.empty() && origin == production) || (!suffix.empty() && origin.ends_with(suffix)) ||
         (!development.empty() && origin == development);
}

std::optional<std::string_view> allowedOrigin(const RequestHeaders& headers) {
  const auto origin = headerValue(headers, "origin");
  if (origin && isAllowedOrigin(*origin)) return origin;
  // A missing Origin and a refused one both end here. A caller that must tell them apart has to
  // look at the header itself, as route does for /chat.
  return std::nullopt;
}

std::string_view statusText(std::int64_t status) {
  switch (status) {
    case 200:
      return "OK";
    case 204:
      return "No Content";
    case 400:
      return "Bad Request";
    case 404:
      return "Not Found";
    default:
      // 500 has no case of its own and gets its text here, as does any status not listed, so a new
      // status needs a case.
      return "Internal Server Error";
  }
}

std::string cors(std::optional<std::string_view> origin) {
  if (!origin) return {};
  std::string lines = "Access-Control-Allow-Origin: ";
  lines += *origin;
  // The leading line break ends the origin line, and the last line brings its own, so responseHead
  // can append the blank line directly.
  lines +=
      "\r\nAccess-Control-Allow-Methods: GET, POST, OPTIONS\r\n"
      "Access-Control-Allow-Headers: Content-Type, Authorization\r\n"
      "Vary: Origin\r\n";
  return lines;
}

std::string responseHead(std::int64_t status, std::optional<std::string_view> origin, std::string_view contentType,
                         std::int64_t contentLength) {
  std::string head;
  // An estimate that saves reallocations; a longer head still grows as needed.
  head.reserve(160 + contentType.size() + (origin ? origin->size() + 140 : 0));
  head += "HTTP/1.1 ";
  appendDecimal(head, status);
  head += ' ';
  head += statusText(status);
  head += "\r\nContent-Type: ";
  head += contentType;
  head += "\r\nContent-Length: ";
  appendDecimal(head, contentLength);
  head += "\r\nConnection: close\r\n";
  head += cors(origin);
  // This blank line ends the head, so body bytes must follow with nothing in between.
  head += "\r\n";
  return head;
}

void sendAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    // One call may take only part of the bytes: if 4 of 10 are taken, the view shrinks to the
    // other 6 and the loop sends those.
    const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR) continue;
      // On a blocking socket with a send time-out this means the time ran out. Retrying, as for
      // EINTR, would remove that limit.
      if (errno == EAGAIN || errno == EWOULDBLOCK) throw Error("cannot send: the peer stopped reading");
      throw Error(std::string("cannot send: ") + std::strerror(errno));
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

void sendJsonText(int fd, std::int64_t status, std::optional<std::string_view> origin, std::string_view jsonText) {
  // The length counts bytes, not characters, as Content-Length requires: "é" in UTF-8 adds 2.
  std::string message = responseHead(status, origin, kJsonType, static_cast<std::int64_t>(jsonText.size()));
  message += jsonText;
  sendAll(fd, message);
}

void sendJson(int fd, std::int64_t status, std::optional<std::string_view> origin, const corvane::json::Value& value) {
  // The dumped string is a temporary that lives until the full call ends, so the view stays valid
  // while the message is built.
  sendJsonText(fd, status, origin, std::string_view(corvane::json::dump(value)));
}

void sendJson(int fd, std::int64_t status, std::optional<std::string_view> origin, const ChatResponse& response) {
  sendJsonText(fd, status, origin, std::string_view(encodeChatResponse(response)));
}

void sendEmpty(int fd, std::int64_t status, std::optional<std::string_view> origin) {
  sendAll(fd, responseHead(status, origin, kEmptyType, 0));
}

}  // namespace connector
