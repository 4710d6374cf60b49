#pragma once
// Nvidia.NIM chat call: the only network client of mirelant. One call sends one chat-
// completion request (one libcurl handle, nothing kept between calls) and gives the cleaned
// answer or the error text of an exchange that went wrong. Failures of the transport (URL,
// connection, TLS, time-out, redirects, an oversized body) are raised, never returned.
//
// Where the key may go: https anywhere (certificates verified, the standard proxy variables
// honoured); plain http only to a loopback host and never through a proxy; redirects only
// within the origin (scheme, host and port) of the request, at most 10 in a row.
#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "corvane/core/result.hpp"
#include "nvidia/nim.hpp"

namespace nvidia::nim {

// The model every call of mirelant names.
const std::string& defaultModel();
// $MIRELANT_BASE_URL when set and not empty, else the hosted endpoint (https, path "/v1").
// $MIRELANT_CA_FILE, when set, names the certificates trusted in place of the system's.
std::string defaultBaseUrl();

inline constexpr long responseTimeoutSeconds = 300;
inline constexpr long maxRedirects = 10;
// The largest answer body held, after decompression.
inline constexpr std::size_t maxBodyBytes = 16 * 1024 * 1024;
// The characters of a body an error text carries.
inline constexpr std::size_t excerptLength = 4000;

// Whether a key can go into the Authorization header as written: printable ASCII only, so it
// can neither add header lines nor be mangled into other bytes.
bool isSendableKey(std::string_view key);

// A failure of the transport; its text never holds the key.
struct TransportFailure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The answer after finalAnswer, or the error text: "HTTP <status>\n<excerpt>" for a status
// of 300 or above, "JSON decode failed: <message>\n<excerpt>" for a body that does not decode.
using ChatResult = corvane::Result<std::string>;

ChatResult chatWithThinking(bool thinking, std::string_view apiKey, std::string_view baseUrl, std::string_view model,
                            const std::vector<Message>& messages);
// chatWithThinking with thinking off.
ChatResult chat(std::string_view apiKey, std::string_view baseUrl, std::string_view model,
                const std::vector<Message>& messages);

}  // namespace nvidia::nim
