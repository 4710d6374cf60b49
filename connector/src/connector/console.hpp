#pragma once
// The launcher's console: one unbuffered reader of standard input shared by the line editor
// and the key entry (so neither takes the other's bytes), the terminal modes with their
// guard, hidden key entry, erasing a typed character and the help lines. When standard input
// is not a terminal every terminal change is a no-op and a pipe is read as typed keys.
#include <optional>
#include <string>
#include <string_view>

namespace connector {

// The next byte of standard input, read with no buffer of our own; nothing at the end of input
// or on a read error.
std::optional<unsigned char> readInputByte();
// The next character (a UTF-8 sequence, leniently decoded); nothing when the input ends or
// fails, also inside a sequence.
std::optional<char32_t> readInputCharacter();

// Notes the terminal's state before the first change of it, and puts that state back from
// SIGINT, SIGTERM and SIGHUP before the signal takes its course. Idempotent.
void guardTerminal();
// Puts the noted state back and the three signals to their default action.
void releaseTerminal();

// Character-at-a-time mode without the terminal's own echo, for the launcher's editor; the
// previous mode comes back when the object goes (also on a failure).
class KeyByKeyMode {
 public:
  KeyByKeyMode();
  ~KeyByKeyMode();
  KeyByKeyMode(const KeyByKeyMode&) = delete;
  KeyByKeyMode& operator=(const KeyByKeyMode&) = delete;
};

// Writes the prompt, reads one line with the terminal's echo off (put back on every road),
// then writes a line end. The line comes back as typed, without its line end. End of input
// before any character, or a read error, is raised.
std::string readSecretLine(std::string_view prompt);
// The buffer without its last character; for a non-empty one, BS, blank, BS on the screen.
std::u32string backspace(std::u32string buffer);
void replHelp();

}  // namespace connector
