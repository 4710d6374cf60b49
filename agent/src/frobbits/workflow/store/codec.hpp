#pragma once
// Frobbits.Workflow.Store.Codec: the one tab-separated ledger codec of the agent. It says where
// a ledger lies (under the evaluation root), how it comes into being with its header line, how
// it is rewritten, appended to and read, how a field, a row and a list field are written and
// split again, how integer fields are read back, which lines of the workflow ledgers are header
// lines, how time stamps are made, and the content digest that ids and hashes are built on.
//
// Every rewrite goes through the locked update of libs/core and every append through its locked
// append, so a crash or a second command never leaves a half-written row, a row glued to the
// last line, or a row lost between a read and the rewrite that follows it. A missing evaluation
// root is a message; every other failure is the file system's and is thrown.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "corvane/core/digest.hpp"
#include "corvane/core/files.hpp"
#include "corvane/core/result.hpp"
#include "corvane/core/text.hpp"

namespace frobbits::workflow::store {

// --- rows and fields ---

// Every TAB, LF and CR becomes one blank; nothing else changes, so the length stays.
std::string workflowField(std::string_view field);
// The fields cleaned and joined with one TAB between neighbours (no fields: the empty text).
std::string joinTabs(const std::vector<std::string>& fields);
// The elements joined with one "," between neighbours, neither cleaned nor escaped (no
// elements: the empty text). The row's joinTabs cleans the result with the other fields.
std::string joinList(const std::vector<std::string>& elements);
// The texts joined with one separator between neighbours, not cleaned (none: the empty text).
std::string joinOn(char separator, const std::vector<std::string>& texts);
// The fields between the separators: one more than there are separators, empty ones kept
// (the empty text is one empty field).
std::vector<std::string> splitOn(char separator, std::string_view text);
// splitOn with TAB.
std::vector<std::string> splitTabs(std::string_view row);
// The elements of a list field: none for the empty text, otherwise splitOn with ",".
std::vector<std::string> splitList(std::string_view field);

// An integer field: white space may precede one integer literal (a sign, parentheses, 0x and
// 0o allowed), nothing may follow it, and a literal beyond 64 bits is taken modulo 2^64.
std::optional<std::int64_t> readWorkflowInt(std::string_view field);

// Whether a line of a workflow ledger is a data row: not empty, and not a header line, which
// begins with "workflow-id" or "transition-id" followed directly by a TAB.
bool activeRow(std::string_view line);

// The records of a workflow ledger's lines: every line that activeRow takes and `parse` reads,
// in order. The data rows that `parse` refuses go to `dropped` when it is given.
template <class Parse>
auto mapMaybeRows(const std::vector<std::string_view>& lines, const Parse& parse,
                  std::vector<std::string_view>* dropped = nullptr) {
  std::vector<typename decltype(parse(std::string_view{}))::value_type> records;
  for (const auto line : lines) {
    if (!activeRow(line)) continue;
    if (auto record = parse(line)) records.push_back(std::move(*record));
    else if (dropped) dropped->push_back(line);
  }
  return records;
}

// The ledger digest is the one of libs/core.
using corvane::contentDigest;

// The current UTC time to the second, "%Y-%m-%dT%H:%M:%SZ", from the one clock.
std::string currentWorkflowStamp();

// --- ledger files ---

// The evaluation root joined with the file name, or the root's message. Creates nothing.
corvane::Result<std::string> workflowStorePath(std::string_view fileName);

// The ledger's full path under the evaluation root, or the root's message. Creates the
// ledger's folder, and the file holding the header line and a line feed when it is missing;
// an existing file is never touched. Something other than a regular file in the ledger's place
// is refused with "<path>: not a regular file".
corvane::Result<std::string> ensureLedger(std::string_view fileName, std::string_view header);

// The ledger (ensured first, so a missing one is created with its header) as its whole text,
// CRLF read as LF.
corvane::Result<std::string> readLedger(std::string_view fileName, std::string_view header);

// Replaces the ledger's contents with the header line and the rows, each ending in a line
// end. The rows come from joinTabs, so they hold no line end.
corvane::Result<void> writeLedger(std::string_view fileName, std::string_view header,
                                  const std::vector<std::string>& rows);

// Adds one row at the end of the ledger (ensured first), on a line of its own even when the
// file lacked its last line end.
// `rule` says whether an existing empty file gets the header first (the ledger is ensured, so
// only such a file could): OnCreate leaves every existing file as it stands.
corvane::Result<void> appendLedger(std::string_view fileName, std::string_view header, std::string_view row,
                                   corvane::files::HeaderRule rule = corvane::files::HeaderRule::MissingOrEmpty);

// Read, decide and append of one append-only ledger under a single lock (the ledger ensured
// first): `decide` sees the ledger's whole text as stored (the header line included) and the
// row is added only when it returns true, so a test against the stored rows and the row it lets
// in are one step and two commands recording one key never both append it. True when added.
corvane::Result<bool> appendLedgerIf(std::string_view fileName, std::string_view header,
                                     const std::function<bool(std::string_view text)>& decide, std::string_view row);

// One change of a rewritten ledger. It is given the ledger's whole text (CRLF read as LF, the
// header line included) and fills `rows` with every row the ledger is to hold after its header
// line. It returns true to write them, false to leave the file exactly as it is, or a message,
// which leaves the file as it was and is returned by updateLedger.
using LedgerChange = std::function<corvane::Result<bool>(std::string_view text, std::vector<std::string>& rows)>;

// Read, change and rewrite of one ledger under a single lock: the ledger is ensured, then read,
// changed and rewritten inside the locked update, so no row written meanwhile by another
// command is lost.
corvane::Result<void> updateLedger(std::string_view fileName, std::string_view header, const LedgerChange& change);

// A change of a store whose reader skips the lines it cannot read: besides the rows, it names
// those lines of the text (views into it), which the rewrite would otherwise lose.
using LedgerChangeDropping = std::function<corvane::Result<bool>(std::string_view text, std::vector<std::string>& rows,
                                                                 std::vector<std::string_view>& dropped)>;
// As above; when the change writes and has dropped lines, they are first appended, as read, to
// "<ledger>.dropped" beside the ledger (never rewritten, read by no command), and standard error
// gets one line: "warning: <ledger>: <n> unreadable line(s) moved to <ledger>.dropped".
corvane::Result<void> updateLedger(std::string_view fileName, std::string_view header,
                                   const LedgerChangeDropping& change);

// The whole text of a file, CRLF read as LF, the file closed on return. A file that cannot be
// read throws.
std::string readStrict(const std::string& path);

// The records of a whole workflow ledger (read with readLedger, so created when missing) by
// mapMaybeRows, or the codec's message.
template <class Parse>
auto readLedgerRows(std::string_view fileName, std::string_view header, const Parse& parse)
    -> corvane::Result<decltype(mapMaybeRows(std::vector<std::string_view>{}, parse))> {
  auto text = readLedger(fileName, header);
  if (!text) return corvane::fail(text.error());
  return mapMaybeRows(corvane::lineFeedLines(text.value()), parse);
}

}  // namespace frobbits::workflow::store
