#pragma once
// Frobbits.Notebook: the design notebook, short notes of design and snippet knowledge, each tied
// to a firm workflow, an evidence reference and an earlier note it replaces, kept in the ledger
// "design-notebook.tsv" under the evaluation root. The ledger and its rows, the two commands
// `notebook` and `notebook-record`, and the notebook's memory candidates for queries that ask
// for plans.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "corvane/core/result.hpp"
#include "corvane/core/textform.hpp"
#include "frobbits/workflow/types.hpp"
#include "ring/memory/types.hpp"

namespace frobbits {

// One note; the fields are the ledger's columns in order.
struct NotebookEntry {
  std::string notebookId;
  std::string notebookKind;
  std::string notebookStatus;      // "active", or "superseded" once a later note replaces it
  std::string notebookWorkflow;    // a workflow id, or "none"
  std::string notebookEvidence;    // an evidence reference, or "none"
  std::string notebookSupersedes;  // the id of the note it replaces, or "none"
  std::string notebookContent;
  std::string notebookHash;  // contentDigest of the content, signed decimal
  std::string notebookStamp;  // UTC "%Y-%m-%dT%H:%M:%SZ"
};
CORVANE_RECORD(NotebookEntry, notebookId, notebookKind, notebookStatus, notebookWorkflow, notebookEvidence,
               notebookSupersedes, notebookContent, notebookHash, notebookStamp)

// --- the ledger ---
// The nine column names joined by TAB, without a line end.
extern const std::string notebookHeader;
inline constexpr std::string_view notebookFileName = "design-notebook.tsv";

// The ledger's path, created with its header line when missing; the root's message.
corvane::Result<std::string> ensureNotebookStore();
// The nine fields, each with TAB, LF and CR turned into blanks, joined by TAB.
std::string renderEntry(const NotebookEntry& entry);
// A row of exactly nine cells; nothing for the header line (the whole line equal to it, so a
// note whose id is "entry-id" still reads back) or any other line.
std::optional<NotebookEntry> parseEntry(std::string_view line);
std::vector<NotebookEntry> mapMaybeEntry(const std::vector<std::string_view>& lines);
// Every note of the ledger in file order (the ledger created when missing); the root's message.
corvane::Result<std::vector<NotebookEntry>> readNotebook();

// --- the commands ---
// "  <id> kind=<k> status=<s> workflow=<w> evidence=<e> supersedes=<p>".
std::string renderDisplay(const NotebookEntry& entry);
// `notebook`: "design-notebook:" and a display line per note, oldest stamp first.
std::string notebookRoute();
// `notebook-record <id> <kind> <workflow> <evidence> <supersedes> <content...>`: the new note
// under the header, in place of every note of its id, and the note it supersedes marked; the
// whole ledger rewritten under its lock.
std::string notebookRecordRoute(const std::vector<std::string>& words);

// --- memory candidates ---
// A to Z become a to z; every other character stays.
char32_t lower(char32_t c);
// The text folded by `lower`.
std::string lowerText(std::string_view text);
// The words of a query text: folded, split at white space, words under three characters dropped.
std::vector<std::string> queryWords(std::string_view queryText);
// No query words, or one of them inside "<id> <kind> <content>" folded.
bool matches(std::string_view queryText, const NotebookEntry& entry);
// Superseded; else confirmed by a completed workflow of the note's workflow id; else proposed
// without evidence ("none" or empty); else landed.
ring::TrustClass entryTrust(const std::vector<workflow::AccelerateWorkflow>& workflows, const NotebookEntry& entry);
ring::MemoryCandidate entryCandidate(const std::vector<workflow::AccelerateWorkflow>& workflows,
                                     const NotebookEntry& entry);
// The matching notes in ledger order, at most the query's maximum; both ledgers are read (and
// created) on every call, and a notebook that cannot be read gives none.
std::vector<ring::MemoryCandidate> notebookCandidates(const ring::MemoryQuery& query);

}  // namespace frobbits
