#pragma once
// The append of the academy's attempt ledgers: one row of tab-joined fields, stamped with the
// current UTC time whatever stamp the caller held, added under the file's lock. The header goes
// in only when this append creates the file; an existing file, even an empty one, gets the row
// alone. Reading a ledger never creates it.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "corvane/core/result.hpp"
#include "corvane/core/text.hpp"

namespace frobbits::academy {

// The fields before the stamp, joined by TAB with the stamp last; a TAB, CR or LF inside a field
// becomes a blank, so a row never splits. `header` holds its own line feed.
corvane::Result<void> appendAcademyAttemptRow(std::string_view fileName, std::string_view header,
                                              const std::vector<std::string>& fieldsBeforeStamp);

// The rows that `parse` reads from the ledger's lines, in file order; the other lines are
// skipped. A missing file gives none and is not created; a missing root gives its message.
template <class Row, class Parse>
corvane::Result<std::vector<Row>> readAcademyAttemptRows(std::string_view fileName, const Parse& parse);

// The ledger's whole text, or none when no file is there (nothing is created).
corvane::Result<std::optional<std::string>> readAcademyAttemptText(std::string_view fileName);

template <class Row, class Parse>
corvane::Result<std::vector<Row>> readAcademyAttemptRows(std::string_view fileName, const Parse& parse) {
  const auto text = readAcademyAttemptText(fileName);
  if (!text) return corvane::fail(text.error());
  std::vector<Row> rows;
  if (!text.value()) return rows;
  for (const auto line : corvane::lineFeedLines(*text.value()))
    if (auto row = parse(line)) rows.push_back(std::move(*row));
  return rows;
}

}  // namespace frobbits::academy
