#include "frobbits/scrapheap.hpp"

#include "corvane/core/utf8.hpp"
#include "frobbits/academy/experience.hpp"
#include "frobbits/eval.hpp"
#include "frobbits/scrapheap/fragments.hpp"
#include "frobbits/scrapheap/ledger.hpp"
#include "frobbits/scrapheap/runtime.hpp"
#include "frobbits/text.hpp"

namespace frobbits::scrapheap {

std::string renderFragments(const std::vector<ScrapFragment>& fragments) {
  std::string text;
  for (const auto& f : fragments)
    text += f.fragmentId + " | " + f.fragmentTitle + " | " + f.fragmentDomain + " | " + f.fragmentProvenance + " | " +
            f.fragmentCode + "\n";
  return text;
}

std::string foragePrompt(const std::vector<ScrapFragment>& fragments) {
  return "Forage these partially organised fragments for reusable relationships. Return fragment ids, discarded "
         "fragments, a novel connection, and the next assembly hypothesis.\n" +
         renderFragments(fragments);
}

std::string reorganizePrompt(const ScrapFragment& fragment, std::string_view targetDomain) {
  return "Reorganize this fragment into the requested context without claiming a filesystem edit.\nsource: " +
         fragment.fragmentId + "\ntarget-domain: " + std::string(targetDomain) +
         "\nprovenance: " + fragment.fragmentProvenance + "\ncontent: " + fragment.fragmentCode +
         "\nReturn a reusable fragment, placement rationale, and dependency warning.\n";
}

std::string assemblyPrompt(const ScrapChallenge& challenge, const std::vector<ScrapFragment>& fragments) {
  return "Assemble a novel bounded design for this Scrapheap challenge.\n" + challenge.scrapChallengeBrief +
         "\nFragments:\n" + renderFragments(fragments) +
         "\nState expected evidence, provenance, engineering tradeoffs, and explicit failure risks. Do not claim files "
         "were edited.\n";
}

corvane::Result<std::vector<ScrapFragment>> loadFragments(const std::vector<std::string>& ids) {
  if (ids.empty()) return std::vector<ScrapFragment>{};
  // One read of the pool serves every id; each id takes the first fragment of the pool with it.
  const auto pool = readAllScrapFragments();
  if (!pool) return corvane::fail(pool.error());
  std::vector<ScrapFragment> found;
  for (const auto& id : ids) {
    const ScrapFragment* match = nullptr;
    for (const auto& f : pool.value())
      if (f.fragmentId == id) {
        match = &f;
        break;
      }
    if (!match) return corvane::fail("one or more fragment ids are unknown");
    found.push_back(*match);
  }
  return found;
}

std::string scrapheapRoute() {
  const auto pool = readAllScrapFragments();
  if (!pool) return "scrapheap: unavailable\nerror: " + pool.error();
  return scrapheapCatalogTextFor(pool.value()) + "\n" + scrapheapChallengesText();
}

namespace {

constexpr std::string_view kAssemble = "scrapheap-assemble: ";

bool isFinalStatus(std::string_view status) {
  return status == "awarded" || status == "noteworthy" || status == "assessed";
}

}  // namespace

std::string scrapheapAssembleRoute(const std::string& operatorName, const std::string& challengeId,
                                   const std::string& fragmentList) {
  const std::string word(kAssemble);
  const auto profile = loadScrapVadire(operatorName);
  // Every id is resolved whatever the gate said, as the later checks would.
  const auto fragments = loadFragments(splitCommas(fragmentList));
  if (!profile) return word + profile.error();
  const auto challenge = lookupScrapChallenge(challengeId);
  if (!challenge) return word + "unknown challenge: " + challengeId;
  if (!fragments) return word + fragments.error();
  return assemble(profile.value(), *challenge, fragments.value());
}

std::string assemble(const FrobbitOperator& profile, const ScrapChallenge& challenge,
                     const std::vector<ScrapFragment>& fragments) {
  const std::string word(kAssemble);
  const auto wallet = spendScrapTurn(profile.operatorName, "assemble:" + challenge.scrapChallengeId);
  if (!wallet) return word + wallet.error();
  const auto turn = runScrapPallexDeep(profile, assemblyPrompt(challenge, fragments));
  if (!turn) return word + "offline-evidence-rejected\n" + turn.error();
  return persistAssembly(profile, challenge, wallet.value(), turn.value().first, turn.value().second);
}

std::string persistAssembly(const FrobbitOperator& profile, const ScrapChallenge& challenge, std::int64_t walletAfter,
                            const std::string& artifact, const std::string& gearText) {
  const std::string word(kAssemble);
  const std::string hash = transcriptHash(artifact);
  const std::string activityId = "scrap-assembly-" + hash;
  const std::string evidenceRef = activityId + "-transcript.txt";
  // An artifact sharing an earlier one's hash shares its id: a fresh "assembled" row would
  // make a judged activity assessable, and its prize payable, a second time.
  if (const auto activities = readScrapActivities();
      activities && isFinalStatus(latestActivityStatus(activityId, activities.value())))
    return word + "already final\nactivity-id: " + activityId;
  const EvalFields fields = {{"operator", profile.operatorName},
                             {"challenge", challenge.scrapChallengeId},
                             {"status", "pending-assessment"},
                             {"online-evidence", "live"}};
  const std::string landed =
      landEvalRecord(EvalRecordKind::EvalAssessment, activityId, hash, artifact, gearText, fields, std::nullopt);
  if (!prefixOf("landed: ok", landed)) return word + "evidence-not-landed\n" + landed + "\n";
  (void)recordScrapActivity(activityId, profile.operatorName, challenge.scrapChallengeId, "assembled", 1, 0,
                            evidenceRef, hash);
  academy::AcademyExperience experience;
  experience.experienceId = activityId;
  experience.experienceAgent = profile.operatorName;
  experience.experienceSession = activityId;
  experience.experienceActivity = "scrapheap-assembly";
  experience.experienceSpecialism = challenge.scrapChallengeTitle;
  experience.experienceStatus = "observed";
  experience.experienceMaterial = corvane::utf8::take(artifact, 4000);
  experience.experienceEvidence = evidenceRef;
  (void)academy::recordAcademyExperience(experience);
  return word + "pending-assessment\nactivity-id: " + activityId + "\noperator: " + profile.operatorName +
         "\nwallet-after: " + std::to_string(walletAfter) + "\n" + artifact + "\n" + landed + "\n";
}

}  // namespace frobbits::scrapheap
