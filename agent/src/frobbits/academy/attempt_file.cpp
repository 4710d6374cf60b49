/*
 * Resolves a ledger's file name to its path in the workflow store, then appends one stamped row
 * under the file's lock or loads the whole text. Each failing step hands its own error text back
 * unchanged, so a caller can tell an absent ledger from one it cannot reach.
 */
#include "frobbits/academy/attempt_file.hpp"

#include "corvane/core/clock.hpp"
#include "corvane/core/files.hpp"
#include "frobbits/workflow/store/codec.hpp"

namespace frobbits::academy {

corvane::Result<void> appendAcademyAttemptRow(std::string_view fileName, std::string_view header,
                                              const std::vector<std::string>& fieldsBeforeStamp) {
  const auto path = workflow::store::workflowStorePath(fileName);
  if (!path) return corvane::fail(path.error());
  std::vector<std::string> fields = fieldsBeforeStamp;
  // The stamp goes in last, so callers pass one field fewer than their header names.
  fields.push_back(corvane::clock::nowStamp());
  return corvane::files::lockedAppend(path.value(), workflow::store::joinTabs(fields) + "\n", header,
                                      corvane::files::HeaderRule::OnCreate);
}

corvane::Result<std::optional<std::string>> readAcademyAttemptText(std::string_view fileName) {
  const auto path = workflow::store::workflowStorePath(fileName);
  if (!path) return corvane::fail(path.error());
  const auto present = corvane::files::regularFileOrMissing(path.value());
  if (!present) return corvane::fail(present.error());
  // An absent file is a success without text.
  if (!present.value()) return std::optional<std::string>();
  auto text = corvane::files::readText(path.value());
  if (!text) return corvane::fail(text.error());
  return std::optional<std::string>(std::move(text.value()));
}

}  // namespace frobbits::academy
