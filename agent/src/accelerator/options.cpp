/*
 * Splits command-line words into positional words and named options, and reads typed values back
 * out of the result. parseOptions builds the Options once; the accessors then look up an entry
 * through firstEntry, mostly by way of optionValue, and differ in what they return when no value
 * is found. Names are stored and compared with their leading dashes.
 */
#include "accelerator/options.hpp"

#include <algorithm>

#include "accelerator/cli_helpers.hpp"
#include "accelerator/error.hpp"
#include "corvane/core/files.hpp"
#include "corvane/core/text.hpp"

namespace accelerator {

namespace {

const std::vector<std::string>* firstEntry(std::string_view name, const Options& options) {
  for (const auto& [word, values] : options.optionsNamed) {
    if (word == name) return &values;
  }
  return nullptr;
}

bool opensOption(std::string_view word) { return isPrefix("--", word); }

}  // namespace

bool isPrefix(std::string_view prefix, std::string_view text) { return corvane::isPrefixOf(prefix, text); }

// The words a --x 1 2 --y give the positional word a, --x with the values 1 and 2, and --y with
// none. An option takes every following word up to the next one, so positional words can only
// stand before the first option.
Options parseOptions(const std::vector<std::string>& words) {
  Options out;
  std::size_t i = 0;
  while (i < words.size()) {
    if (!opensOption(words[i])) {
      out.optionsPositional.push_back(words[i++]);
      continue;
    }
    std::pair<std::string, std::vector<std::string>> entry{words[i++], {}};
    while (i < words.size() && !opensOption(words[i])) entry.second.push_back(words[i++]);
    out.optionsNamed.push_back(std::move(entry));
  }
  return out;
}

std::vector<std::string> parsePaths(std::string_view text) {
  std::vector<std::string> out;
  for (const auto& piece : splitComma(text)) {
    if (corvane::trim(piece).empty()) continue;
    std::string path = normalisePath(piece);
    // Repeats are compared after normalising, so two spellings of the same path that normalise
    // alike are kept once.
    if (std::find(out.begin(), out.end(), path) == out.end()) out.push_back(std::move(path));
  }
  std::sort(out.begin(), out.end());  // unsigned bytes: code-point order for UTF-8
  return out;
}

std::optional<std::string> optionValue(std::string_view name, const Options& options) {
  const auto* values = firstEntry(name, options);
  // A missing option and one without values look the same here; only optionFlag tells them apart.
  // With --x --x 5 the first entry counts, so there is no value.
  if (!values || values->empty()) return std::nullopt;
  return values->front();
}

std::optional<std::string> optionMaybeText(std::string_view name, const Options& options) {
  return optionValue(name, options);
}

std::string optionText(std::string_view name, const Options& options) {
  return optionValue(name, options).value_or("");
}

std::string optionTextDefault(const std::string& fallback, std::string_view name, const Options& options) {
  return optionValue(name, options).value_or(fallback);
}

std::vector<std::string> optionMany(std::string_view name, const Options& options,
                                    const std::vector<std::string>& fallback) {
  const auto* values = firstEntry(name, options);
  if (!values || values->empty()) return fallback;
  return *values;
}

bool optionFlag(std::string_view name, const Options& options) {
  const auto* values = firstEntry(name, options);
  return values && values->empty();
}

std::optional<std::vector<std::string>> optionMaybePaths(std::string_view name, const Options& options) {
  const auto value = optionValue(name, options);
  // An absent option gives none, while a value such as "," gives an empty list.
  if (!value) return std::nullopt;
  return parsePaths(*value);
}

std::optional<std::string> optionMaybeTextIO(std::string_view name, const Options& options) {
  // An empty string is still a value, so it is returned and the file option is not consulted.
  if (auto value = optionValue(name, options)) return value;
  // For the name --notes this looks up --notes-file.
  const auto file = optionValue(std::string(name) + "-file", options);
  if (!file) return std::nullopt;
  auto text = corvane::files::readFile(*file);
  if (!text) throw AcceleratorError(text.error());
  return corvane::trim(*text);
}

std::string optionTextIO(std::string_view name, const Options& options) {
  return optionMaybeTextIO(name, options).value_or("");
}

}  // namespace accelerator
