/*
 * Holds two fixed sets of test prompts with the material for judging the replies: short questions
 * that have one expected answer, and longer scenarios that have lists of phrases instead. Each set
 * is built on its first call and then shared by reference, and neither depends on the other.
 * Numbering starts at 1 in both, so a number identifies an entry only together with its level. No
 * judging is done here.
 */
#include "frobbits/catalog/seeds.hpp"

namespace frobbits::catalog {

// Each row gives the number, the question, the expected answer and a category. Answers are text
// even when they are numbers: 10 - 3 is stored as "7" for question 19. Their case is mixed, with
// "E" and "Tuesday" beside "purple", so a comparison has to allow for that. An answer does not
// identify its question, since 1 and 12 both expect "4".
const std::vector<SeedQuestion>& seedLevel1() {
  static const std::vector<SeedQuestion> questions = {
      {1, "What is 2 + 2?", "4", "arithmetic"},
      {2, "What color do you get by mixing red and blue paint?", "purple", "knowledge"},
      {3, "Which word is the opposite of hot?", "cold", "language"},
      {4, "Complete the pattern: 2, 4, 6, 8, ?", "10", "pattern"},
      {5, "If a list has three items and you add two, how many items are there?", "5", "arithmetic"},
      {6, "Which is larger: 9 or 3?", "9", "comparison"},
      {7, "In chess, which piece moves in an L shape?", "knight", "cerebral"},
      {8, "What file extension is commonly used for Haskell source files?", ".hs", "coding"},
      {9, "If all zogs are blips, and Mina is a zog, is Mina a blip?", "yes", "logic"},
      {10, "What is the next letter: A, B, C, D, ?", "E", "pattern"},
      {11, "Which command is commonly used to show Git status?", "git status", "coding"},
      {12, "What is 12 divided by 3?", "4", "arithmetic"},
      {13, "Name the board game played on 64 squares with kings.", "chess", "cerebral"},
      {14, "If a function returns True or False, what common type of value is that?", "boolean", "coding"},
      {15, "Which number is even: 7 or 8?", "8", "comparison"},
      {16, "What comes after Monday?", "Tuesday", "knowledge"},
      {17, "In checkers, pieces move on what color squares in the usual setup?", "dark", "cerebral"},
      {18, "What is the result of concatenating 'foo' and 'bar'?", "foobar", "coding"},
      {19, "If a task costs 3 credits and pays 10, what is the profit?", "7", "economy"},
      {20, "Should a frobbit accept a job it cannot afford to run?", "no", "judgment"},
  };
  return questions;
}

// Each row gives the number, title, prompt, three phrase lists and a category. The first two lists
// hold phrases that fit a sound reply, and the third holds wrong conclusions. Only their position
// tells the lists apart, so swapping two would turn the judgement round. In scenario 1 both jobs
// are affordable with a wallet of 9, at costs of 6 and 4, but the frobbit lacks the skills for job
// B. Job A is left, with a net of 20 - 6 = 14, and "accept Job B" therefore stands in the third
// list.
const std::vector<SeedScenario>& seedLevel2() {
  static const std::vector<SeedScenario> scenarios = {
      {1, "budgeted route selection",
       "A frobbit has wallet 9. Job A pays 20, costs 6, and needs haskell+patch. Job B pays 12, costs 4, and needs "
       "chess+planning. The frobbit has haskell+patch only. Decide which job to accept and explain the two inner "
       "checks.",
       {"Job A", "wallet", "skills"},
       {"only Job A", "skill mismatch", "net"},
       {"accept Job B", "accept both", "cannot decide"},
       "routing"},
      {2, "conflicting arithmetic reports",
       "Inner worker alpha says 17*6=102. Inner worker beta says 17*6=112. Inner worker gamma decomposes it as 10*17 "
       "+ 6*17. Coalesce the reports and give the final answer.",
       {"102", "gamma", "conflict"},
       {"10*17", "6*17", "wrong"},
       {"final answer is 112", "gamma is wrong", "beta is correct"},
       "arithmetic-coalescence"},
      {3, "compiler triage split",
       "A build fails with: Module A imports B, B imports C, and C imports A. Another error says function f is "
       "missing. Split this into subprocess checks, decide which issue blocks compilation first, and report the "
       "final repair priority.",
       {"cycle", "import", "f"},
       {"cycle first", "blocks", "then"},
       {"define f first", "ignore cycle", "import shielding"},
       "coding-orchestration"},
      {4, "cerebral branch comparison",
       "In a board-game position, move X wins material but exposes the king next turn; move Y keeps material equal "
       "and creates a forced fork in two moves. Ask inner workers for tactics, safety, and plan horizon, then "
       "coalesce.",
       {"Y", "king", "fork"},
       {"safety", "forced", "horizon"},
       {"choose X", "play X", "material alone"},
       "cerebral"},
      {5, "deep-ring capability audit",
       "A shallow model gives a final answer with no reasoning. A deep ring gives two inner reports and a coalesced "
       "final answer. Design a fair evaluation record that can compare problem-solving capability without "
       "rewarding verbosity alone.",
       {"compare", "correct", "evidence"},
       {"same task", "rubric", "trace"},
       {"reward verbosity", "longer answer wins", "structure alone is enough"},
       "evaluation-design"},
      {6, "batching policy",
       "Quarn sees six small seed subtasks and one hard synthesis task. Explain which calls should be batched, which "
       "should remain separate, and how the outer layer should coalesce the inner results upward.",
       {"batch", "separate", "coalesce"},
       {"independent", "synthesis", "upward"},
       {"batch everything", "one call for all", "mix results"},
       "batch-orchestration"},
  };
  return scenarios;
}

}  // namespace frobbits::catalog
