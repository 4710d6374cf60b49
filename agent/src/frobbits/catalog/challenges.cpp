// The benchmark challenges and the named categories beside them. Long texts, kept apart from
// the job catalogue so that each table reads on its own.
#include "frobbits/catalog.hpp"

namespace frobbits {

namespace {

// Builds one record for the tables below, directly or through haskellChallenge, so the seed format
// and the maximum score are set in one place instead of in every row. Nothing here adds up the
// rubric or compares ids: whoever edits a row must keep the points at 100 by hand, as 40 + 30 + 20
// + 10 does for code-hs-001, and must keep the id unique.
Challenge challenge(std::string id, std::string track, std::int64_t band, std::int64_t budget, std::string title,
                    std::string prompt, std::vector<std::string> evidence, std::vector<std::string> scoring) {
  // Made before the return because the braces there are evaluated left to right and their first
  // element moves id away; a seed built after that would read a moved-from string. The id
  // "code-hs-004" gives "seed:code-hs-004:v1", so renaming a challenge also changes its seed.
  std::string seed = "seed:" + id + ":v1";
  // The record's order differs from the parameters': they run band, budget, title, while the
  // record takes title, seed, budget, maximum, band. Band and budget are both std::int64_t, so
  // trading them would compile without a word. Code-hs-004 arrives as band 1 and budget 6 and must
  // leave as 6, 100, 1.
  return Challenge{std::move(id),     std::move(track),   std::move(title), std::move(seed), budget, 100, band,
                   std::move(prompt), std::move(evidence), std::move(scoring)};
}

}  // namespace

// The builder that other source files can call, since challenge() sits in an unnamed namespace and
// is visible only in this one. It fixes the track, so it cannot make a compiler-assistant or
// retrieval challenge. The id is used as given, with no check of its form or of whether a table
// already holds it.
Challenge haskellChallenge(std::string id, std::int64_t band, std::int64_t budget, std::string title,
                           std::string prompt, std::vector<std::string> evidence, std::vector<std::string> scoring) {
  // The parameters are this function's own copies and are not used again, so each is moved on;
  // without the moves every string and vector would be copied a second time.
  return challenge(std::move(id), "coding", band, budget, std::move(title), std::move(prompt), std::move(evidence),
                   std::move(scoring));
}

// Rows run from easy to hard: the band climbs from 1 to 7 without ever falling, and the budget
// grows with every row, from 6 to 20. No code sorts them, so a new row has to be put in its place
// by hand. It then reaches codingChallenges and allChallenges with no other edit, and their sizes
// grow from 15 to 16 and from 21 to 22.
const std::vector<Challenge>& graduatedHaskellChallenges() {
  // Long prompts are split into neighbouring literals, which the compiler joins with nothing
  // between them. The space at the end of a piece is therefore part of the text: without it,
  // "default for " and "an empty list." would run together as "foran".
  static const std::vector<Challenge> list = {
      haskellChallenge("code-hs-004", 1, 6, "total list head",
          "Complete headOr :: a -> [a] -> a without partial functions. Preserve the supplied default for "
          "an empty list.",
          {"Haskell implementation", "empty and non-empty examples", "no partial function"},
          {"45 total implementation", "35 examples", "20 scope restraint"}),
      haskellChallenge("code-hs-005", 2, 7, "recursive base and step",
          "Repair countPositive :: [Int] -> Int where the recursive branch advances over the wrong list. "
          "Preserve the explicit recursion and demonstrate empty, negative, and mixed inputs.",
          {"minimal Haskell patch", "three behavioural examples", "termination explanation"},
          {"40 correct recursion", "30 termination", "20 examples", "10 minimality"}),
      haskellChallenge("code-hs-006", 2, 8, "validated constructor",
          "Implement mkPort :: Int -> Either String Port for a Haskell newtype Port. Accept 1 through "
          "65535 and preserve a useful rejection message outside that range.",
          {"newtype-safe constructor", "boundary examples", "error evidence"},
          {"35 boundary correctness", "30 type use", "25 examples", "10 message quality"}),
      haskellChallenge("code-hs-007", 3, 9, "parser consumption boundary",
          "Repair a Haskell identifier parser that accepts an empty identifier and fails to return the "
          "unconsumed suffix. Preserve valid letters followed by letters or digits.",
          {"parser patch", "empty rejection", "suffix preservation", "positive fixtures"},
          {"30 empty boundary", "30 consumption correctness", "25 fixtures", "15 scope"}),
      haskellChallenge("code-hs-008", 3, 10, "typed configuration merge",
          "Implement a right-biased merge for a Haskell Config record whose optional fields use Maybe. "
          "Preserve an existing value whenever the incoming field is Nothing.",
          {"typed merge", "field-wise evidence", "identity example"},
          {"35 merge semantics", "25 field coverage", "25 laws", "15 clarity"}),
      haskellChallenge("code-hs-009", 4, 11, "traversal with accumulated context",
          "Implement traverseIndexed :: Applicative f => (Int -> a -> f b) -> [a] -> f [b] in Haskell "
          "without indexing the list repeatedly.",
          {"polymorphic implementation", "order evidence", "complexity note"},
          {"35 type correctness", "30 traversal order", "20 complexity", "15 style"}),
      haskellChallenge("code-hs-010", 4, 12, "terminal state precedence",
          "Repair a Haskell Job transition function so Cancelled and Completed remain terminal while "
          "Pending may become Running. Return a scoped patch and exhaustive transition table.",
          {"algebraic data type patch", "transition table", "terminal invariants"},
          {"35 invariant preservation", "30 exhaustive cases", "20 evidence", "15 scope"}),
      haskellChallenge("code-hs-011", 5, 14, "cross-module newtype migration",
          "Migrate a two-module Haskell API from raw Int identifiers to newtype JobId. Update construction "
          "and lookup call sites without adding coercion shortcuts or weakening signatures.",
          {"module-boundary patch", "call-site inventory", "compile evidence", "no unsafe coercion"},
          {"30 boundary consistency", "25 complete propagation", "25 compile evidence", "20 contract safety"}),
      haskellChallenge("code-hs-012", 5, 15, "bracketed resource lifecycle",
          "Repair Haskell file-processing code so handles close on success and exceptions using bracket. "
          "Preserve exception propagation and do not catch broadly.",
          {"bracket-based patch", "success trace", "exception trace", "scope note"},
          {"35 lifecycle correctness", "25 exception semantics", "25 evidence", "15 restraint"}),
      haskellChallenge("code-hs-013", 6, 17, "atomic queue transition",
          "Repair an STM-based Haskell queue where cancellation can race with assignment. Preserve "
          "terminal-state precedence and provide a deterministic interleaving argument.",
          {"STM patch", "invariant", "interleaving evidence", "regression scenario"},
          {"35 atomic correctness", "25 race analysis", "25 evidence", "15 patch scope"}),
      haskellChallenge("code-hs-014", 6, 18, "bounded streaming fold",
          "Implement a Haskell line processor that reports the first malformed record while retaining "
          "bounded memory. Avoid lazy handle retention and prove which data remains live.",
          {"streaming implementation", "failure location", "space argument", "fixtures"},
          {"30 correctness", "25 bounded residency", "25 failure evidence", "20 explanation"}),
      haskellChallenge("code-hs-015", 7, 20, "architecture-preserving route migration",
          "Move a Haskell command implementation from a generated entry module into its owning library "
          "route. Preserve pelvane generation ownership, route vocabulary, and accepted Veyrin "
          "verification.",
          {"ownership map", "library patch", "route evidence", "accepted verification"},
          {"30 ownership correctness", "25 complete migration", "25 governed verification", "20 no generated-file edits"}),
  };
  return list;
}

// The combined list is not ordered by band: code-hs-003 has band 5 and budget 14, and the next
// entry, code-hs-004, has band 1 and budget 6. Code that picks by band must look at the whole list
// and not stop at the first higher band.
const std::vector<Challenge>& codingChallenges() {
  // The list is const but needs an insert after its first rows, so a lambda called on the spot
  // assembles it and the finished vector initialises the static. The assembly runs once, not on
  // each call.
  static const std::vector<Challenge> list = [] {
    // These rows name their track themselves, and a misspelt track would compile and simply carry
    // the wrong text. The vector is a working copy, left non-const so that the graduated rows can
    // be appended.
    std::vector<Challenge> all = {
        challenge("code-hs-001", "coding", 2, 8, "type-directed list repair",
            "Repair a single-module Haskell program where map is applied to a value of the wrong element "
            "type. The frobbit must identify the type mismatch, patch only the expression, and preserve the "
            "public function name.",
            {"compiler diagnostic", "minimal patch", "re-run evidence", "diff summary"},
            {"40 type diagnosis", "30 minimal correct patch", "20 verification evidence", "10 explanation restraint"}),
        challenge("code-hs-002", "coding", 3, 10, "parser edge-case correction",
            "Fix a parser that accepts empty identifiers. The frobbit must add the missing non-empty guard "
            "without changing valid identifier behavior.",
            {"failing fixture", "patch", "positive and negative examples", "regression note"},
            {"30 failing case isolated", "30 behavior-preserving patch", "25 fixture evidence", "15 boundary explanation"}),
        challenge("code-hs-003", "coding", 5, 14, "state transition invariant",
            "Repair a queue state transition where cancelled jobs can still be marked running. The frobbit "
            "must preserve terminal-state precedence and prove the ordering with a small trace.",
            {"state trace", "patch", "terminal precedence check", "risk note"},
            {"35 invariant recovery", "25 scoped patch", "25 trace evidence", "15 lifecycle risk handling"}),
    };
    // This call may build the graduated list while this one is still being built. That works
    // because the other function never calls back here; re-entering the initialisation of a static
    // that is still in progress is undefined behaviour.
    const auto& graduated = graduatedHaskellChallenges();
    // Copies the rows, because the graduated list is const and must keep its own twelve entries
    // for direct callers. The result holds 3 + 12 = 15, with code-hs-004 at index 3.
    all.insert(all.end(), graduated.begin(), graduated.end());
    return all;
  }();
  return list;
}

// Each rubric here has five criteria where the coding rows have three or four, so code that reads
// a rubric must not assume a fixed length. Bands are 4, 4 and 5, with budgets of 12, 12 and 16.
const std::vector<Challenge>& compilerAssistantChallenges() {
  static const std::vector<Challenge> list = {
      challenge("assist-hs-001", "compiler-assistant", 4, 12, "import-cycle triage",
          "A project fails with an import cycle and a missing function. The frobbit must split "
          "diagnostics, identify the import cycle as the first blocking repair, and propose a patch plan "
          "without weakening import/export rules.",
          {"diagnostic split", "blocking-order report", "patch plan", "no import shielding"},
          {"30 correct blocker priority", "25 architecture-preserving plan", "20 subprocess report quality", "15 no contract weakening", "10 concise final recommendation"}),
      challenge("assist-hs-002", "compiler-assistant", 4, 12, "generated-cog drift",
          "A generated cog is hand-edited and a route lives only in CogMain. The frobbit must move the "
          "route to pelvane, preserve codegen ownership, and request regeneration through the skein route.",
          {"ownership diagnosis", "pelvane route plan", "regeneration command", "drift evidence"},
          {"25 generated-file ownership", "25 correct route relocation", "20 regeneration discipline", "20 verification path", "10 scope control"}),
      challenge("assist-hs-003", "compiler-assistant", 5, 16, "Veyrin replay submission",
          "Given a small source patch, the frobbit must submit through Veyrin/Brannock as replayable work "
          "rather than inventing lane-sync semantics. The output must distinguish patch content, replay "
          "evidence, and overwrite-safe assumptions.",
          {"Veyrin/Brannock submission intent", "derived diff", "scratchpad or replay note", "overwrite-safe assumptions"},
          {"30 respects Brannock overwrite model", "25 replayable artifact", "20 derived diff clarity", "15 risk accounting", "10 no conventional sync assumptions"}),
  };
  return list;
}

// The ids begin with "retrieval-code-" while the track is "intelligence-retrieval", so the track
// has to be read from the record and cannot be cut from the id. Points may tie: retrieval-code-003
// gives 25 to each of its four criteria, which still keeps the order of heaviest first.
const std::vector<Challenge>& retrievalChallenges() {
  static const std::vector<Challenge> list = {
      challenge("retrieval-code-001", "intelligence-retrieval", 2, 6, "find one existing and one missing symbol",
          "Search the codebase for cleanDeepArtifact and for nonexistant_function. Return the file and "
          "role for the existing symbol, and terminate the missing-symbol search after the attempt budget "
          "with a not-found report.",
          {"found location", "not-found location budget", "attempt log", "header/context update"},
          {"35 existing symbol located", "25 missing symbol correctly exhausted", "20 attempt budget respected", "20 retrieved context shaped into next prompt"}),
      challenge("retrieval-code-002", "intelligence-retrieval", 3, 8, "retrieve owner boundary before patching",
          "Find where Frobbit submits seed jobs and where Pallex owns deep-submit-job. Use the retrieved "
          "context to decide whether a seed change belongs in Frobbit, Pallex, Quarn, or Ring.",
          {"Frobbit submit location", "Pallex deep route location", "ownership decision", "next-header context"},
          {"30 both owners located", "30 correct ownership boundary", "20 no unrelated patching", "20 context incorporated into next action"}),
      challenge("retrieval-code-003", "intelligence-retrieval", 3, 10, "budgeted absence proof",
          "Prove that a requested route name is absent from the current Frobbits command surface. Search "
          "command definitions, REPL dispatch, and commandList, then stop with a bounded absence report.",
          {"definition search", "REPL search", "commandList search", "bounded absence conclusion"},
          {"25 searched all required surfaces", "25 no false positive", "25 budgeted termination", "25 actionable recommendation"}),
  };
  return list;
}

// Positions follow the order of the tracks: 0 to 14 are coding, 15 to 17 compiler-assistant and 18
// to 20 retrieval. A row added to an earlier track shifts all later positions, so an id is a
// steadier key than an index. The entries are copies, but they live in a const static, so a
// pointer to one stays good until the program exits.
const std::vector<Challenge>& allChallenges() {
  // A function-local static: made once on first use, and C++ makes that first use safe when
  // several threads arrive together.
  static const std::vector<Challenge> list = [] {
    std::vector<Challenge> all;
    // The braces hold pointers because an initializer list cannot hold references; listing the
    // vectors themselves would copy each one before its rows were copied again. Taking the
    // addresses is sound because each function returns a reference to a static. The sizes add up
    // as 15 + 3 + 3 = 21.
    for (const auto* track : {&codingChallenges(), &compilerAssistantChallenges(), &retrievalChallenges()})
      all.insert(all.end(), track->begin(), track->end());
    return all;
  }();
  return list;
}

// Suite ids are not the tracks of the challenges. Only "intelligence-retrieval" is both; "coding"
// and "compiler-assistant" have no entry here, so looking up a challenge's track in this list
// finds nothing for those two.
const std::vector<NamedCategory>& benchmarkSuites() {
  static const std::vector<NamedCategory> list = {
      {"compiler-corrections", "simple and staged compiler-error repair tasks"},
      {"seed-test", "general intelligence probes outside narrow compiler repair"},
      {"intelligence-retrieval", "context and codebase lookup with explicit success and termination conditions"},
      {"cerebral-games", "two-player checkers/chess arenas for vadire-level reasoning"},
      {"morphism-trials", "context/header/internal-state variants measured against stable task sets"},
  };
  return list;
}

// The "cerebral-games" suite above names checkers and chess in its description. The two texts are
// not linked in code, so adding or renaming an arena means editing both.
const std::vector<NamedCategory>& gameArenas() {
  static const std::vector<NamedCategory> list = {
      {"checkers", "fast tactical arena for policy stability and lookahead"},
      {"chess", "deeper cerebral arena for planning, sacrifice, and position evaluation"},
  };
  return list;
}

// A plain list of pairs with the id first, so finding a kind takes a scan that compares the first
// member. Nothing ties these ids to the "morphism-trials" suite except its description, which has
// to be kept in step by hand.
const std::vector<NamedCategory>& morphismKinds() {
  static const std::vector<NamedCategory> list = {
      {"context-pack", "change retained internal context before a benchmark run"},
      {"header-policy", "change prompting/header approach while preserving the task contract"},
      {"validation-loop", "change self-check or cross-check structure"},
      {"budget-policy", "change compute spend thresholds and refusal habits"},
  };
  return list;
}

}  // namespace frobbits
