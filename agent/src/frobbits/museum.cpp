/*
 * Stores earned exhibits as tab-separated rows and turns them, together with a built-in list, into
 * command reports and memory candidates. The record functions build an id from their arguments and
 * hand the exhibit to the append-once path, which stamps and writes it; the reports and candidates
 * parse the ledger afresh on every call. A root path that cannot be resolved comes back as a
 * failed Result, while a failed read, lock or append is thrown as std::runtime_error, so testing a
 * Result here does not cover both.
 */
#include "frobbits/museum.hpp"

#include <stdexcept>

#include "corvane/core/digest.hpp"
#include "corvane/core/files.hpp"
#include "corvane/core/paths.hpp"
#include "corvane/core/text.hpp"
#include "frobbit/pallex_client.hpp"
#include "frobbits/academy/experience.hpp"
#include "frobbits/workboard/environment.hpp"
#include "frobbits/workboard/profiles2.hpp"
#include "frobbits/workflow/store/codec.hpp"

namespace frobbits::museum {

using corvane::fail;
using corvane::Result;

namespace {

// Works on a copy and overwrites whatever stamp the exhibit carried. The stamps filled in by the
// record functions therefore never reach the ledger; the time of the append does.
std::string stampedRow(const MuseumExhibit& exhibit) {
  MuseumExhibit stamped = exhibit;
  stamped.exhibitStamp = currentStamp();
  return renderStored(stamped);
}

}  // namespace

std::string cleanField(std::string_view text) { return workflow::store::workflowField(text); }

// Every field is cleaned because a tab inside one would raise the count above six and a line feed
// would cut the row in two, and parseStored rejects both. The cleaning is one-way: content
// "a<TAB>b" reads back as "a b".
std::string renderStored(const MuseumExhibit& e) {
  return cleanField(e.exhibitId) + "\t" + cleanField(e.exhibitTitle) + "\t" + cleanField(e.exhibitKind) + "\t" +
         cleanField(e.exhibitProvenance) + "\t" + cleanField(e.exhibitContent) + "\t" + cleanField(e.exhibitStamp) +
         "\n";
}

std::optional<MuseumExhibit> parseStored(std::string_view line) {
  auto f = workflow::store::splitOn('\t', line);
  // The header row also splits into six fields, so the count alone would let it through as an
  // exhibit; its first cell "id" gives it away. That word is thereby reserved and cannot serve as
  // an exhibit id.
  if (f.size() != 6 || f[0] == "id") return std::nullopt;
  // The fields are filled by position, so the order of the struct, renderStored and museumHeader
  // has to change together.
  return MuseumExhibit{std::move(f[0]), std::move(f[1]), std::move(f[2]),
                       std::move(f[3]), std::move(f[4]), std::move(f[5])};
}

std::string currentStamp() { return workboard::currentStamp(); }

Result<std::string> museumPath() {
  auto root = frobbit::frobbitsEvaluationRootPath();
  if (!root) return root;
  return corvane::paths::join(root.value(), "museum-exhibits.tsv");
}

Result<std::vector<MuseumExhibit>> readMuseumExhibits() {
  const auto path = museumPath();
  if (!path) return fail(path.error());
  std::vector<MuseumExhibit> exhibits;
  // A missing ledger means nothing has been earned yet. It has to be caught before the read, whose
  // failure throws.
  if (!corvane::files::pathExists(path.value())) return exhibits;
  const auto text = corvane::files::readText(path.value());
  if (!text) throw std::runtime_error(text.error());
  // The lines are views into `text`, which must stay alive through the loop; parseStored copies
  // the cells into strings of their own.
  for (const auto line : corvane::lineFeedLines(text.value()))
    if (auto exhibit = parseStored(line)) exhibits.push_back(std::move(*exhibit));
  return exhibits;
}

// Does not look at the stored ids. The same exhibit passed twice leaves two rows, and
// museumStudyRoute then shows the first of them.
Result<void> appendMuseumExhibit(const MuseumExhibit& exhibit) {
  const auto path = museumPath();
  if (!path) return fail(path.error());
  if (auto appended = corvane::files::lockedAppend(path.value(), stampedRow(exhibit), museumHeader,
                                                   corvane::files::HeaderRule::OnCreate);
      !appended)
    throw std::runtime_error(appended.error());
  return corvane::success();
}

Result<void> appendMuseumExhibitOnce(const MuseumExhibit& exhibit) {
  const auto path = museumPath();
  if (!path) return fail(path.error());
  // Taken before the read and kept in scope until the function returns. With the read outside the
  // lock, two processes could both miss the id and both append it.
  const auto lock = corvane::files::FileLock::acquire(path.value());
  if (!lock) throw std::runtime_error(lock.error());
  const auto stored = readMuseumExhibits();
  if (!stored) return fail(stored.error());
  // A stored id counts as success and the first row wins: a second exhibit with the same id but
  // another title or content changes nothing.
  for (const auto& e : stored.value())
    if (e.exhibitId == exhibit.exhibitId) return corvane::success();
  // This variant is handed the lock already held above, where appendMuseumExhibit leaves the
  // locking to lockedAppend.
  if (auto appended = corvane::files::appendHoldingLock(lock.value(), path.value(), stampedRow(exhibit), museumHeader,
                                                        corvane::files::HeaderRule::OnCreate);
      !appended)
    throw std::runtime_error(appended.error());
  return corvane::success();
}

// The digest covers the whole stored row, stamp included, so two exhibits that differ only in
// their stamp get different digests. The curated ones carry a constant stamp, which keeps theirs
// the same from run to run.
ring::MemoryCandidate exhibitCandidate(ring::TrustClass trust, const MuseumExhibit& e) {
  return {{ring::SourceClass::SourceAcademyEvidence, "museum/" + e.exhibitId, corvane::contentDigest(renderStored(e)),
           trust},
          e.exhibitTitle + " " + e.exhibitKind,
          "PROVENANCE: " + e.exhibitProvenance + "\n" + e.exhibitContent + "\n",
          e.exhibitKind};
}

// Operator "op1" and level "L2" give the id "graduation-op1-L2", so reporting the same milestone
// again finds that row and adds nothing.
Result<void> recordMuseumGraduation(std::string_view operatorName, std::string_view level) {
  const std::string op(operatorName), lv(level);
  return appendMuseumExhibitOnce({"graduation-" + op + "-" + lv, op + " completes " + lv + " academy milestone",
                                  "graduation", "earned from academy evidence",
                                  "operator=" + op + "; academy-level=" + lv + "; evidence remains in academy ledgers",
                                  currentStamp()});
}

Result<void> recordMuseumScrapheapEntry(std::string_view status, std::string_view operatorName,
                                        std::string_view challengeId, std::string_view activityId, std::int64_t score,
                                        std::int64_t novelty, std::string_view evidenceRef) {
  // Only the exact text "awarded" counts as a win; any other status, an empty one included, is
  // recorded as noteworthy.
  const bool awarded = status == "awarded";
  const std::string op(operatorName), challenge(challengeId), activity(activityId);
  const std::string kind = awarded ? "scrapheap-win" : "scrapheap-noteworthy";
  // The kind is part of the id, so activity "a7" can be stored once as "scrapheap-noteworthy-a7"
  // and later again as "scrapheap-win-a7". Operator, challenge and score are not part of it: a
  // repeat that differs only in those is dropped.
  return appendMuseumExhibitOnce(
      {kind + "-" + activity,
       awarded ? op + " wins " + challenge : op + " produces a noteworthy " + challenge + " entry", kind,
       "earned from an independently assessed Scrapheap assembly",
       "operator=" + op + "; challenge=" + challenge + "; activity=" + activity + "; score=" + std::to_string(score) +
           "; novelty=" + std::to_string(novelty) + "; evidence-ref=" + std::string(evidenceRef),
       currentStamp()});
}

// Passes a novelty of 0, which appears in the content as "novelty=0". It shares its ids with
// awarded entries, so whichever call comes first for an activity decides the stored score and
// novelty.
Result<void> recordMuseumScrapheapWin(std::string_view operatorName, std::string_view challengeId,
                                      std::string_view activityId, std::int64_t score, std::string_view evidenceRef) {
  return recordMuseumScrapheapEntry("awarded", operatorName, challengeId, activityId, score, 0, evidenceRef);
}

const std::vector<MuseumExhibit>& curatedExhibits() {
  // Built on the first call and kept until the program ends, so references and pointers to the
  // list stay valid for callers.
  static const std::vector<MuseumExhibit> curated = {
      {"header-patch-first-001", "patch-first header bundle", "header", "curated foundation example",
       "frobbitSystemHeaderFor PatchFirst: minimal governed diff when source context is sufficient.", "curated"},
      {"deep-ring-gearbox-001", "deep-ring gearbox witness", "ring", "curated machine example",
       "deep-submit-job -> swarm-depth -> swarm-leaves -> gearbox lines -> coalesced artifact.", "curated"},
      {"scrapheap-fluid-method-001", "fluid timestep fragment", "numerics", "curated scrapheap seed",
       "A bounded timestep fragment with explicit stability evidence; competition status is pending.", "curated"},
  };
  return curated;
}

std::string renderExhibit(const MuseumExhibit& e) {
  return "  " + e.exhibitId + " [" + e.exhibitKind + "] " + e.exhibitTitle + " -- " + e.exhibitProvenance;
}

std::string renderStudy(const MuseumExhibit& e, std::string_view extra) {
  // An empty `extra` still leaves its line feed, which shows as a blank line before "content:".
  return "museum-study: " + e.exhibitTitle + "\nid: " + e.exhibitId + "\nkind: " + e.exhibitKind +
         "\nprovenance: " + e.exhibitProvenance + "\n" + std::string(extra) + "\ncontent:\n" + e.exhibitContent + "\n";
}

std::string recordStudy(const MuseumExhibit& e, std::optional<std::string_view> student) {
  if (!student) return renderStudy(e, "");
  const std::string name(*student);
  // The name is looked up before anything is recorded; an unknown student gets the lookup's error
  // in place of the study.
  if (auto agent = workboard::agentByNameIO(name); !agent) return "museum-study: " + agent.error();
  // Built from student and exhibit alone, so studying the same exhibit again presents the same
  // experience id.
  const std::string id = "museum-study-" + name + "-" + e.exhibitId;
  // Recording comes before rendering, so "experience: recorded" is printed only after it
  // succeeded.
  if (auto recorded = academy::recordInstitutionExperience(id, name, "museum-study", e.exhibitKind, "observed",
                                                           e.exhibitContent, "museum/" + e.exhibitId, 0);
      !recorded)
    return "museum-study: experience persistence failed\nerror: " + recorded.error();
  return renderStudy(e, "student: " + name + "\nexperience: recorded");
}

std::string museumRoute() {
  // Read before the report is begun, so a failed Result yields the error text alone and not a list
  // that stops after the curated exhibits.
  const auto stored = readMuseumExhibits();
  if (!stored) return "museum: unavailable\nerror: " + stored.error();
  std::string report =
      "museum:\n  study: museum-study <exhibit-id> [student]\n"
      "  curated examples are labelled; earned milestones require landed evidence.\n";
  for (const auto& e : curatedExhibits()) report += renderExhibit(e) + "\n";
  for (const auto& e : stored.value()) report += renderExhibit(e) + "\n";
  return report;
}

std::string museumStudyRoute(std::string_view exhibitId, std::optional<std::string_view> student) {
  const auto stored = readMuseumExhibits();
  if (!stored) return "museum-study: unavailable\nerror: " + stored.error();
  // The curated list is searched first, so a stored exhibit that shares a curated id is not
  // reached. Pointers are used to walk both lists without copying them.
  for (const auto* list : {&curatedExhibits(), &stored.value()})
    for (const auto& e : *list)
      if (e.exhibitId == exhibitId) return recordStudy(e, student);
  return "museum-study: unknown exhibit: " + std::string(exhibitId);
}

std::vector<ring::MemoryCandidate> museumCandidates() {
  std::vector<ring::MemoryCandidate> candidates;
  for (const auto& e : curatedExhibits()) candidates.push_back(exhibitCandidate(ring::TrustClass::TrustProposed, e));
  // Declared in the condition so that the exhibits outlive the loop over them; a failed Result
  // skips the loop without a message.
  if (const auto stored = readMuseumExhibits())
    for (const auto& e : stored.value()) candidates.push_back(exhibitCandidate(ring::TrustClass::TrustLanded, e));
  return candidates;
}

}  // namespace frobbits::museum
