// Stand-in for Pallex, the planning service. A reply rule that matches the job's verb, profile
// and payload answers first, then a queued reply. Otherwise it takes the job vectors the agent
// sends:
//   submit-job | deep-submit-job   <route> <profile> <contract> <budget> <charge> <payload>
//   deep-submit-job-config <ring-depth> <route> <profile> <contract> <budget> <charge> <payload>
// with the route "mirelant-chat/1", a decimal budget of at least 1 and a decimal ring depth (a
// minus allowed), and answers "artifact: <verb> <profile> <contract> done", "verdict: ok" and
// "provider-calls: 1". A deep governed-fix job whose payload is a compile drill ("Compiler
// error:" and the diagnostic line) gets a live repair instead: the route and escape gear lines
// first, then an artifact in the action format holding the fix signals of the drill the
// diagnostic's source path names, then "verdict: ok". A "quality-rubric/1" submission gets an
// artifact of four DIMENSION score lines.
//   accelerate-file <path>
// copies the file, while it exists, to <world>/pallex/captures/<nnnn>.txt (one per call) and
// answers from the queue, or with "accelerate-file: ok" when the queue is empty.
// Any other vector gets a usage line and exit status 2.
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string_view>
#include <utility>

#include "corvane/core/program_main.hpp"
#include "standin.hpp"

namespace {

bool decimal(const std::string& text, bool signAllowed) {
  std::size_t i = signAllowed && !text.empty() && text[0] == '-' ? 1 : 0;
  if (i == text.size()) return false;
  for (; i < text.size(); ++i)
    if (text[i] < '0' || text[i] > '9') return false;
  return true;
}

// The fix signals of the base drills, by the source path their diagnostic begins with.
std::string drillRepair(const std::string& payload) {
  constexpr std::string_view head = "Compiler error:\n";
  const auto errorEnd = payload.find('\n', head.size());
  const std::string error = payload.substr(head.size(), errorEnd == std::string::npos ? std::string::npos : errorEnd - head.size());
  const std::string path = error.substr(0, error.find(':'));
  static const std::pair<std::string_view, std::string_view> signals[] = {
      {"src/Tally.hs", "import Data.List (sort)"}, {"src/Size.hs", "size xs = length xs"},
      {"src/Report.hs", "putStrLn (show total)"},  {"src/Pick.hs", "pick Nothing = 0"},
      {"src/Total.hs", "total xs = foldr (+) 0 xs"}, {"src/Fetch.hs", "text <- getLine"}};
  std::string fix = "-- repaired";
  for (const auto& [file, line] : signals)
    if (file == path) fix = line;
  return "ACTION: replace\nLOCATION: " + path + "\n" + fix;
}

bool isDrillJob(const std::vector<std::string>& args, std::size_t at) {
  return args[0] != "submit-job" && args[at + 2] == "governed-fix/1" && args.back().starts_with("Compiler error:\n");
}

// Keeps what the agent handed over, for the tests to read after the file is gone.
void captureAcceleratePlan(const std::string& path) {
  namespace fs = std::filesystem;
  const fs::path dir = corvane::standin::worldDirectory() / "pallex" / "captures";
  std::error_code ec;
  fs::create_directories(dir, ec);
  std::size_t n = 1;
  for (auto it = fs::directory_iterator(dir, ec); !ec && it != fs::directory_iterator(); ++it) ++n;
  char name[32];
  std::snprintf(name, sizeof name, "%04zu.txt", n);
  fs::copy_file(path, dir / name, fs::copy_options::overwrite_existing, ec);
}

bool budgetOk(const std::string& text) { return decimal(text, false) && text.find_first_not_of('0') != std::string::npos; }

}  // namespace

int main(int argc, char** argv) {
  return corvane::runProgram("pallex", argc, argv, [](const std::vector<std::string>& args) -> int {
    namespace standin = corvane::standin;
    standin::recordCall("pallex", args);
    if (args.size() == 2 && args[0] == "accelerate-file") {
      captureAcceleratePlan(args[1]);
      if (auto queued = standin::nextReply("pallex")) return standin::emit(*queued);
      std::cout << "accelerate-file: ok\n";
      return 0;
    }
    const bool config = !args.empty() && args[0] == "deep-submit-job-config";
    const bool plain = !args.empty() && (args[0] == "submit-job" || args[0] == "deep-submit-job");
    const std::size_t at = config ? 2 : 1;  // index of the route
    if (args.size() > at + 1)
      if (auto rule = standin::ruleReply("pallex", args[0], args[at + 1], args.back())) return standin::emit(*rule);
    if (auto queued = standin::nextReply("pallex")) return standin::emit(*queued);
    const bool ok = (plain && args.size() == 7) ||
                    (config && args.size() == 8 && decimal(args[1], true));
    if (!ok || args[at] != "mirelant-chat/1" || !budgetOk(args[at + 3])) {
      std::cerr << "usage: pallex submit-job|deep-submit-job <route> <profile> <contract> <budget> <charge> <payload>\n"
                   "       pallex deep-submit-job-config <ring-depth> <route> <profile> <contract> <budget> <charge> "
                   "<payload>\n";
      return 2;
    }
    if (isDrillJob(args, at)) {
      std::cout << "provider-calls: 1\nquarn-route: pallex.deep-ring\nverdict-escape: 0\nartifact: "
                << drillRepair(args.back()) << "\nverdict: ok\n";
      return 0;
    }
    if (args[at + 1] == "quality-rubric/1") {
      std::cout << "artifact: DIMENSION correctness: 8\nDIMENSION minimality: 7\nDIMENSION formatting: 9\n"
                   "DIMENSION insight: 6\nverdict: ok\nprovider-calls: 1\n";
      return 0;
    }
    std::cout << "artifact: " << args[0] << ' ' << args[at + 1] << ' ' << args[at + 2] << " done\n"
              << "verdict: ok\nprovider-calls: 1\n";
    return 0;
  });
}
