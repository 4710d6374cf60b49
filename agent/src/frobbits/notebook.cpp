/*
 * Keeps design notes as ledger rows and serves them as a sorted listing and as memory candidates
 * with a trust class. Recording a note rebuilds the row list inside updateLedger's callback: the
 * new row goes first, older rows of the same id are dropped and the superseded note changes
 * status. All reading goes through parseEntry, so listing, candidates and the rewrite itself see
 * just the rows that parse. Candidates also read the workflow ledger, because a note's trust
 * depends on the state of its workflow.
 */
#include "frobbits/notebook.hpp"

#include <algorithm>

#include "corvane/core/text.hpp"
#include "corvane/core/utf8.hpp"
#include "corvane/core/words.hpp"
#include "frobbits/workflow/store/codec.hpp"
#include "frobbits/workflow/store/current.hpp"

namespace frobbits {

namespace codec = workflow::store;

const std::string notebookHeader = "entry-id\tkind\tstatus\tworkflow\tevidence\tsupersedes\tcontent\thash\tstamp";

namespace {

// The order here must match notebookHeader and the positional fill in parseEntry; swapping two
// columns in one place alone would still parse, with the values in the wrong fields.
std::vector<std::string> entryFields(const NotebookEntry& e) {
  return {e.notebookId,         e.notebookKind,    e.notebookStatus, e.notebookWorkflow, e.notebookEvidence,
          e.notebookSupersedes, e.notebookContent, e.notebookHash,   e.notebookStamp};
}

// Puts one blank before every word but the first; an empty range gives an empty string.
std::string joinWords(std::vector<std::string>::const_iterator first, std::vector<std::string>::const_iterator last) {
  std::string out;
  for (auto it = first; it != last; ++it) {
    if (it != first) out += ' ';
    out += *it;
  }
  return out;
}

}  // namespace

corvane::Result<std::string> ensureNotebookStore() { return codec::ensureLedger(notebookFileName, notebookHeader); }

std::string renderEntry(const NotebookEntry& entry) { return codec::joinTabs(entryFields(entry)); }

std::optional<NotebookEntry> parseEntry(std::string_view line) {
  if (line == notebookHeader) return std::nullopt;
  auto cells = codec::splitTabs(line);
  if (cells.size() != 9) return std::nullopt;
  return NotebookEntry{std::move(cells[0]), std::move(cells[1]), std::move(cells[2]),
                       std::move(cells[3]), std::move(cells[4]), std::move(cells[5]),
                       std::move(cells[6]), std::move(cells[7]), std::move(cells[8])};
}

std::vector<NotebookEntry> mapMaybeEntry(const std::vector<std::string_view>& lines) {
  std::vector<NotebookEntry> entries;
  for (const auto line : lines)
    if (auto entry = parseEntry(line)) entries.push_back(std::move(*entry));
  return entries;
}

corvane::Result<std::vector<NotebookEntry>> readNotebook() {
  auto text = codec::readLedger(notebookFileName, notebookHeader);
  if (!text) return corvane::fail(text.error());
  // The lines are views into `text`; the entries own their strings, so they may outlive it.
  return mapMaybeEntry(corvane::lineFeedLines(text.value()));
}

std::string renderDisplay(const NotebookEntry& e) {
  return "  " + e.notebookId + " kind=" + e.notebookKind + " status=" + e.notebookStatus + " workflow=" +
         e.notebookWorkflow + " evidence=" + e.notebookEvidence + " supersedes=" + e.notebookSupersedes;
}

std::string notebookRoute() {
  auto entries = readNotebook();
  if (!entries) return "notebook: unavailable\nerror: " + entries.error();
  // Sorts the copy just read; the ledger on disk keeps its own order, latest record first.
  auto& list = entries.value();
  // Byte order of UTF-8 is code-point order; equal stamps keep their ledger order.
  std::stable_sort(list.begin(), list.end(),
                   [](const NotebookEntry& a, const NotebookEntry& b) { return a.notebookStamp < b.notebookStamp; });
  std::string out = "design-notebook:\n";
  for (const auto& entry : list) out.append(renderDisplay(entry)).push_back('\n');
  return out;
}

std::string notebookRecordRoute(const std::vector<std::string>& words) {
  // Five fixed words and at least one word of content. The fields are positional, so a value that
  // does not apply has to be given as "none" and cannot be left out.
  if (words.size() < 6)
    return "notebook-record expects <id> <kind> <workflow-or-none> <evidence-or-none> <supersedes-or-none> "
           "<content...>";
  if (auto root = ensureNotebookStore(); !root) return "notebook-record: unavailable\nerror: " + root.error();
  const std::string stamp = codec::currentWorkflowStamp();
  // The check above guarantees at least one word from index 5 on. Content that arrives as "a b" in
  // one word or as two words joins to the same text and so gets the same hash.
  const std::string content = joinWords(words.begin() + 5, words.end());
  const NotebookEntry fresh{words[0], words[1], "active", words[2], words[3], words[4], content,
                            codec::contentDigest(content), stamp};
  const std::string& supersedes = fresh.notebookSupersedes;
  // The notes are read under the ledger's lock, so a note recorded meanwhile is kept.
  auto updated = codec::updateLedger(notebookFileName, notebookHeader,
                                     [&](std::string_view text, std::vector<std::string>& rows) -> corvane::Result<bool> {
                                       // The new row goes in before the old ones, which puts it
                                       // directly under the header. With rows n2, n1 and a new n3
                                       // that supersedes n1, the result is n3 active, n2
                                       // unchanged, n1 superseded.
                                       rows.push_back(renderEntry(fresh));
                                       for (auto entry : mapMaybeEntry(corvane::lineFeedLines(text))) {
                                         // Dropping the old row makes recording a known id a
                                         // replacement, and the note comes back as active. The
                                         // test comes before the superseding one, so a note that
                                         // names itself is simply replaced.
                                         if (entry.notebookId == fresh.notebookId) continue;
                                         // "none" and empty mean no predecessor; without this
                                         // guard a note whose id is "none" would be marked by
                                         // every record that replaces nothing.
                                         if (!supersedes.empty() && supersedes != "none" &&
                                             entry.notebookId == supersedes)
                                           entry.notebookStatus = "superseded";
                                         rows.push_back(renderEntry(entry));
                                       }
                                       return true;
                                     });
  if (!updated) return "notebook-record: failed\nerror: " + updated.error();
  return corvane::joinLines({"notebook-record: ok", "entry-id: " + fresh.notebookId, "kind: " + fresh.notebookKind,
                             "workflow: " + fresh.notebookWorkflow, "hash: " + fresh.notebookHash});
}

// Upper and lower case lie 32 apart in ASCII: 'Q' is 81 and becomes 113, 'q'.
char32_t lower(char32_t c) { return c >= U'A' && c <= U'Z' ? c + 32 : c; }

std::string lowerText(std::string_view text) {
  std::string out(text);
  // Going byte by byte leaves UTF-8 intact, since the bytes of a multi-byte character all lie
  // outside A to Z.
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return out;
}

// "Add GPU io path" gives "add", "gpu" and "path". The length is counted in characters, not bytes,
// so a short word with accents is not kept for its longer encoding.
std::vector<std::string> queryWords(std::string_view queryText) {
  std::vector<std::string> words;
  for (auto& word : corvane::splitWords(lowerText(queryText)))
    if (corvane::utf8::count(word) >= 3) words.push_back(std::move(word));
  return words;
}

namespace {

bool matchesWords(const std::vector<std::string>& words, const NotebookEntry& entry) {
  // A query made up of short words only, such as "an io", ends up here with no words and so
  // matches every note.
  if (words.empty()) return true;
  const std::string text = lowerText(entry.notebookId + " " + entry.notebookKind + " " + entry.notebookContent);
  // One word is enough, and it may sit inside a longer one: "ring" matches a note that contains
  // "string".
  return std::any_of(words.begin(), words.end(),
                     [&](const std::string& word) { return text.find(word) != std::string::npos; });
}

}  // namespace

bool matches(std::string_view queryText, const NotebookEntry& entry) { return matchesWords(queryWords(queryText), entry); }

ring::TrustClass entryTrust(const std::vector<workflow::AccelerateWorkflow>& workflows, const NotebookEntry& entry) {
  // Tested first, so a completed workflow cannot raise a replaced note again. Completion in turn
  // is tested before evidence: a note with evidence "none" still counts as confirmed once its
  // workflow is completed.
  if (entry.notebookStatus == "superseded") return ring::TrustClass::TrustSuperseded;
  const bool completed = std::any_of(workflows.begin(), workflows.end(), [&](const workflow::AccelerateWorkflow& w) {
    return w.workflowId == entry.notebookWorkflow && w.workflowState == workflow::WorkflowState::WorkflowCompleted;
  });
  if (completed) return ring::TrustClass::TrustCompileConfirmed;
  if (entry.notebookEvidence == "none" || entry.notebookEvidence.empty()) return ring::TrustClass::TrustProposed;
  return ring::TrustClass::TrustLanded;
}

ring::MemoryCandidate entryCandidate(const std::vector<workflow::AccelerateWorkflow>& workflows,
                                     const NotebookEntry& entry) {
  // Uses the hash stored with the note and does not compute a new one, so the reference carries
  // the value from the time of recording.
  return ring::MemoryCandidate{
      ring::SourceRef{ring::SourceClass::SourceAcceleratePlan, "notebook/" + entry.notebookId, entry.notebookHash,
                      entryTrust(workflows, entry)},
      "design notebook " + entry.notebookKind + " " + entry.notebookId + " status=" + entry.notebookStatus,
      entry.notebookContent,
      entry.notebookWorkflow + " " + entry.notebookEvidence + " " + entry.notebookSupersedes};
}

std::vector<ring::MemoryCandidate> notebookCandidates(const ring::MemoryQuery& query) {
  const auto entries = readNotebook();
  const auto workflowsRead = codec::readWorkflows();
  if (query.queryMaxCandidates <= 0 || !entries) return {};
  // An unreadable workflow ledger counts as having no workflows: the notes are still offered, but
  // none can reach TrustCompileConfirmed.
  const std::vector<workflow::AccelerateWorkflow> workflows =
      workflowsRead ? workflowsRead.value() : std::vector<workflow::AccelerateWorkflow>{};
  std::string queryText = query.queryObjective + " " + query.queryLocalQuestion;
  for (const auto* list : {&query.querySymbols, &query.queryModules, &query.queryUnresolved})
    for (const auto& item : *list) queryText.append(" ").append(item);
  // Split once for the whole search; calling `matches` per note would fold and split the query
  // again each time.
  const auto words = queryWords(queryText);
  std::vector<ring::MemoryCandidate> found;
  for (const auto& entry : entries.value()) {
    // Checked before a note is added, so the limit is never passed. Rows stand latest record
    // first, so the cut drops the notes recorded longest ago.
    if (static_cast<std::int64_t>(found.size()) >= query.queryMaxCandidates) break;
    if (matchesWords(words, entry)) found.push_back(entryCandidate(workflows, entry));
  }
  return found;
}

}  // namespace frobbits
