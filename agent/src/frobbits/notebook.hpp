#pragma once
// Frobbits.Notebook: the design notebook ledger "design-notebook.tsv".
#include <string>

namespace frobbits {

// The nine column names joined by TAB, without a line end.
extern const std::string notebookHeader;

}  // namespace frobbits
