// Router rows: the workboard, job submission, set-up, the stack and world notes and the world
// texts.
#include <array>

#include "frobbits/docs/meta.hpp"
#include "frobbits/notes.hpp"
#include "frobbits/router/rows.hpp"
#include "frobbits/router/services.hpp"
#include "frobbits/workboard/assign.hpp"
#include "frobbits/workboard/realize2.hpp"
#include "frobbits/workboard/returns.hpp"
#include "frobbits/workboard/submit.hpp"

namespace frobbits::router {

// Connects the workboard, job submission, set-up and note words to their services. The table pairs
// a word with an argument shape, a usage text and a binding; the router checks the shape before
// the binding runs, so the bindings here index their arguments unchecked. The ones defined before
// the unnamed namespace are also declared in services.hpp for other dispatchers, which must keep
// to the same argument counts.
std::string workboardAssign(const Args& args) { return workboard::workboardAssignRoute(args[0], args[1]); }
std::string workboardAutoAssign(const Args& args) { return workboard::workboardAutoAssignRoute(args[0]); }
std::string workboardRealize(const Args& args) { return workboard::workboardRealizeRoute(args[0]); }
std::string workboardRealizeBatch(const Args& args) { return workboard::workboardRealizeBatchRoute(args[0]); }
// The count goes on as typed text. The row's shape checks only that there is one argument, so
// "abc" or "0" also gets this far, and judging the number is left to the service.
std::string workboardDispatch(const Args& args) { return workboard::workboardDispatch(args[0]); }
std::string workboard(const Args&) { return workboard::workboardRoute(); }

namespace {

std::string stack(const Args&) { return readProjectNote("stack"); }
// Takes the whole list, which may be empty, because its row uses wholeList(); nothing may be
// indexed here without a size check.
std::string submitJob(const Args& args) { return workboard::submitWorldJobRoute(args); }
std::string submitJobsFile(const Args& args) { return workboard::submitWorldJobsFileRoute(args[0]); }
std::string terminalText(const Args&) { return docs::terminalText(); }
std::string walletText(const Args&) { return docs::walletText(); }
std::string world(const Args&) { return readProjectNote("world"); }

// exactly(2) sets bit 2 only, so "workboard-assign" with one argument gets the usage text and
// args[1] is never read out of range.
constexpr std::array rows = {
    Row{"setup", ignored(), "", &environmentSetup},
    Row{"stack", ignored(), "", &stack},
    Row{"submit-job", wholeList(), "", &submitJob},
    Row{"submit-jobs-file", exactly(1), "submit-jobs-file expects <tsv-path>", &submitJobsFile},
    Row{"terminal", ignored(), "", &terminalText},
    Row{"wallet", ignored(), "", &walletText},
    Row{"workboard", ignored(), "", &workboard},
    Row{"workboard-assign", exactly(2), "workboard-assign expects <operator> <job-id>", &workboardAssign},
    Row{"workboard-auto-assign", exactly(1), "workboard-auto-assign expects <job-id>", &workboardAutoAssign},
    Row{"workboard-dispatch", exactly(1), "workboard-dispatch expects a positive integer job count",
        &workboardDispatch},
    Row{"workboard-realize", exactly(1), "workboard-realize expects <job-id>", &workboardRealize},
    Row{"workboard-realize-batch", exactly(1), "workboard-realize-batch expects a positive integer job count",
        &workboardRealizeBatch},
    Row{"world", ignored(), "", &world},
};

}  // namespace

std::span<const Row> workboardRows() { return rows; }

}  // namespace frobbits::router
