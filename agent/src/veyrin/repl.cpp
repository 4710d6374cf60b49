/*
 * Runs an interactive prompt: runRepl prints the greeting, turns the config into session settings,
 * opens a session and lets loop alternate between reading a line and calling the handler. The
 * session is a libedit editor when standard input is a terminal and a plain line reader otherwise.
 * loop is not handed the session; promptLine finds it through a thread-local pointer to the
 * innermost open one, so lines must be read on the thread that opened the session and while it
 * lives.
 */
#include "veyrin/repl.hpp"

#include <histedit.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <stdexcept>

#include "corvane/core/utf8.hpp"
#include "corvane/core/words.hpp"

namespace veyrin::repl {
namespace {

bool isBlank(const std::string& line) { return corvane::splitWords(line).empty(); }

// One open session. Sessions nest: a handler may run another prompt, whose session is then the
// innermost until it closes.
class Session {
 public:
  // The settings are kept by reference, so they must outlive the session. The session open until
  // now is remembered, to become innermost again on close.
  explicit Session(const Settings& settings) : settings_(settings), outer_(innermost) { innermost = this; }
  // Restoring the outer session is right only if sessions close in the reverse order of opening,
  // as scoped owners do.
  virtual ~Session() { innermost = outer_; }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  virtual std::optional<std::string> readLine(const std::string& prompt) = 0;

  static thread_local Session* innermost;

 protected:
  const Settings& settings_;

 private:
  Session* outer_;
};

thread_local Session* Session::innermost = nullptr;

// Standard input is not a terminal: the prompt is written, then one line is read as it is.
class PlainSession final : public Session {
 public:
  using Session::Session;

  std::optional<std::string> readLine(const std::string& prompt) override {
    std::cout << prompt << std::flush;
    char* buffer = nullptr;
    std::size_t capacity = 0;
    const ssize_t n = ::getline(&buffer, &capacity, stdin);
    // getline may allocate the buffer even when it fails, so ownership is taken before the early
    // return below.
    std::unique_ptr<char, decltype(&std::free)> owned(buffer, &std::free);
    if (n < 0) return std::nullopt;
    std::string line(buffer, static_cast<std::size_t>(n));
    // Drops one line feed and nothing else. An empty input line gives an empty string, not
    // nullopt, so the loop goes on; a last line without a line feed is returned whole.
    if (!line.empty() && line.back() == '\n') line.pop_back();
    return line;
  }
};

// Standard input is a terminal: libedit edits the line, with its own in-memory history.
class TerminalSession final : public Session {
 public:
  // The name of the current locale is copied, because a later setlocale call may overwrite the
  // string it points to.
  explicit TerminalSession(const Settings& settings) : Session(settings) {
    // Multibyte input needs the user's character type; the previous one comes back on close.
    if (const char* current = std::setlocale(LC_CTYPE, nullptr)) savedLocale_ = current;
    std::setlocale(LC_CTYPE, "");
    history_ = ::history_init();
    HistEvent event;
    ::history(history_, &event, H_SETSIZE, 1000);
    editor_ = ::el_init("corvane-agent", stdin, stdout, stderr);
    // A constructor that throws gets no destructor call for its own class, so the history and the
    // locale are released by hand here. The base class destructor still runs and puts the outer
    // session back.
    if (!editor_) {
      close();
      throw std::runtime_error("cannot open the line editor");
    }
    ::el_set(editor_, EL_CLIENTDATA, static_cast<void*>(this));
    ::el_set(editor_, EL_EDITOR, "emacs");
    ::el_set(editor_, EL_PROMPT, &TerminalSession::promptText);
    ::el_set(editor_, EL_HIST, ::history, history_);
    ::el_set(editor_, EL_ADDFN, "corvane-complete", "complete the word at the cursor", &TerminalSession::complete);
    ::el_set(editor_, EL_BIND, "^I", "corvane-complete", nullptr);
  }

  ~TerminalSession() override { close(); }

  std::optional<std::string> readLine(const std::string& prompt) override {
    // libedit asks for the prompt through promptText while el_gets runs, so the text has to be
    // stored before that call.
    prompt_ = prompt;
    int count = 0;
    const char* got = ::el_gets(editor_, &count);
    if (!got || count <= 0) return std::nullopt;
    // The returned buffer belongs to libedit, hence the copy.
    std::string line(got, static_cast<std::size_t>(count));
    if (!line.empty() && line.back() == '\n') line.pop_back();
    if (settings_.autoAddHistory && !isBlank(line)) {
      HistEvent event;
      ::history(history_, &event, H_ENTER, line.c_str());
    }
    return line;
  }

 private:
  // The editor goes before the history because it was given that history with EL_HIST. Nulling
  // both pointers makes a repeated call skip them.
  void close() {
    if (editor_) ::el_end(editor_);  // restores the terminal
    editor_ = nullptr;
    if (history_) ::history_end(history_);
    history_ = nullptr;
    if (!savedLocale_.empty()) std::setlocale(LC_CTYPE, savedLocale_.c_str());
  }

  // libedit callbacks are plain functions without an object, so the session is fetched from the
  // client data set in the constructor.
  static TerminalSession* of(EditLine* editor) {
    void* data = nullptr;
    ::el_get(editor, EL_CLIENTDATA, &data);
    return static_cast<TerminalSession*>(data);
  }

  static char* promptText(EditLine* editor) { return of(editor)->prompt_.data(); }

  static unsigned char complete(EditLine* editor, int) {
    TerminalSession* self = of(editor);
    const LineInfo* info = ::el_line(editor);
    // LineInfo text is not null-terminated; its extent comes from the pointers buffer, cursor and
    // lastchar.
    const std::string left(info->buffer, static_cast<std::size_t>(info->cursor - info->buffer));
    const std::string right(info->cursor, static_cast<std::size_t>(info->lastchar - info->cursor));
    const auto [keep, candidates] = self->settings_.complete(left, right);
    // The kept text must be a prefix of the left text; what follows it is the word to be replaced.
    const std::string word = left.substr(keep.size());
    if (candidates.empty()) return CC_REFRESH_BEEP;
    std::string insert;
    if (candidates.size() == 1) {
      insert = candidates[0].replacement;
      if (candidates[0].finished) insert += ' ';
    } else {
      // Several: extend the word by what all candidates share, else show them.
      insert = candidates[0].replacement;
      // Shortens insert to the common prefix: "start" and "status" leave "sta", which replaces a
      // typed "st".
      for (const auto& c : candidates) {
        std::size_t n = 0;
        while (n < insert.size() && n < c.replacement.size() && insert[n] == c.replacement[n]) ++n;
        insert.resize(n);
      }
      // With "sta" already typed the prefix adds nothing, so the candidates are listed and the
      // line is drawn again unchanged.
      if (insert.size() <= word.size()) {
        std::string shown = "\n";
        for (const auto& c : candidates) shown += c.display + "  ";
        shown += '\n';
        std::fputs(shown.c_str(), stdout);
        return CC_REDISPLAY;
      }
    }
    ::el_deletestr(editor, static_cast<int>(corvane::utf8::count(word)));
    if (::el_insertstr(editor, insert.c_str()) != 0) return CC_ERROR;
    return CC_REFRESH;
  }

  EditLine* editor_ = nullptr;
  History* history_ = nullptr;
  std::string prompt_;
  std::string savedLocale_;
};

std::unique_ptr<Session> openSession(const Settings& settings) {
  if (::isatty(STDIN_FILENO)) return std::make_unique<TerminalSession>(settings);
  return std::make_unique<PlainSession>(settings);
}

}  // namespace

Settings replSettings(const ReplConfig& config) {
  Settings settings;
  // The completer is captured by value, so the settings do not depend on the config's lifetime.
  // For "exam ann fo" the kept text is "exam ann ", the word is "fo" and the completer receives "
  // nna maxe".
  settings.complete = [complete = config.replComplete](const std::string& left, const std::string&) {
    // The word is the longest run before the cursor without a blank or a tab.
    std::size_t start = left.size();
    while (start > 0 && left[start - 1] != ' ' && left[start - 1] != '\t') --start;
    const std::string before = left.substr(0, start);
    const std::string word = left.substr(start);
    // Reversal works on code points, since reversing bytes would break multibyte characters.
    std::u32string reversed = corvane::utf8::decode(before);
    std::reverse(reversed.begin(), reversed.end());
    std::vector<Candidate> candidates;
    // Without a completer the candidate list stays empty, and TAB just beeps.
    if (complete)
      for (auto& w : complete(corvane::utf8::encode(reversed), word)) candidates.push_back({w, w, true});
    return std::make_pair(before, std::move(candidates));
  };
  settings.historyFile = std::nullopt;
  settings.autoAddHistory = true;
  return settings;
}

// A missing replPrompt counts as an empty prompt, but replHandle is called unchecked and must be
// set. Outside an open session promptLine yields nothing, so the loop ends at once with "repl
// closed".
std::string loop(const ReplConfig& config) {
  for (;;) {
    const std::string prompt = config.replPrompt ? config.replPrompt() : std::string();
    const auto line = promptLine(prompt);
    if (!line) return "repl closed";
    const ReplStep step = config.replHandle(*line);
    if (const auto* stop = std::get_if<ReplStop>(&step)) return stop->text;
  }
}

std::string runRepl(const ReplConfig& config) {
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  std::cout << std::unitbuf;
  std::cout << config.replGreeting << '\n';
  // Declared before the session, which refers to it, so that it is destroyed after the session.
  const Settings settings = replSettings(config);
  // The variable is not used by name; its lifetime keeps the session innermost during loop and
  // closes it even if the handler throws.
  const auto session = openSession(settings);
  return loop(config);
}

std::optional<std::string> promptLine(const std::string& prompt) {
  if (!Session::innermost) return std::nullopt;
  return Session::innermost->readLine(prompt);
}

}  // namespace veyrin::repl
