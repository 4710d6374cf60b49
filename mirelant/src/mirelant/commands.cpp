/*
 * Answers a command from its word and arguments: go walks the table from the top and runs the
 * first row whose word and condition both match. The table joins the modules' rows in a fixed
 * order, so where conditions overlap the earlier row wins.
 */
#include "mirelant/commands.hpp"

#include "corvane/core/textform.hpp"
#include "mirelant/device_commands.hpp"
#include "mirelant/live_chat.hpp"
#include "mirelant/nim_boundary.hpp"

namespace mirelant {

bool noArgs(const Args& args) { return args.empty(); }
bool someArgs(const Args& args) { return !args.empty(); }

std::function<bool(const Args&)> exactly(std::size_t n) {
  return [n](const Args& args) { return args.size() == n; };
}

std::function<bool(const Args&)> notExactly(std::size_t n) {
  return [n](const Args& args) { return args.size() != n; };
}

std::function<std::string(const Args&)> answer(std::string text) {
  return [text = std::move(text)](const Args&) { return text; };
}

const std::vector<std::string>& commandList() {
  // Kept apart from the rows: a new command's word shows in --list only once it is added here.
  static const std::vector<std::string> words = {"--list",    "--self-test",      "--chat",          "--chat-file",
                                                 "--corvane", "cog-corvane-mode", "cog-nim-boundary"};
  return words;
}

std::vector<CommandRow> baseRows() {
  return {
      {"--list", noArgs, [](const Args&) { return corvane::textform::show(commandList()); }},
      {"--list", someArgs, answer("--list expects no arguments")},
      {"--self-test", noArgs, answer("mirelant self-test pass: Hello from MirelantLib")},
      {"--self-test", someArgs, answer("--self-test expects no arguments")},
  };
}

const std::vector<CommandRow>& commandTable() {
  static const std::vector<CommandRow> table = [] {
    std::vector<CommandRow> rows;
    // The braced list holds const vectors, so group is taken by copy, which lets its rows be moved
    // out.
    for (auto group : {baseRows(), chatRows(), deviceRows(), cogNimBoundaryRows()})
      for (auto& row : group) rows.push_back(std::move(row));
    return rows;
  }();
  return table;
}

std::string go(std::string_view word, const Args& args) {
  // The conditions for a word must cover every argument count between them, or a known word ends
  // in the unknown-option text.
  for (const auto& row : commandTable())
    if (row.word == word && row.when(args)) return row.run(args);
  return "unknown mirelant option: " + std::string(word);
}

}  // namespace mirelant
