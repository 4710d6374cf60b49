/*
 * Runs single chat turns for the command rows at the end. Every turn goes through liveChat, which
 * sends the fixed system instruction with the prompt and returns filtered text for an answer and a
 * failure text alike; avocadoChat and chatFile also write that text to a file.
 */
#include "mirelant/live_chat.hpp"

#include <stdexcept>

#include "corvane/core/files.hpp"
#include "corvane/core/paths.hpp"
#include "corvane/core/utf8.hpp"
#include "mirelant_lib/hygiene.hpp"
#include "mirelant_lib/key_search.hpp"
#include "nvidia/nim_chat.hpp"

namespace mirelant {

const std::string& systemInstruction() {
  static const std::string text =
      "Follow the user's requested output format exactly. Return only the requested artifact, without commentary or "
      "additional wrappers.";
  return text;
}

std::string liveChat(std::string_view prompt) {
  const std::string key = lib::loadNvidiaApiKey();
  const std::vector<nvidia::nim::Message> messages = {{nvidia::nim::Role::System, systemInstruction()},
                                                      {nvidia::nim::Role::User, std::string(prompt)}};
  const auto answer = nvidia::nim::chatWithThinking(false, key, nvidia::nim::defaultBaseUrl(),
                                                    nvidia::nim::defaultModel(), messages);
  if (answer) return lib::sanitizeText(*answer);
  // A failure text is returned, not thrown, so callers can tell it from an answer only by its
  // opening words.
  return lib::sanitizeText("mirelant live chat failed: " + answer.error());
}

std::string chatPrompt(std::string_view prompt) { return liveChat(prompt); }

void writeAvocadoTest(std::string_view text) {
  const std::string path = corvane::paths::join(lib::mirelantSkeinRoot(), "avocado-test.txt");
  lib::writeUtf8File(path, std::string(text) + "\n");
}

std::string avocadoChat() {
  const std::string shown = liveChat("avocado");
  // The file gets the same filtered text that is returned, plus a final line feed.
  writeAvocadoTest(shown);
  return shown;
}

std::string chatFile(const std::string& promptFile, const std::string& responseFile) {
  // Reading and the UTF-8 check come before liveChat, so a prompt file that fails either one
  // throws without a model call and leaves the response file untouched.
  auto prompt = corvane::files::readFile(promptFile);
  if (!prompt) throw std::runtime_error(prompt.error());
  // A prompt that is not UTF-8 is refused rather than sent with replacement characters.
  if (!corvane::utf8::isValid(*prompt)) throw std::runtime_error("prompt file is not valid UTF-8: " + promptFile);
  const std::string shown = liveChat(*prompt);
  lib::writeUtf8File(responseFile, shown + "\n");
  return "mirelant teacher response written: " + responseFile;
}

// The order of the rows matters: "--chat avocado" also satisfies the one-argument condition, and
// go takes the first match, so the avocado row has to come before the general one.
std::vector<CommandRow> chatRows() {
  const auto one = exactly(1);
  return {
      {"--chat", [](const Args& a) { return a.size() == 1 && a[0] == "avocado"; },
       [](const Args&) { return avocadoChat(); }},
      {"--chat", one, [](const Args& a) { return liveChat(a[0]); }},
      {"--chat", notExactly(1),
       answer("mirelant live chat is available after nvidia-api-key.local.txt or nvidia-api-key.txt is configured")},
      {"--chat-file", exactly(2), [](const Args& a) { return chatFile(a[0], a[1]); }},
      {"--chat-file", notExactly(2), answer("Usage: --chat-file <prompt-file> <response-file>")},
  };
}

}  // namespace mirelant
