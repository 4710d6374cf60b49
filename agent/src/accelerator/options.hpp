#pragma once
// The option grammar of the accelerator's command line: a word that begins with "--" opens an
// option whose values are the words up to the next such word. Entries stay in command-line
// order, never merged; every accessor reads the first entry of a name only.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace accelerator {

struct Options {
  std::vector<std::string> optionsPositional;
  std::vector<std::pair<std::string, std::vector<std::string>>> optionsNamed;
};

Options parseOptions(const std::vector<std::string>& words);
bool isPrefix(std::string_view prefix, std::string_view text);
// Comma-separated paths: empty pieces dropped, normalised, first occurrences, code-point order.
std::vector<std::string> parsePaths(std::string_view text);

std::optional<std::string> optionValue(std::string_view name, const Options& options);
std::optional<std::string> optionMaybeText(std::string_view name, const Options& options);
std::string optionText(std::string_view name, const Options& options);
std::string optionTextDefault(const std::string& fallback, std::string_view name, const Options& options);
std::vector<std::string> optionMany(std::string_view name, const Options& options,
                                    const std::vector<std::string>& fallback);
// True only for an entry without values.
bool optionFlag(std::string_view name, const Options& options);
std::optional<std::vector<std::string>> optionMaybePaths(std::string_view name, const Options& options);
// The first value as written; else the file named by "<name>-file", read whole and trimmed
// (a read failure raises AcceleratorError); else "" or none.
std::string optionTextIO(std::string_view name, const Options& options);
std::optional<std::string> optionMaybeTextIO(std::string_view name, const Options& options);

}  // namespace accelerator
