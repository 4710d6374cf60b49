#pragma once
// Frobbits.Museum: three curated exhibits that are constants of the program, and the earned
// ones (academy graduations, scrapheap assemblies judged awarded or noteworthy) appended once
// per id to "museum-exhibits.tsv" in the evaluation root. `museum` lists them, `museum-study`
// shows one whole and records a student's study as academy experience, and memory retrieval
// takes every exhibit as an academy-evidence candidate.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "corvane/core/result.hpp"
#include "corvane/core/textform.hpp"
#include "ring/memory/types.hpp"

namespace frobbits::museum {

// One exhibit, in column order.
struct MuseumExhibit {
  std::string exhibitId;
  std::string exhibitTitle;
  std::string exhibitKind;
  std::string exhibitProvenance;
  std::string exhibitContent;
  std::string exhibitStamp;  // the append's time; "curated" for the curated exhibits
  bool operator==(const MuseumExhibit&) const = default;
};
CORVANE_RECORD(MuseumExhibit, exhibitId, exhibitTitle, exhibitKind, exhibitProvenance, exhibitContent, exhibitStamp)

inline constexpr std::string_view museumHeader = "id\ttitle\tkind\tprovenance\tcontent\tstamp\n";

// TAB, CR and LF become blanks; nothing else changes.
std::string cleanField(std::string_view text);
// The stored line, line feed included.
std::string renderStored(const MuseumExhibit& exhibit);
// Exactly six fields whose first is not "id"; none otherwise.
std::optional<MuseumExhibit> parseStored(std::string_view line);
std::string currentStamp();
corvane::Result<std::string> museumPath();
// The stored exhibits in file order; none when there is no ledger (nothing is created).
corvane::Result<std::vector<MuseumExhibit>> readMuseumExhibits();
// Appends the exhibit stamped with the append's time; a new ledger gets its header first.
corvane::Result<void> appendMuseumExhibit(const MuseumExhibit& exhibit);
// The same unless an exhibit with its id is stored; the test and the append happen under one
// hold of the ledger's lock, so two commands recording one id store it once.
corvane::Result<void> appendMuseumExhibitOnce(const MuseumExhibit& exhibit);
ring::MemoryCandidate exhibitCandidate(ring::TrustClass trust, const MuseumExhibit& exhibit);

// "graduation-<operator>-<level>".
corvane::Result<void> recordMuseumGraduation(std::string_view operatorName, std::string_view level);
// "scrapheap-win-<activity>" when the status is "awarded", else "scrapheap-noteworthy-<activity>".
corvane::Result<void> recordMuseumScrapheapEntry(std::string_view status, std::string_view operatorName,
                                                 std::string_view challengeId, std::string_view activityId,
                                                 std::int64_t score, std::int64_t novelty,
                                                 std::string_view evidenceRef);
corvane::Result<void> recordMuseumScrapheapWin(std::string_view operatorName, std::string_view challengeId,
                                               std::string_view activityId, std::int64_t score,
                                               std::string_view evidenceRef);

const std::vector<MuseumExhibit>& curatedExhibits();
// "  <id> [<kind>] <title> -- <provenance>".
std::string renderExhibit(const MuseumExhibit& exhibit);
// The seven parts of a study; `extra` is the fifth (empty without a student).
std::string renderStudy(const MuseumExhibit& exhibit, std::string_view extra);
// The study text, recording the student's experience when one is named.
std::string recordStudy(const MuseumExhibit& exhibit, std::optional<std::string_view> student);
// The whole reports of `museum` and `museum-study <exhibit-id> [student]`.
std::string museumRoute();
std::string museumStudyRoute(std::string_view exhibitId, std::optional<std::string_view> student);
// The curated exhibits (proposed) and then the stored ones (landed); a read failure leaves the
// curated ones alone.
std::vector<ring::MemoryCandidate> museumCandidates();

}  // namespace frobbits::museum
