#pragma once
// Response heads, the cross-origin lines and the two senders. Every answer is built whole in
// memory (head, then body) and written with one send-all that never raises SIGPIPE; every
// answer closes its connection.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "connector/chat_records.hpp"
#include "connector/http_request.hpp"
#include "corvane/json/json.hpp"

namespace connector {

// The web origins whose pages may read the answers. Build settings (see README.md); an empty
// setting matches nothing.
std::string_view productionOrigin();
std::string_view previewOriginSuffix();
std::string_view developmentOrigin();

// The origin the page's request came from, when it is an allowed one.
std::optional<std::string_view> allowedOrigin(const RequestHeaders& headers);
// True when the value is one of the allowed origins.
bool isAllowedOrigin(std::string_view origin);

std::string_view statusText(std::int64_t status);
std::string cors(std::optional<std::string_view> origin);
std::string responseHead(std::int64_t status, std::optional<std::string_view> origin, std::string_view contentType,
                         std::int64_t contentLength);

// Writes every byte or raises Error (a peer that went away, a send stalled past the socket's
// send time-out).
void sendAll(int fd, std::string_view bytes);
// A JSON body: a text already written by the libs/json writer (the fixed answers), a value,
// or a chat answer.
void sendJsonText(int fd, std::int64_t status, std::optional<std::string_view> origin, std::string_view jsonText);
void sendJson(int fd, std::int64_t status, std::optional<std::string_view> origin, const corvane::json::Value& value);
void sendJson(int fd, std::int64_t status, std::optional<std::string_view> origin, const ChatResponse& response);
void sendEmpty(int fd, std::int64_t status, std::optional<std::string_view> origin);

}  // namespace connector
