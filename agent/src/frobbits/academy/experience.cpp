/*
 * Stores academy events as tab-separated ledger rows and turns stored rows into listings and
 * memory candidates. The four recorders each fill an AcademyExperience with an empty stamp and
 * pass it to recordAcademyExperience, which sets the stamp and appends the row when its id is new.
 * Reading runs the other way: readAcademyExperience parses each line with experienceFromRow, and
 * academyExperienceRoute filters and prints the result. The ledger file is the only state that
 * calls share.
 */
#include "frobbits/academy/experience.hpp"

#include "corvane/core/text.hpp"
#include "corvane/core/utf8.hpp"
#include "frobbits/workflow/store/codec.hpp"

namespace frobbits::academy {

namespace codec = frobbits::workflow::store;
using corvane::fail;
using corvane::Result;

namespace {

// How much of a long output or material a row keeps, in code points.
constexpr std::size_t kMaterialLimit = 4000;

// A line without a TAB comes back whole, because find then gives npos and substr stops at the end.
// The result is a view into the line, not a copy.
std::string_view firstField(std::string_view line) { return line.substr(0, line.find('\t')); }

}  // namespace

// The order here must match experienceHeader and the positions read in experienceFromRow. Counted
// from 0, the score is column 11 and the stamp column 12; moving a column in one place only would
// misread rows already stored.
std::string experienceRow(const AcademyExperience& row) {
  return codec::joinTabs({row.experienceId, row.experienceAgent, row.experienceSession, row.experienceActivity,
                          row.experienceSpecialism, row.experienceStatus, row.experienceStrengths,
                          row.experienceWeaknesses, row.experienceCoursework, row.experienceMaterial,
                          row.experienceEvidence, std::to_string(row.experienceScore), row.experienceStamp});
}

std::optional<AcademyExperience> experienceFromRow(std::string_view line) {
  auto f = codec::splitTabs(line);
  // The header line also splits into thirteen fields, so the count alone would not keep it out.
  // For the same reason no row may use "experience-id" as its id.
  if (f.size() != 13 || f[0] == "experience-id") return std::nullopt;
  // The score is checked before anything is moved out of the fields, so a refused line costs no
  // partly built row.
  const auto score = codec::readWorkflowInt(f[11]);
  if (!score) return std::nullopt;
  return AcademyExperience{std::move(f[0]), std::move(f[1]),  std::move(f[2]), std::move(f[3]), std::move(f[4]),
                           std::move(f[5]), std::move(f[6]),  std::move(f[7]), std::move(f[8]), std::move(f[9]),
                           std::move(f[10]), *score,          std::move(f[12])};
}

// Only a failure to read the ledger is an error. A line that does not parse is left out without a
// message, so one damaged line does not hide the others.
Result<std::vector<AcademyExperience>> readAcademyExperience() {
  const auto text = codec::readLedger(experienceFile, experienceHeader);
  if (!text) return fail(text.error());
  std::vector<AcademyExperience> rows;
  for (const auto line : corvane::lineFeedLines(text.value()))
    if (auto row = experienceFromRow(line)) rows.push_back(std::move(*row));
  return rows;
}

// Works on a copy, so the caller's row keeps its own stamp and whatever stamp it carried is
// replaced in the stored one.
Result<AcademyExperience> recordAcademyExperience(const AcademyExperience& row) {
  AcademyExperience stamped = row;
  stamped.experienceStamp = codec::currentWorkflowStamp();
  // The id as the ledger stores it: an id holding a TAB or a line break would otherwise never
  // equal its stored form and be appended again on every call.
  const std::string storedId = codec::workflowField(row.experienceId);
  // The duplicate test is handed over as a callback that answers whether to append. It judges the
  // text the codec passes in, not a copy read earlier by this function.
  auto appended = codec::appendLedgerIf(
      experienceFile, experienceHeader,
      [&](std::string_view text) {
        // The id is compared first, so only a line with the same id is fully parsed. A malformed
        // line does not count as stored even when its id matches, which agrees with
        // readAcademyExperience: it would skip that line, and the row would otherwise never show
        // up.
        for (const auto line : corvane::lineFeedLines(text))
          if (firstField(line) == storedId && experienceFromRow(line)) return false;
        return true;
      },
      experienceRow(stamped));
  // A duplicate is not an error, and the row returned is the caller's, not the one on file. If an
  // id is stored with score 60 and recorded again with 80, the caller gets 80 back while the
  // ledger keeps 60.
  if (!appended) return fail(appended.error());
  return stamped;
}

// The label must stand at the very start of a line and match in case. For the label "STRENGTHS:"
// the line "STRENGTHS:  clear types" gives "clear types", while an indented label is passed over.
// Text continued on the next line is not picked up.
std::string responseField(std::string_view label, std::string_view reply) {
  for (const auto line : corvane::lineFeedLines(reply)) {
    if (!line.starts_with(label)) continue;
    auto value = line.substr(label.size());
    while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
    // The first matching line settles the answer even when nothing follows its label; a later line
    // with the same label is not consulted.
    return std::string(value);
  }
  return "";
}

// Only the three labelled lines of the reply reach the row, and the material column gets a fixed
// sentence. A label the reply lacks leaves its column empty and does not stop the recording.
Result<AcademyExperience> recordTeachingAssessment(std::string_view id, std::string_view session,
                                                   std::string_view trainee, std::string_view specialism,
                                                   std::string_view status, std::string_view reply,
                                                   std::string_view evidence, std::int64_t score) {
  return recordAcademyExperience({std::string(id), std::string(trainee), std::string(session), "assessment",
                                  std::string(specialism), std::string(status), responseField("STRENGTHS:", reply),
                                  responseField("WEAKNESSES:", reply), responseField("TRAINING-PLAN:", reply),
                                  "Director-of-studies assessment and coursework indication.", std::string(evidence),
                                  score, ""});
}

// The fixed status "observed" is not among the landed ones, so experienceTrust rates these rows
// TrustProposed. The material is passed on at full length, without the kMaterialLimit cut of the
// two recorders below.
Result<AcademyExperience> recordTeachingExposure(std::string_view id, std::string_view session,
                                                 std::string_view trainee, std::string_view specialism,
                                                 std::string_view coursework, std::string_view material,
                                                 std::string_view evidence) {
  return recordAcademyExperience({std::string(id), std::string(trainee), std::string(session), "exposure",
                                  std::string(specialism), "observed", "", "", std::string(coursework),
                                  std::string(material), std::string(evidence), 0, ""});
}

// The flag sets status and score together: a pass is "completed" with 100, anything else
// "returned" with 0. Only "completed" counts as landed in experienceTrust, so renaming it here
// alone would lower the trust of passed coursework. An output of 5000 code points is cut to 4000.
Result<AcademyExperience> recordCourseworkOutcome(std::string_view id, std::string_view session,
                                                  std::string_view trainee, std::string_view specialism,
                                                  std::string_view coursework, bool passed, std::string_view output,
                                                  std::string_view evidence) {
  return recordAcademyExperience({std::string(id), std::string(trainee), std::string(session), "coursework",
                                  std::string(specialism), passed ? "completed" : "returned", "", "",
                                  std::string(coursework), corvane::utf8::take(output, kMaterialLimit),
                                  std::string(evidence), passed ? 100 : 0, ""});
}

// The id fills the session column as well, since these events come without a session of their own.
// Strengths, weaknesses and coursework stay empty.
Result<AcademyExperience> recordInstitutionExperience(std::string_view id, std::string_view agent,
                                                      std::string_view activity, std::string_view specialism,
                                                      std::string_view status, std::string_view material,
                                                      std::string_view evidence, std::int64_t score) {
  return recordAcademyExperience({std::string(id), std::string(agent), std::string(id), std::string(activity),
                                  std::string(specialism), std::string(status), "", "", "",
                                  corvane::utf8::take(material, kMaterialLimit), std::string(evidence), score, ""});
}

// The status is compared exactly, so "Accepted" with a capital is only TrustProposed. Recorders
// that take the status from their caller therefore let the caller's spelling decide the trust.
ring::TrustClass experienceTrust(const AcademyExperience& row) {
  for (const std::string_view landed : {"accepted", "completed", "passed", "directed"})
    if (row.experienceStatus == landed) return ring::TrustClass::TrustLanded;
  return ring::TrustClass::TrustProposed;
}

// The digest is taken over the whole ledger row, so it also covers the session and the stamp,
// which appear in none of the candidate's texts. The specialism is missing from the content but is
// carried by the two short texts around it.
ring::MemoryCandidate experienceCandidate(const AcademyExperience& row) {
  const std::string content = "TRAINEE: " + row.experienceAgent + "\nACTIVITY: " + row.experienceActivity +
                              "\nSTATUS: " + row.experienceStatus + "\nSTRENGTHS: " + row.experienceStrengths +
                              "\nWEAKNESSES: " + row.experienceWeaknesses + "\nCOURSEWORK: " +
                              row.experienceCoursework + "\nEXPERIENCE: " + row.experienceMaterial +
                              "\nEVIDENCE: " + row.experienceEvidence + "\nSCORE: " +
                              std::to_string(row.experienceScore) + "\n";
  return {{ring::SourceClass::SourceAcademyEvidence, "experience/" + row.experienceAgent + "/" + row.experienceId,
           codec::contentDigest(experienceRow(row)), experienceTrust(row)},
          row.experienceAgent + " " + row.experienceActivity + " " + row.experienceStatus + " " +
              row.experienceSpecialism,
          content,
          row.experienceAgent + " " + row.experienceSpecialism + " " + row.experienceActivity};
}

// The session and the material are left out, so a long material text does not swell the listing.
std::string renderAcademyExperience(const AcademyExperience& row) {
  return "experience: " + row.experienceId + "\ntrainee: " + row.experienceAgent + "\nactivity: " +
         row.experienceActivity + "\nspecialism: " + row.experienceSpecialism + "\nstatus: " + row.experienceStatus +
         "\nstrengths: " + row.experienceStrengths + "\nweaknesses: " + row.experienceWeaknesses +
         "\ncoursework: " + row.experienceCoursework + "\nevidence: " + row.experienceEvidence + "\nscore: " +
         std::to_string(row.experienceScore) + "\nrecorded: " + row.experienceStamp + "\n";
}

// Without a trainee every row is listed; with one, the agent name must match exactly. A ledger
// that cannot be read becomes report text, so callers get a string either way.
std::string academyExperienceRoute(std::optional<std::string_view> trainee) {
  const auto rows = readAcademyExperience();
  if (!rows) return "academy-experience: unavailable\nerror: " + rows.error();
  std::string report = "academy-experience:\n";
  bool any = false;
  for (const auto& row : rows.value()) {
    if (trainee && row.experienceAgent != *trainee) continue;
    // The rendered row already ends its last line, so this extra line feed puts a blank line after
    // each entry.
    report += renderAcademyExperience(row) + "\n";
    any = true;
  }
  // An empty ledger and a trainee without rows both print "none"; an unknown name is not reported
  // as an error.
  if (!any) report += "  none\n";
  return report;
}

}  // namespace frobbits::academy
