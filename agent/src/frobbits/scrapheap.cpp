/*
 * Turns fragments from the scrap pool into Pallex prompts and keeps what comes back. The assemble,
 * reorganize and forage routes share one path: check the operator and the inputs, charge the
 * wallet, run the turn, then land the answer as an evaluation record. The ledger row and the
 * experience row are written only after that record has landed. A hash of the answer is built into
 * the activity id, which ties the record, the ledger row, the experience and the evidence name
 * together. Failures come back as text that starts with the command's word.
 */
#include "frobbits/scrapheap.hpp"

#include "corvane/core/utf8.hpp"
#include "frobbits/academy/experience.hpp"
#include "frobbits/eval.hpp"
#include "frobbits/scrapheap/fragments.hpp"
#include "frobbits/scrapheap/ledger.hpp"
#include "frobbits/scrapheap/runtime.hpp"
#include "frobbits/text.hpp"
#include "frobbits/workboard/profiles2.hpp"

namespace frobbits::scrapheap {

// Shared by the forage and assembly prompts, so a change of layout here changes both. An empty
// list gives an empty string.
std::string renderFragments(const std::vector<ScrapFragment>& fragments) {
  std::string text;
  for (const auto& f : fragments)
    text += f.fragmentId + " | " + f.fragmentTitle + " | " + f.fragmentDomain + " | " + f.fragmentProvenance + " | " +
            f.fragmentCode + "\n";
  return text;
}

// The instruction ends in a line feed so that the first fragment starts on a line of its own.
std::string foragePrompt(const std::vector<ScrapFragment>& fragments) {
  return "Forage these partially organised fragments for reusable relationships. Return fragment ids, discarded "
         "fragments, a novel connection, and the next assembly hypothesis.\n" +
         renderFragments(fragments);
}

// Sends the fragment's id, provenance and code, but not its title or its present domain. The
// target domain is a view and must become a string before it can be joined with +.
std::string reorganizePrompt(const ScrapFragment& fragment, std::string_view targetDomain) {
  return "Reorganize this fragment into the requested context without claiming a filesystem edit.\nsource: " +
         fragment.fragmentId + "\ntarget-domain: " + std::string(targetDomain) +
         "\nprovenance: " + fragment.fragmentProvenance + "\ncontent: " + fragment.fragmentCode +
         "\nReturn a reusable fragment, placement rationale, and dependency warning.\n";
}

// The rendered fragments end in a line feed and the closing instruction begins with one, so a
// blank line separates data from instruction. With no fragments, "Fragments:" is followed directly
// by that blank line.
std::string assemblyPrompt(const ScrapChallenge& challenge, const std::vector<ScrapFragment>& fragments) {
  return "Assemble a novel bounded design for this Scrapheap challenge.\n" + challenge.scrapChallengeBrief +
         "\nFragments:\n" + renderFragments(fragments) +
         "\nState expected evidence, provenance, engineering tradeoffs, and explicit failure risks. Do not claim files "
         "were edited.\n";
}

corvane::Result<std::vector<ScrapFragment>> loadFragments(const std::vector<std::string>& ids) {
  // Returning before the read means an empty list succeeds even when the pool cannot be read.
  if (ids.empty()) return std::vector<ScrapFragment>{};
  // One read of the pool serves every id; each id takes the first fragment of the pool with it.
  const auto pool = readAllScrapFragments();
  if (!pool) return corvane::fail(pool.error());
  std::vector<ScrapFragment> found;
  for (const auto& id : ids) {
    // Points into the pool, which stays unchanged until the function returns; the match is copied
    // into the result, so nothing returned refers to the pool.
    const ScrapFragment* match = nullptr;
    for (const auto& f : pool.value())
      if (f.fragmentId == id) {
        match = &f;
        break;
      }
    // One unknown id fails the whole call, and the fragments found so far are dropped. A caller
    // never gets a shorter list than it asked for.
    if (!match) return corvane::fail("one or more fragment ids are unknown");
    found.push_back(*match);
  }
  return found;
}

// Only the pool read can fail here; the challenges come from a fixed table. The catalog text
// already ends in a line feed, so the added one puts a blank line before the challenges.
std::string scrapheapRoute() {
  const auto pool = readAllScrapFragments();
  if (!pool) return "scrapheap: unavailable\nerror: " + pool.error();
  return scrapheapCatalogTextFor(pool.value()) + "\n" + scrapheapChallengesText();
}

namespace {

constexpr std::string_view kAssemble = "scrapheap-assemble: ";

// The statuses that close an activity. "assembled" is not among them, so an answer that comes up
// again before it is judged can still be persisted.
bool isFinalStatus(std::string_view status) {
  return status == "awarded" || status == "noteworthy" || status == "assessed";
}

// The "observed" experience row every scrapheap turn leaves; its outcome is not looked at.
void recordScrapExperience(const std::string& activityId, const std::string& agent, const std::string& activity,
                           const std::string& specialism, const std::string& artifact,
                           const std::string& evidenceRef) {
  academy::AcademyExperience experience;
  experience.experienceId = activityId;
  experience.experienceAgent = agent;
  // The activity id serves as the session too, so each scrapheap activity forms a session of its
  // own.
  experience.experienceSession = activityId;
  experience.experienceActivity = activity;
  experience.experienceSpecialism = specialism;
  experience.experienceStatus = "observed";
  // The experience keeps at most the first 4000 units as utf8::take counts them; the full artifact
  // goes into the landed record.
  experience.experienceMaterial = corvane::utf8::take(artifact, 4000);
  experience.experienceEvidence = evidenceRef;
  (void)academy::recordAcademyExperience(experience);
}

}  // namespace

// Everything that can be refused without cost is checked here, before assemble charges the wallet.
// When several inputs are bad, the operator's error is reported first, then the challenge's, then
// the fragments'.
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

// Expects inputs that the route has already checked. The charge comes before the turn, so an
// operator whose charge is refused never reaches Pallex. If the turn itself fails, this function
// returns the error without undoing the charge.
std::string assemble(const FrobbitOperator& profile, const ScrapChallenge& challenge,
                     const std::vector<ScrapFragment>& fragments) {
  const std::string word(kAssemble);
  const auto wallet = spendScrapTurn(profile.operatorName, "assemble:" + challenge.scrapChallengeId);
  if (!wallet) return word + wallet.error();
  const auto turn = runScrapPallexDeep(profile, assemblyPrompt(challenge, fragments));
  if (!turn) return word + "offline-evidence-rejected\n" + turn.error();
  return persistAssembly(profile, challenge, wallet.value(), turn.value().first, turn.value().second);
}

// Lands the evidence first, then writes the ledger row and the experience that refer to it.
// walletAfter is only reported; the charge was made in assemble.
std::string persistAssembly(const FrobbitOperator& profile, const ScrapChallenge& challenge, std::int64_t walletAfter,
                            const std::string& artifact, const std::string& gearText) {
  const std::string word(kAssemble);
  const std::string hash = transcriptHash(artifact);
  // The id depends on the answer alone, not on the operator or the challenge. A hash of "ab12"
  // gives "scrap-assembly-ab12" and the evidence name "scrap-assembly-ab12-transcript.txt".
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
  // Success is recognised by the start of the landing text. Stopping here keeps the ledger free of
  // an activity whose evidence did not land, so there is nothing for a judge to pick up.
  if (!prefixOf("landed: ok", landed)) return word + "evidence-not-landed\n" + landed + "\n";
  (void)recordScrapActivity(activityId, profile.operatorName, challenge.scrapChallengeId, "assembled", 1, 0,
                            evidenceRef, hash);
  // The specialism differs by command: the challenge title here, the target domain for a
  // reorganization and a fixed phrase for foraging.
  recordScrapExperience(activityId, profile.operatorName, "scrapheap-assembly", challenge.scrapChallengeTitle,
                        artifact, evidenceRef);
  return word + "pending-assessment\nactivity-id: " + activityId + "\noperator: " + profile.operatorName +
         "\nwallet-after: " + std::to_string(walletAfter) + "\n" + artifact + "\n" + landed + "\n";
}

namespace {
// Each prefix ends in a colon and a space, so an outcome or an error message can be appended
// directly.
constexpr std::string_view kReorganize = "scrapheap-reorganize: ";
constexpr std::string_view kForage = "scrapheap-forage: ";
// Bounds the forage prompt: a pool of 30 fragments offers its first 24, and a pool of 5 offers all
// 5.
constexpr std::size_t kOfferedFragments = 24;
}  // namespace

// Both lookups run before either result is judged, and the operator's errors are reported ahead of
// the fragment's. No charge is made until every check has passed.
std::string scrapheapReorganizeRoute(const std::string& operatorName, const std::string& fragmentId,
                                     const std::string& targetDomain) {
  const std::string word(kReorganize);
  const auto profile = workboard::agentByNameIO(operatorName);
  const auto fragment = lookupAnyFragment(fragmentId);
  if (!profile) return word + profile.error();
  // The rank must equal Vadire; this is not a comparison with a minimum rank.
  if (profile.value().operatorRank != Rank::Vadire) return word + operatorName + " has not graduated to Vadire status";
  // Two different failures: an error means the lookup itself failed, while a successful but empty
  // result means that no fragment has the id.
  if (!fragment) return word + fragment.error();
  if (!fragment.value()) return word + "unknown fragment: " + fragmentId;
  return reorganize(profile.value(), *fragment.value(), targetDomain);
}

// Follows the same order as assemble, charge first and turn second, but uses the ordinary turn
// instead of the deep one. The charge is labelled with the source fragment's id.
std::string reorganize(const FrobbitOperator& profile, const ScrapFragment& fragment, const std::string& targetDomain) {
  const std::string word(kReorganize);
  const auto wallet = spendScrapTurn(profile.operatorName, "reorganize:" + fragment.fragmentId);
  if (!wallet) return word + wallet.error();
  const auto turn = runScrapPallex(profile, reorganizePrompt(fragment, targetDomain));
  if (!turn) return word + "offline-evidence-rejected\n" + turn.error();
  return persistReorganization(profile, fragment, targetDomain, wallet.value(), turn.value().first,
                               turn.value().second);
}

std::string persistReorganization(const FrobbitOperator& profile, const ScrapFragment& fragment,
                                  const std::string& targetDomain, std::int64_t walletAfter,
                                  const std::string& artifact, const std::string& gearText) {
  const std::string word(kReorganize);
  const std::string hash = transcriptHash(artifact);
  const std::string activityId = "scrap-reorganize-" + hash;
  const std::string evidenceRef = activityId + "-transcript.txt";
  const EvalFields fields = {{"operator", profile.operatorName},
                             {"fragment", fragment.fragmentId},
                             {"target-domain", targetDomain},
                             {"online-evidence", "live"}};
  const std::string landed =
      landEvalRecord(EvalRecordKind::EvalAssessment, activityId, hash, artifact, gearText, fields, std::nullopt);
  if (!prefixOf("landed: ok", landed)) return word + "evidence-not-landed\n" + landed + "\n";
  // The derived fragment is stored after its evidence has landed and before the ledger row is
  // written. If storing fails, the landed record remains, but no "reorganized" row claims a
  // fragment that does not exist.
  const auto derived =
      recordDerivedFragment(fragment.fragmentId, profile.operatorName, targetDomain, artifact, evidenceRef, hash);
  if (!derived) return word + "fragment persistence failed\n" + derived.error();
  (void)recordScrapActivity(activityId, profile.operatorName, "reorganize:" + fragment.fragmentId, "reorganized", 1,
                            0, evidenceRef, hash);
  recordScrapExperience(activityId, profile.operatorName, "scrapheap-reorganize", targetDomain, artifact, evidenceRef);
  // The fragment id reported is that of the new derived fragment, not of the source.
  return word + "recorded\nactivity-id: " + activityId + "\nfragment-id: " + derived.value().fragmentId +
         "\nwallet-after: " + std::to_string(walletAfter) + "\n" + artifact + "\n" + landed + "\n";
}

std::string scrapheapForageRoute(const std::string& operatorName) {
  const std::string word(kForage);
  const auto profile = workboard::agentByNameIO(operatorName);
  const auto pool = readAllScrapFragments();
  if (!profile) return word + profile.error();
  if (profile.value().operatorRank != Rank::Vadire) return word + operatorName + " has not graduated to Vadire status";
  // An unreadable pool is reported before the charge, so it costs the operator nothing.
  if (!pool) return word + pool.error();
  const auto wallet = spendScrapTurn(operatorName, "forage");
  if (!wallet) return word + wallet.error();
  std::vector<ScrapFragment> offered = pool.value();
  // The size test is needed because resize also grows a vector: a pool of 5 would otherwise be
  // padded with 19 empty fragments.
  if (offered.size() > kOfferedFragments) offered.resize(kOfferedFragments);
  return finishForage(profile.value(), wallet.value(), runScrapPallex(profile.value(), foragePrompt(offered)));
}

// Takes the turn's outcome whole, so the failed turn and the recorded one are both reported here.
// The charge has already been made by the route.
std::string finishForage(const FrobbitOperator& profile, std::int64_t walletAfter,
                         const corvane::Result<std::pair<std::string, std::string>>& outcome) {
  const std::string word(kForage);
  if (!outcome) return word + "offline-evidence-rejected\n" + outcome.error();
  // These names refer to the pair inside outcome; nothing is copied.
  const auto& [artifact, gearText] = outcome.value();
  const std::string hash = transcriptHash(artifact);
  // Unlike the other two commands, the operator's name is part of the id, so two operators who
  // receive the same answer get separate activities.
  const std::string activityId = "scrap-forage-" + profile.operatorName + "-" + hash;
  const std::string evidenceRef = activityId + "-transcript.txt";
  const std::string wallet = std::to_string(walletAfter);
  const EvalFields fields = {{"operator", profile.operatorName}, {"wallet-after", wallet}, {"online-evidence", "live"}};
  const std::string landed =
      landEvalRecord(EvalRecordKind::EvalAssessment, activityId, hash, artifact, gearText, fields, std::nullopt);
  // As in the other commands, a failed landing ends the call before any ledger or experience row
  // is written.
  if (!prefixOf("landed: ok", landed)) return word + "evidence-not-landed\n" + landed + "\n";
  (void)recordScrapActivity(activityId, profile.operatorName, "forage", "foraged", 1, 0, evidenceRef, hash);
  recordScrapExperience(activityId, profile.operatorName, "scrapheap-forage", "engineering-foraging", artifact,
                        evidenceRef);
  return word + "ok\noperator: " + profile.operatorName + "\nwallet-after: " + wallet + "\nactivity-id: " +
         activityId + "\n" + artifact + "\n" + landed + "\n";
}

}  // namespace frobbits::scrapheap
