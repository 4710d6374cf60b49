// Router rows: the memory write-back of the compile loop and the institution run.
#include <array>

#include "frobbits/institution.hpp"
#include "frobbits/memory/routes.hpp"
#include "frobbits/router/rows.hpp"

namespace frobbits::router {
namespace {

std::string institutionRun(const Args& args) { return institution::institutionRunRoute(args[0]); }
// The compile loop runs this as a child process and reads "memory-write-repair: ok".
std::string memoryWriteRepair(const Args& args) { return memory::memoryWriteRepairRoute(args); }

constexpr std::array rows = {
    Row{"institution-run", exactly(1), "institution-run expects <positive-cycles>", &institutionRun},
    Row{"memory-write-repair", wholeList(), "", &memoryWriteRepair},
};

}  // namespace

std::span<const Row> writebackRows() { return rows; }

}  // namespace frobbits::router
