#pragma once
// Veyrin.Repl: the line-editor driver under both interactive prompts (it has nothing to do
// with the client of the Veyrin sibling program). It prints a greeting, opens a line-editing
// session and runs a read-and-handle loop until the handler stops it or input ends. On a
// terminal the session edits lines with libedit (one editor and one in-memory history per
// session, TAB completes the word at the cursor); otherwise it reads plain lines.
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace veyrin::repl {

struct ReplContinue {
  bool operator==(const ReplContinue&) const = default;
};
struct ReplStop {
  std::string text;  // the closing text
  bool operator==(const ReplStop&) const = default;
};
using ReplStep = std::variant<ReplContinue, ReplStop>;

// (the line before the word under completion, reversed; the word) -> candidate words
using Completer = std::function<std::vector<std::string>(const std::string& reversedBefore, const std::string& word)>;

struct ReplConfig {
  std::string replGreeting;                                  // written once, before the session opens
  std::function<std::string()> replPrompt;                   // performed before every line
  Completer replComplete;                                    // each candidate replaces the whole word
  std::function<ReplStep(const std::string& line)> replHandle;
};

// One completion candidate of the line editor.
struct Candidate {
  std::string replacement;
  std::string display;
  bool finished = true;  // a finished candidate taken alone is followed by a blank
  bool operator==(const Candidate&) const = default;
};

// What a session is opened with: the completion function (text left of the cursor, text right
// of it) -> (the part of the left text to keep, the candidates), no history file, and every
// non-blank line added to the in-memory history.
struct Settings {
  std::function<std::pair<std::string, std::vector<Candidate>>(const std::string& left, const std::string& right)>
      complete;
  std::optional<std::string> historyFile;
  bool autoAddHistory = true;
};

Settings replSettings(const ReplConfig& config);

// Writes the greeting and a line end, runs loop() inside a new session and returns the closing
// text: the text of the ReplStop that ended the loop, or "repl closed" at end of input. It
// prints nothing after the loop. Standard output is unbuffered from here on.
std::string runRepl(const ReplConfig& config);

// The read-and-handle loop, inside an open session.
std::string loop(const ReplConfig& config);

// Reads one line with the prompt in the innermost open session; nothing at end of input.
std::optional<std::string> promptLine(const std::string& prompt);

}  // namespace veyrin::repl
