#pragma once
// The launcher's own line editor: it echoes what is typed, erases on backspace or delete,
// completes over the launcher's sixteen words on tab, and ends a line on CR or LF.
#include <string>
#include <string_view>

namespace connector {

// The line as typed, without the character that ended it; "quit" (after a line end) when
// standard input ends or fails.
std::string readReplLine(std::string_view prompt);
// Completes the buffer over replCommands: one longer match is written out; several (or the
// word itself) are listed and the prompt and buffer drawn again; none changes nothing.
std::u32string complete(std::u32string buffer);
// Asks for the provider's key without echo and stores a non-blank entry as typed.
void configureProviderInteractive(std::string_view provider);

}  // namespace connector
