/*
 * Turns records into tab-separated rows and back, and does the file work for the ledgers that hold
 * them. The functions that read or change a ledger by name first call ensureLedger for its path
 * and then do one operation from the core file library. Failures take two ways out: a root that
 * cannot be located, a ledger path that is not a regular file, or a change that refuses comes back
 * as a message, while failed reads, writes and creations are thrown as runtime_error. Callers need
 * to be ready for both.
 */
#include "frobbits/workflow/store/codec.hpp"

#include <optional>
#include <stdexcept>

#include "corvane/core/clock.hpp"
#include "corvane/core/files.hpp"
#include "corvane/core/intlex.hpp"
#include "corvane/core/paths.hpp"
#include "frobbit/pallex_client.hpp"

namespace frobbits::workflow::store {

// Keeps a row splittable: a TAB inside free text would add a field, and a line end would cut the
// row in two. The replacement cannot be reversed, so "a", TAB, "b" reads back as "a b".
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
      // The rest after the last separator is a field even when it is empty, so "a,,b" gives three
      // fields and "a," gives two. This lets the parsers check an exact field count when the last
      // columns are blank.
      fields.emplace_back(text.substr(start));
      return fields;
    }
    fields.emplace_back(text.substr(start, at - start));
    start = at + 1;
  }
}

std::string joinOn(char separator, const std::vector<std::string>& texts) {
  std::string out;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (i) out += separator;
    out += texts[i];
  }
  return out;
}

// Elements must hold no comma, because splitList cuts at each one: a single element "a,b" would
// read back as two.
std::string joinList(const std::vector<std::string>& elements) { return joinOn(',', elements); }

std::vector<std::string> splitTabs(std::string_view row) { return splitOn('\t', row); }

std::vector<std::string> splitList(std::string_view field) {
  // Without this test splitOn would return one empty element, and a stage stored with no
  // dependencies would come back with a dependency named "".
  if (field.empty()) return {};
  return splitOn(',', field);
}

std::optional<std::int64_t> readWorkflowInt(std::string_view field) {
  return corvane::intlex::readInteger(field, corvane::intlex::IntMode::LedgerInteger);
}

bool activeRow(std::string_view line) {
  // The TAB is part of the prefix, so a data row whose id merely begins with the same letters,
  // such as "workflow-id-7", still counts as data.
  return !line.empty() && !line.starts_with("workflow-id\t") && !line.starts_with("transition-id\t");
}

std::string currentWorkflowStamp() { return corvane::clock::nowStamp(); }

corvane::Result<std::string> workflowStorePath(std::string_view fileName) { return frobbit::frobbitsRootEntry(fileName); }

corvane::Result<std::string> ensureLedger(std::string_view fileName, std::string_view header) {
  auto located = workflowStorePath(fileName);
  // The root's message is returned before any folder or file has been created.
  if (!located) return corvane::fail(located.error());
  const std::string& path = located.value();
  if (auto made = corvane::files::ensureDirectory(corvane::paths::directoryPart(path)); !made)
    throw std::runtime_error(made.error());
  // A folder, a pipe or a device in a ledger's place would block or flood the command.
  auto exists = corvane::files::regularFileOrMissing(path);
  if (!exists) return corvane::fail(exists.error());
  // An existing file is accepted by its type alone; its first line is not compared with the given
  // header.
  if (exists.value()) return path;
  // Created whole or not at all, and never over a file that another command made meanwhile.
  if (auto created = corvane::files::createFileAtomic(path, std::string(header) + "\n"); !created)
    throw std::runtime_error(created.error());
  return path;
}

namespace {

std::string ledgerText(std::string_view header, const std::vector<std::string>& rows) {
  // Adds up the final size first so the text is built in one allocation, counting one line feed
  // per line. A header of 5 bytes with rows of 3 and 4 gives 6 + 4 + 5 = 15.
  std::size_t size = header.size() + 1;
  for (const auto& row : rows) size += row.size() + 1;
  std::string text;
  text.reserve(size);
  text.append(header).push_back('\n');
  for (const auto& row : rows) text.append(row).push_back('\n');
  return text;
}

}  // namespace

corvane::Result<std::string> readLedger(std::string_view fileName, std::string_view header) {
  auto path = ensureLedger(fileName, header);
  if (!path) return path;
  return readStrict(path.value());
}

// Does not look at the old contents, so it suits callers that supply the complete set of rows. A
// change worked out from the stored rows belongs in updateLedger, which reads and writes under one
// lock.
corvane::Result<void> writeLedger(std::string_view fileName, std::string_view header,
                                  const std::vector<std::string>& rows) {
  auto path = ensureLedger(fileName, header);
  if (!path) return corvane::fail(path.error());
  if (auto written = corvane::files::writeFileAtomic(path.value(), ledgerText(header, rows)); !written)
    throw std::runtime_error(written.error());
  return corvane::success();
}

corvane::Result<void> appendLedger(std::string_view fileName, std::string_view header, std::string_view row,
                                   corvane::files::HeaderRule rule) {
  auto path = ensureLedger(fileName, header);
  if (!path) return corvane::fail(path.error());
  if (auto appended = corvane::files::lockedAppend(path.value(), row, header, rule); !appended)
    throw std::runtime_error(appended.error());
  return corvane::success();
}

corvane::Result<bool> appendLedgerIf(std::string_view fileName, std::string_view header,
                                     const std::function<bool(std::string_view text)>& decide, std::string_view row) {
  auto path = ensureLedger(fileName, header);
  if (!path) return corvane::fail(path.error());
  auto appended = corvane::files::lockedAppendIf(path.value(), decide, row, header);
  if (!appended) throw std::runtime_error(appended.error());
  return appended.value();
}

corvane::Result<void> updateLedger(std::string_view fileName, std::string_view header, const LedgerChange& change) {
  // Wraps the simpler kind of change for the overload below. The list of dropped lines stays
  // empty, so a line that such a change leaves out of its rows is not kept anywhere.
  return updateLedger(fileName, header,
                      [&](std::string_view text, std::vector<std::string>& rows, std::vector<std::string_view>&) {
                        return change(text, rows);
                      });
}

corvane::Result<void> updateLedger(std::string_view fileName, std::string_view header,
                                   const LedgerChangeDropping& change) {
  auto path = ensureLedger(fileName, header);
  if (!path) return corvane::fail(path.error());
  // The change's message is an expected outcome; anything else the update reports is the file system's.
  std::optional<std::string> refused;
  auto updated = corvane::files::lockedUpdate(path.value(), [&](std::string& contents) -> corvane::Result<void> {
    // The views in `dropped` point into this copy, not into `contents`, so it has to live until
    // keepDroppedLines has run.
    const std::string text = corvane::files::crlfToLf(contents);
    std::vector<std::string> rows;
    std::vector<std::string_view> dropped;
    auto changed = change(text, rows, dropped);
    if (!changed) {
      // Stored outside the callback as well, so that the code after the update can tell a refusal
      // by the change from a failure of the file system.
      refused = changed.error();
      return corvane::fail(changed.error());
    }
    if (changed.value()) {
      // Kept beside the ledger under its lock, before the rewrite that leaves them out.
      if (auto kept = corvane::files::keepDroppedLines(path.value(), dropped); !kept)
        throw std::runtime_error(kept.error());
      contents = ledgerText(header, rows);
    } else if (contents.empty()) {
      // Left alone, but never as an empty file: a ledger always holds its header line.
      contents = ledgerText(header, {});
    }
    return corvane::success();
  });
  // Must come before the test of `updated`: the refusal was also given to lockedUpdate as a
  // failure, and testing that first could throw what should be returned as a message.
  if (refused) return corvane::fail(*refused);
  if (!updated) throw std::runtime_error(updated.error());
  return corvane::success();
}

std::string readStrict(const std::string& path) {
  auto text = corvane::files::readText(path);
  if (!text) throw std::runtime_error(text.error());
  return std::move(text.value());
}

}  // namespace frobbits::workflow::store
