#pragma once
// Frobbits.Institution.Scrapheap: the scrapheap lane of the institution scheduler. One step does
// at most one piece of scrapheap work for the Vadire agents, in this order of preference: hand a
// pending assembly to its independent assessment; salvage a returned or blocked workboard job
// through a planning chat (landed as evidence, an activity row, an experience row and a note on
// the row); or let the least busy Vadire research its next challenge. It keeps no state: every
// choice is made on the workboard, the roster and the activity ledger as read at the start.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "corvane/core/result.hpp"
#include "frobbit/pallex_client.hpp"
#include "frobbits/academy/experience.hpp"
#include "frobbits/scrapheap/ledger.hpp"
#include "frobbits/types.hpp"

namespace frobbits::institution {

using academy::AcademyExperience;
using scrapheap::ScrapActivity;

// The scrapheap and academy services the lane goes through, one record so tests can run every
// branch on fixed reports; the defaults are the system's own (the scrapheap turns through their
// command words).
struct ScrapheapServices {
  std::function<corvane::Result<std::vector<ScrapActivity>>()> readScrapActivities;
  std::function<corvane::Result<void>(const std::string& id, const std::string& op, const std::string& challenge,
                                      const std::string& status, std::int64_t spend, std::int64_t reward,
                                      const std::string& evidence, const std::string& hash)>
      recordScrapActivity;
  std::function<corvane::Result<AcademyExperience>(const AcademyExperience&)> recordAcademyExperience;
  std::function<std::string(const std::string& activityId)> scrapheapAssessRoute;
  std::function<std::string(const std::string& op, const std::string& challenge, const std::string& fragments)>
      scrapheapAssembleRoute;
  std::function<std::string(const std::string& op)> scrapheapForageRoute;
};
ScrapheapServices realScrapheapServices();

// The reply of a scrapheap planning chat as evidence: a failed call passes its message on, a
// reply that fails the shallow live-evidence test becomes the offline rejection report, else the
// artifact text as it stands and the gear lines, each followed by a line feed.
struct ScrapReply {
  std::string artifact;
  std::string gear;
};
corvane::Result<ScrapReply> checkScrapReply(const corvane::Result<frobbit::PallexSubmitResult>& reply);

// The three catalogue challenges, in order.
const std::vector<std::string>& scrapChallengeIds();
// The comma-joined curated fragments research assembles a challenge from.
std::string challengeFragments(std::string_view challengeId);

std::string scrapheapAutoStep(const ScrapheapServices& services = realScrapheapServices());
std::string advanceScrapheap(const std::vector<WorkboardRow>& rows, const std::vector<ScrapActivity>& activities,
                             const std::vector<FrobbitOperator>& vadire, const ScrapheapServices& services);
std::optional<ScrapActivity> nextPending(const std::vector<ScrapActivity>& activities);
std::string latestStatus(std::string_view activityId, const std::vector<ScrapActivity>& activities);
std::optional<WorkboardRow> nextFailed(const std::vector<WorkboardRow>& rows,
                                       const std::vector<ScrapActivity>& activities);
FrobbitOperator selectParticipant(const std::vector<ScrapActivity>& activities,
                                  const std::vector<FrobbitOperator>& vadire);
std::string salvage(const WorkboardRow& row, const FrobbitOperator& participant, const ScrapheapServices& services);
std::string continueResearch(const std::vector<ScrapActivity>& activities, const FrobbitOperator& participant,
                             const ScrapheapServices& services);

}  // namespace frobbits::institution
