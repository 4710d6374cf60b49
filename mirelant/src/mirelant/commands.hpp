#pragma once
// Mirelant.go: the command table. A row is a command word, a condition on the arguments and
// the handler that yields the one result text. The word is matched exactly (case-sensitive,
// no trimming, no prefixes) before the arguments are looked at; a word no row names gives
// "unknown mirelant option: " and the word alone. Usage texts and refusals are ordinary
// results. Each command module contributes its own rows.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace mirelant {

using Args = std::vector<std::string>;

struct CommandRow {
  std::string_view word;
  std::function<bool(const Args&)> when;
  std::function<std::string(const Args&)> run;
};

// Conditions on the argument count the rows use.
bool noArgs(const Args& args);
bool someArgs(const Args& args);
std::function<bool(const Args&)> exactly(std::size_t n);
std::function<bool(const Args&)> notExactly(std::size_t n);
// A row that answers with a fixed text.
std::function<std::string(const Args&)> answer(std::string text);

// The seven words `--list` prints, held by the table itself.
const std::vector<std::string>& commandList();
// The rows of `--list` and `--self-test`.
std::vector<CommandRow> baseRows();
// The whole table, every module's rows.
const std::vector<CommandRow>& commandTable();

std::string go(std::string_view word, const Args& args);

}  // namespace mirelant
