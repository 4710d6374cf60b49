/*
 * Edits one command line in a terminal, taking a character at a time and doing its own echo. The
 * line is held as UTF-32 code points, passed through complete or backspace on the matching keys,
 * and encoded to UTF-8 for output and for the caller. Key entry is separate: it reads a secret
 * line and hands it to the configuration store.
 */
#include "connector/line_editor.hpp"

#include <iostream>
#include <vector>

#include "connector/config_store.hpp"
#include "connector/console.hpp"
#include "connector/providers.hpp"
#include "corvane/core/utf8.hpp"

namespace connector {

namespace {

// complete does not receive the prompt, so this text must stay equal to the one replLoop passes to
// readReplLine.
constexpr std::string_view kRedrawPrompt = "corvane> ";

}  // namespace

std::string readReplLine(std::string_view prompt) {
  std::cout << prompt << std::flush;
  std::u32string buffer;
  for (;;) {
    const auto c = readInputCharacter();
    if (!c) {
      std::cout << '\n' << std::flush;
      // Anything typed so far is dropped, and the returned word makes the command loop end instead
      // of reading a finished input again and again.
      return "quit";
    }
    switch (*c) {
      case U'\n':
      case U'\r':
        std::cout << '\n' << std::flush;
        return corvane::utf8::encode(buffer);
      case U'\b':
      case 0x7F:
        buffer = backspace(std::move(buffer));
        break;
      case U'\t':
        buffer = complete(std::move(buffer));
        break;
      default:
        std::cout << corvane::utf8::encode(*c) << std::flush;
        buffer += *c;
    }
  }
}

std::u32string complete(std::u32string buffer) {
  const std::string typed = corvane::utf8::encode(buffer);
  std::vector<std::string_view> matches;
  for (const auto word : replCommands)
    if (word.starts_with(typed)) matches.push_back(word);
  // The whole buffer is the prefix, so "status x" matches nothing, while an empty buffer matches
  // all sixteen words.
  if (matches.empty()) return buffer;
  // "st" matches only "status", so "atus" is written after it. "s" matches "status" and "serve"
  // and goes to the listing, as does a fully typed "status", which has nothing left to add.
  if (matches.size() == 1 && matches[0].size() > typed.size()) {
    std::cout << matches[0].substr(typed.size()) << std::flush;
    return corvane::utf8::decode(matches[0]);
  }
  std::string listing = "\n";
  for (std::size_t i = 0; i < matches.size(); ++i) {
    if (i > 0) listing += ' ';
    listing += matches[i];
  }
  listing += '\n';
  listing += kRedrawPrompt;
  listing += typed;
  std::cout << listing << std::flush;
  return buffer;
}

void configureProviderInteractive(std::string_view provider) {
  const std::string entry = readSecretLine(std::string(provider) + " API key: ");
  // Trimming serves only this blank test; the entry itself is passed on untrimmed. A blank entry
  // stores nothing.
  if (trim(entry).empty()) {
    std::cout << provider << " key unchanged.\n" << std::flush;
    return;
  }
  configureProvider(provider, entry);
}

}  // namespace connector
