#include "frobbits/workflow/store/codec.hpp"

#include <stdexcept>

#include "corvane/core/files.hpp"
#include "corvane/core/paths.hpp"
#include "frobbit/pallex_client.hpp"

namespace frobbits::workflow::store {

std::string workflowField(std::string_view field) {
  std::string out(field);
  for (char& c : out)
    if (c == '\t' || c == '\n' || c == '\r') c = ' ';
  return out;
}

std::string joinTabs(const std::vector<std::string>& fields) {
  std::string out;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i) out += '\t';
    out += workflowField(fields[i]);
  }
  return out;
}

std::vector<std::string> splitOn(char separator, std::string_view text) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (;;) {
    const std::size_t at = text.find(separator, start);
    if (at == std::string_view::npos) {
      fields.emplace_back(text.substr(start));
      return fields;
    }
    fields.emplace_back(text.substr(start, at - start));
    start = at + 1;
  }
}

std::vector<std::string> splitTabs(std::string_view row) { return splitOn('\t', row); }

corvane::Result<std::string> ensureLedger(std::string_view fileName, std::string_view header) {
  auto located = frobbit::frobbitsRootEntry(fileName);
  if (!located) return corvane::fail(located.error());
  const std::string& path = located.value();
  if (auto made = corvane::files::ensureDirectory(corvane::paths::directoryPart(path)); !made)
    throw std::runtime_error(made.error());
  if (corvane::files::pathExists(path)) return path;
  // Created whole or not at all, and never over a file that another command made meanwhile.
  if (auto created = corvane::files::createFileAtomic(path, std::string(header) + "\n"); !created)
    throw std::runtime_error(created.error());
  return path;
}

}  // namespace frobbits::workflow::store
