/*
 * Reads standard input byte by byte and switches the terminal between its modes. g_original and
 * g_noted hold the one saved state: guardTerminal fills them, and releaseTerminal or the signal
 * handler writes that state back. KeyByKeyMode and readSecretLine both call guardTerminal before
 * changing a mode, so an interrupt during either does not leave the terminal without echo.
 */
#include "connector/console.hpp"

#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <iostream>

#include "connector/error.hpp"
#include "corvane/core/utf8.hpp"

namespace connector {

namespace {

termios g_original{};
volatile std::sig_atomic_t g_noted = 0;

void putOriginalBack() {
  if (g_noted) ::tcsetattr(STDIN_FILENO, TCSANOW, &g_original);
}

// With the default action back in place the signal is raised again, so the process still ends by
// that signal and its parent can see which one it was.
void onSignal(int signal) {
  putOriginalBack();
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

constexpr int kGuardedSignals[] = {SIGINT, SIGTERM, SIGHUP};

bool isTerminal() { return ::isatty(STDIN_FILENO) == 1; }

}  // namespace

std::optional<unsigned char> readInputByte() {
  unsigned char byte = 0;
  for (;;) {
    const ssize_t n = ::read(STDIN_FILENO, &byte, 1);
    if (n == 1) return byte;
    // A read broken off by a signal is repeated; otherwise it would look like the end of input.
    if (n < 0 && errno == EINTR) continue;
    return std::nullopt;
  }
}

std::optional<char32_t> readInputCharacter() {
  const auto lead = readInputByte();
  if (!lead) return std::nullopt;
  std::string bytes(1, static_cast<char>(*lead));
  // The lead byte gives the sequence length: 0xC3 means 2 bytes, 0xE2 means 3, 0xF0 means 4. Bytes
  // that cannot start a sequence, such as 0x80 or 0xFF, count as 1 and are left to the decoder.
  const std::size_t length = *lead < 0xC2 ? 1 : *lead < 0xE0 ? 2 : *lead < 0xF0 ? 3 : *lead < 0xF5 ? 4 : 1;
  while (bytes.size() < length) {
    const auto more = readInputByte();
    if (!more) return std::nullopt;
    bytes += static_cast<char>(*more);
  }
  std::size_t pos = 0;
  const char32_t c = corvane::utf8::next(bytes, pos);
  // If the decoder does not use up all the bytes read, the sequence was malformed and comes back
  // as one replacement character.
  return pos == bytes.size() ? c : corvane::utf8::kReplacement;
}

void guardTerminal() {
  if (g_noted || !isTerminal()) return;
  if (::tcgetattr(STDIN_FILENO, &g_original) != 0) return;
  // Set only after g_original is filled and before the handlers are installed, so a handler never
  // writes back an unfilled state.
  g_noted = 1;
  for (const int s : kGuardedSignals) std::signal(s, onSignal);
}

void releaseTerminal() {
  if (!g_noted) return;
  putOriginalBack();
  for (const int s : kGuardedSignals) std::signal(s, SIG_DFL);
  g_noted = 0;
}

KeyByKeyMode::KeyByKeyMode() {
  guardTerminal();
  if (!g_noted) return;
  termios t = g_original;
  // ISIG is left alone, so Ctrl-C still raises SIGINT and reaches onSignal. VMIN 1 with VTIME 0
  // makes a read wait for one byte without a time limit.
  t.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  ::tcsetattr(STDIN_FILENO, TCSANOW, &t);
}

KeyByKeyMode::~KeyByKeyMode() { releaseTerminal(); }

std::string readSecretLine(std::string_view prompt) {
  guardTerminal();
  // The state on entry, which may already be key-by-key mode, is what must return afterwards;
  // g_original would undo that mode as well.
  termios noted{};
  const bool terminal = isTerminal() && ::tcgetattr(STDIN_FILENO, &noted) == 0;
  std::cout << prompt << std::flush;
  struct EchoOff {
    bool on;
    termios noted;
    void restore() {
      if (on) ::tcsetattr(STDIN_FILENO, TCSANOW, &noted);
      // Clearing the flag keeps the destructor from restoring a second time after an explicit
      // call.
      on = false;
    }
    ~EchoOff() { restore(); }
  } echoOff{terminal, noted};
  if (terminal) {
    // Whole lines, so the key can be corrected with the terminal's own erase, but no echo.
    termios hidden = noted;
    hidden.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    hidden.c_lflag |= ICANON;
    ::tcsetattr(STDIN_FILENO, TCSANOW, &hidden);
  }
  std::string line;
  bool any = false;
  for (;;) {
    errno = 0;
    const auto byte = readInputByte();
    if (!byte) {
      if (!any) {
        // Taken before the restore and the output below can change errno; 0 means the input ended
        // without an error.
        const int error = errno;
        echoOff.restore();
        std::cout << '\n' << std::flush;
        throw Error(error ? std::string("cannot read the key: ") + std::strerror(error)
                          : std::string("end of input while reading the key"));
      }
      break;
    }
    any = true;
    if (*byte == '\n') break;
    line += static_cast<char>(*byte);
  }
  // Piped input may end its lines with CR LF, and the CR must not become part of the key.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  echoOff.restore();
  std::cout << '\n' << std::flush;
  return line;
}

std::u32string backspace(std::u32string buffer) {
  if (buffer.empty()) return buffer;
  buffer.pop_back();
  std::cout << "\b \b" << std::flush;
  return buffer;
}

void replHelp() {
  std::cout << "providers  list BYOK providers\n"
               "<provider> set a provider key, for example mirelant or openai\n"
               "status     show connector status\n"
               "serve      start http://127.0.0.1:48731\n"
               "quit       close the launcher\n"
            << std::flush;
}

}  // namespace connector
