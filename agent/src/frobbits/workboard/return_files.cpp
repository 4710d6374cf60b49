#include "frobbits/workboard/return_files.hpp"

#include "corvane/core/paths.hpp"
#include "frobbit/pallex_client.hpp"

namespace frobbits::workboard {

corvane::Result<std::string> workboardReturnsDirPath() { return frobbit::frobbitsRootEntry("returns"); }

}  // namespace frobbits::workboard
