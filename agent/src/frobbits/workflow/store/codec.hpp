#pragma once
// Frobbits.Workflow.Store.Codec: the tab-separated ledger rules that most ledgers of the agent
// share: how a field is cleaned, how a row is joined and split again, and how a ledger file
// comes into being under the evaluation root with its header line.
#include <string>
#include <string_view>
#include <vector>

#include "corvane/core/digest.hpp"
#include "corvane/core/result.hpp"

namespace frobbits::workflow::store {

// Every TAB, LF and CR becomes one blank; nothing else changes, so the length stays.
std::string workflowField(std::string_view field);
// The fields cleaned and joined with one TAB between neighbours (no fields: the empty text).
std::string joinTabs(const std::vector<std::string>& fields);
// The fields between the separators: one more than there are separators, empty ones kept
// (the empty text is one empty field).
std::vector<std::string> splitOn(char separator, std::string_view text);
// splitOn with TAB.
std::vector<std::string> splitTabs(std::string_view row);

// The ledger digest is the one of libs/core.
using corvane::contentDigest;

// The ledger's full path under the evaluation root, or the root's message. Creates the
// ledger's folder, and the file holding the header line and a line feed when it is missing;
// an existing file is never touched.
corvane::Result<std::string> ensureLedger(std::string_view fileName, std::string_view header);

}  // namespace frobbits::workflow::store
