#pragma once
// Frobbits.Academy.Experience: what happens to each trainee in the academy, kept as rows of the
// append-only ledger "academy-experience.tsv" in the evaluation root, at most one row per
// experience id. Teaching, museum, scrapheap and institution work store their rows through the
// four recorders here; `academy-experience` lists them, and the memory's evidence gatherer
// offers each row as a candidate.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "corvane/core/result.hpp"
#include "corvane/core/textform.hpp"
#include "ring/memory/types.hpp"

namespace frobbits::academy {

// One row of the experience ledger, in column order.
struct AcademyExperience {
  std::string experienceId;
  std::string experienceAgent;
  std::string experienceSession;
  std::string experienceActivity;
  std::string experienceSpecialism;
  std::string experienceStatus;
  std::string experienceStrengths;
  std::string experienceWeaknesses;
  std::string experienceCoursework;
  std::string experienceMaterial;
  std::string experienceEvidence;
  std::int64_t experienceScore = 0;
  std::string experienceStamp;  // set when the row is stored
  bool operator==(const AcademyExperience&) const = default;
};
CORVANE_RECORD(AcademyExperience, experienceId, experienceAgent, experienceSession, experienceActivity,
               experienceSpecialism, experienceStatus, experienceStrengths, experienceWeaknesses,
               experienceCoursework, experienceMaterial, experienceEvidence, experienceScore, experienceStamp)

inline constexpr std::string_view experienceFile = "academy-experience.tsv";
inline constexpr std::string_view experienceHeader =
    "experience-id\tagent\tsession\tactivity\tspecialism\tstatus\tstrengths\tweaknesses\tcoursework\tmaterial\t"
    "evidence\tscore\tstamp";

// The row's ledger line without its line end; TAB, LF and CR inside a value become blanks.
std::string experienceRow(const AcademyExperience& row);
// The row a ledger line holds: thirteen fields, a first field other than "experience-id", and a
// score that reads as one integer; none otherwise.
std::optional<AcademyExperience> experienceFromRow(std::string_view line);
// Every well-formed row in file order; creates the ledger with its header when it is missing.
corvane::Result<std::vector<AcademyExperience>> readAcademyExperience();
// Stamps the row with the current time and appends it unless a stored row has its id (the id
// compared as the ledger would store it). Gives the stamped row back either way.
corvane::Result<AcademyExperience> recordAcademyExperience(const AcademyExperience& row);

// The value of the first line of `reply` that begins with `label`: the rest of that line after
// the label and any blanks (spaces only); the empty text when no line begins with it.
std::string responseField(std::string_view label, std::string_view reply);

corvane::Result<AcademyExperience> recordTeachingAssessment(std::string_view id, std::string_view session,
                                                            std::string_view trainee, std::string_view specialism,
                                                            std::string_view status, std::string_view reply,
                                                            std::string_view evidence, std::int64_t score);
corvane::Result<AcademyExperience> recordTeachingExposure(std::string_view id, std::string_view session,
                                                          std::string_view trainee, std::string_view specialism,
                                                          std::string_view coursework, std::string_view material,
                                                          std::string_view evidence);
corvane::Result<AcademyExperience> recordCourseworkOutcome(std::string_view id, std::string_view session,
                                                           std::string_view trainee, std::string_view specialism,
                                                           std::string_view coursework, bool passed,
                                                           std::string_view output, std::string_view evidence);
corvane::Result<AcademyExperience> recordInstitutionExperience(std::string_view id, std::string_view agent,
                                                               std::string_view activity, std::string_view specialism,
                                                               std::string_view status, std::string_view material,
                                                               std::string_view evidence, std::int64_t score);

// TrustLanded for the statuses "accepted", "completed", "passed" and "directed"; TrustProposed
// for every other.
ring::TrustClass experienceTrust(const AcademyExperience& row);
// The row as an academy-evidence memory candidate keyed "experience/<agent>/<id>".
ring::MemoryCandidate experienceCandidate(const AcademyExperience& row);

// The eleven labelled lines of one row in the listing.
std::string renderAcademyExperience(const AcademyExperience& row);
// The whole report of `academy-experience [trainee]`.
std::string academyExperienceRoute(std::optional<std::string_view> trainee);

}  // namespace frobbits::academy
