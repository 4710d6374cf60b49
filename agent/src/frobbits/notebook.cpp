#include "frobbits/notebook.hpp"

namespace frobbits {

const std::string notebookHeader = "entry-id\tkind\tstatus\tworkflow\tevidence\tsupersedes\tcontent\thash\tstamp";

}  // namespace frobbits
