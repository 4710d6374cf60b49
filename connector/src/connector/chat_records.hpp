#pragma once
// The three records of one chat exchange and their JSON forms. A ChatRequest comes from the
// body of POST "/chat", a QuarnResult from the output of the collect run, and a ChatResponse
// goes back to the web page. The records are fixed once built; the connector reads JSON only
// through the two decoders here and writes every JSON text through the libs/json writer.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "corvane/json/json.hpp"

namespace connector {

class ChatRequest {
 public:
  explicit ChatRequest(std::string message) : message_(std::move(message)) {}
  const std::string& message() const { return message_; }

 private:
  std::string message_;
};

class QuarnResult {
 public:
  QuarnResult(std::string quarnOutput, std::string quarnVerdict)
      : quarnOutput_(std::move(quarnOutput)), quarnVerdict_(std::move(quarnVerdict)) {}
  const std::string& quarnOutput() const { return quarnOutput_; }
  const std::string& quarnVerdict() const { return quarnVerdict_; }

 private:
  std::string quarnOutput_;
  std::string quarnVerdict_;
};

class ChatResponse {
 public:
  ChatResponse(bool ok, std::string reply, std::string status)
      : ok_(ok), reply_(std::move(reply)), status_(std::move(status)) {}
  bool ok() const { return ok_; }
  const std::string& reply() const { return reply_; }
  const std::string& status() const { return status_; }

 private:
  bool ok_;
  std::string reply_;
  std::string status_;
};

// One whole JSON text (white space around the object only) to its record; a failure carries
// no reason, so no cause of it can reach an answer or the console. The first of two members
// with one key counts.
std::optional<ChatRequest> decodeChatRequest(std::string_view bytes);
// Reads the collect run's standard output as it came, byte for byte (UTF-8 JSON).
std::optional<QuarnResult> decodeQuarnResult(std::string_view bytes);

corvane::json::Value chatResponseValue(const ChatResponse& response);
// The answer's JSON text, with no line end after it.
std::string encodeChatResponse(const ChatResponse& response);
// "[", the answers' objects joined by ",", "]".
std::string encodeChatResponses(const std::vector<ChatResponse>& responses);

// The fixed answers, built once and shared by every connection.
// {"error":"not found","ok":false}
const std::string& notFoundBody();
// {"error":"invalid request","ok":false}
const std::string& invalidRequestBody();
// {"error":"request too large","ok":false}
const std::string& requestTooLargeBody();
// The answer to a chat body that is no chat request.
const ChatResponse& invalidChatAnswer();
const std::string& invalidChatBody();

}  // namespace connector
