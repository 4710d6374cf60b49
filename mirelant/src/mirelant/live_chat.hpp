#pragma once
// Mirelant's live chat commands: one question to the hosted model per command, the answer
// (or the chat call's failure text) shown filtered to the working alphabet. The key is looked
// up first; nothing is sent without one.
#include <string>
#include <string_view>
#include <vector>

#include "mirelant/commands.hpp"

namespace mirelant {

// The system message of every live chat turn.
const std::string& systemInstruction();

// One turn on the prompt, sent unchanged: the shown text.
std::string liveChat(std::string_view prompt);
// The same operation under its second name.
std::string chatPrompt(std::string_view prompt);
// The turn on "avocado", its shown text also written to "avocado-test.txt" in the skein root.
std::string avocadoChat();
void writeAvocadoTest(std::string_view text);
// The prompt file read whole (before the key), one turn, the shown text written to the
// response file; the confirmation names the response file as given.
std::string chatFile(const std::string& promptFile, const std::string& responseFile);

// The rows of `--chat` and `--chat-file`.
std::vector<CommandRow> chatRows();

}  // namespace mirelant
