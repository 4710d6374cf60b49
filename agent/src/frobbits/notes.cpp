/*
 * Finds the text file of a named project note and returns its content or a message with the path
 * that was tried. The directory beside the located configuration is preferred, and the working
 * directory is searched only when there is no configuration or no such directory.
 */
#include "frobbits/notes.hpp"

#include <filesystem>
#include <stdexcept>

#include "corvane/core/files.hpp"
#include "corvane/core/paths.hpp"
#include "frobbit/pallex_client.hpp"

namespace frobbits {

namespace fs = std::filesystem;
namespace paths = corvane::paths;

namespace {

std::string joinNormalised(std::string_view left, std::string_view right) {
  return paths::normalise(paths::join(left, right));
}

bool isDirectoryPath(const std::string& path) { return corvane::files::isDirectory(path); }

}  // namespace

std::string cwdNotesDir() {
  const std::string w = fs::current_path().string();  // throws when the working directory is gone
  const std::string candidates[] = {
      joinNormalised(w, notesPathHint),
      joinNormalised(w, "projects/frobbit/notes"),
      joinNormalised(w, std::string("../") + std::string(notesPathHint)),
  };
  for (const auto& c : candidates)
    if (isDirectoryPath(c)) return c;
  // Returned although it is not a directory, so the message for a missing note can still name a
  // concrete path.
  return candidates[0];
}

std::string projectNotesDir() {
  const auto located = frobbit::locateFrobbitConfig();
  if (!located) return cwdNotesDir();
  auto candidate = joinNormalised(located->configDir, notesPathHint);
  // The directory's existence alone decides. A note missing from it is not searched for under the
  // working directory.
  return isDirectoryPath(candidate) ? candidate : cwdNotesDir();
}

std::string readProjectNote(std::string_view name) {
  const std::string file = joinNormalised(projectNotesDir(), std::string(name) + ".txt");
  if (corvane::files::isFile(file)) {
    auto note = corvane::files::readText(file);
    if (!note) throw std::runtime_error(note.error());
    // Moves the text out of the Result, which is not used again.
    return std::move(note).value();
  }
  return "note missing: " + file + "\nexpected notes under " + std::string(notesPathHint) + " beside frobbit.config";
}

}  // namespace frobbits
