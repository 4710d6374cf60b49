// Stand-in for the workspace runtime "wemble-runtime.exe", as the drill fixture lifecycle runs
// it: the build steps "run-program-in <authority> f skein <tree> --compile-skein|--cast <tree>
// fixture\src\fixture" and "refresh-wemble-path <refresh-file> <workspace>", and as the agent
// lanes run it: "run-program-in <machine>/machine.quessels veyrin orvish-hs <repo> brannock
// ensure-agent-lane|delete-agent-lane sbx core <name>", answered with "  done \n" (blanks
// around it, as a real runtime may print). Each accepted run is logged and exits 0; a queued reply wins over everything (a scripted failing exit with its
// output); any other vector gets a usage line and exit 2.
#include <iostream>

#include "corvane/core/program_main.hpp"
#include "standin.hpp"

namespace {

bool isBuildStep(const std::vector<std::string>& a) {
  return a.size() == 8 && a[0] == "run-program-in" && a[2] == "f" && a[3] == "skein" &&
         (a[5] == "--compile-skein" || a[5] == "--cast") && a[4] == a[6] && a[7] == "fixture\\src\\fixture";
}

bool isLaneStep(const std::vector<std::string>& a) {
  return a.size() == 10 && a[0] == "run-program-in" && a[1].ends_with("/machine.quessels") && a[2] == "veyrin" &&
         a[3] == "orvish-hs" && a[5] == "brannock" && (a[6] == "ensure-agent-lane" || a[6] == "delete-agent-lane") &&
         a[7] == "sbx" && a[8] == "core";
}

bool isRefresh(const std::vector<std::string>& a) { return a.size() == 3 && a[0] == "refresh-wemble-path"; }

}  // namespace

int main(int argc, char** argv) {
  return corvane::runProgram("wemble-runtime", argc, argv, [](const std::vector<std::string>& args) -> int {
    namespace standin = corvane::standin;
    standin::recordCall("wemble-runtime", args);
    if (auto queued = standin::nextReply("wemble-runtime")) return standin::emit(*queued);
    if (isBuildStep(args)) {
      std::cout << args[5].substr(2) << " " << args[1] << ": ok\n";
      return 0;
    }
    if (isLaneStep(args)) {
      std::cout << "  done \n";
      return 0;
    }
    if (isRefresh(args)) {
      std::cout << "refreshed " << args[2] << '\n';
      return 0;
    }
    std::cerr << "usage: wemble-runtime run-program-in <authority> f skein <tree> --compile-skein|--cast <tree> "
                 "fixture\\src\\fixture | refresh-wemble-path <refresh-file> <workspace>\n";
    return 2;
  });
}
