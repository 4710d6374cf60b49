#pragma once
// The append of the academy's attempt ledgers: one row of tab-joined fields, stamped with the
// current UTC time whatever stamp the caller held, added under the file's lock. The header goes
// in only when this append creates the file; an existing file, even an empty one, gets the row
// alone. Reading a ledger never creates it.
#include <string>
#include <string_view>
#include <vector>

#include "corvane/core/result.hpp"

namespace frobbits::academy {

// The fields before the stamp, joined by TAB with the stamp last; a TAB, CR or LF inside a field
// becomes a blank, so a row never splits. `header` holds its own line feed.
corvane::Result<void> appendAcademyAttemptRow(std::string_view fileName, std::string_view header,
                                              const std::vector<std::string>& fieldsBeforeStamp);

}  // namespace frobbits::academy
