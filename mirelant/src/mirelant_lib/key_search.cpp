/*
 * Finds the folder that holds the marker file and, from there, the API key. The search widens two
 * start folders into their ancestors and each ancestor into candidate roots, and the first root
 * with the marker wins; key files are then tried in that root, the user folder and the working
 * directory. The functions that take places or lists do the work, while those without arguments
 * feed them from the running process.
 */
#include "mirelant_lib/key_search.hpp"

#include <filesystem>
#include <stdexcept>
#include <unordered_set>

#include "corvane/core/files.hpp"
#include "corvane/core/paths.hpp"
#include "corvane/core/program_main.hpp"
#include "mirelant_lib/hygiene.hpp"
#include "nvidia/nim_chat.hpp"

namespace mirelant::lib {

namespace fs = std::filesystem;
namespace paths = corvane::paths;

namespace {

// An existing entry that is not a directory; an error while testing counts as absence.
bool isNonDirectoryEntry(const std::string& path) {
  std::error_code ec;
  // status follows symbolic links, so a link to a file counts and a dangling link does not.
  const auto status = fs::status(path, ec);
  return !ec && fs::exists(status) && !fs::is_directory(status);
}

}  // namespace

const std::string& mirelantPackageRel() {
  static const std::string rel = paths::join(paths::join("nvidia", "src"), "mirelant");
  return rel;
}

std::vector<std::string> ancestors(std::string_view path) {
  std::vector<std::string> list{paths::normalise(path)};
  // Stops where directoryPart gives back its own argument: "/a/b" yields "/a/b", "/a" and "/".
  for (;;) {
    std::string parent = paths::directoryPart(list.back());
    if (parent == list.back()) return list;
    list.push_back(std::move(parent));
  }
}

std::vector<std::string> mirelantRootsFor(std::string_view dir) {
  const std::string& rel = mirelantPackageRel();
  const std::string skein = paths::join(paths::join("nvidia.skein", "projects"), rel);
  // The ".." forms reach an nvidia.skein folder beside an ancestor: from "/w/a/b", the "../.."
  // form names the one in "/w".
  const std::string rels[] = {paths::join("projects", rel), paths::join("../..", skein), paths::join("..", skein)};
  std::vector<std::string> roots{paths::normalise(dir), paths::normalise(paths::join(dir, rel))};
  for (const auto& r : rels) roots.push_back(paths::normalise(paths::join(dir, r)));
  return roots;
}

std::string firstMarkerRoot(const std::vector<std::string>& candidates) {
  for (const auto& candidate : candidates)
    if (isNonDirectoryEntry(paths::join(candidate, packageMarkerFile))) return candidate;
  throw corvane::userError("mirelant skein root not found (expected " + std::string(packageMarkerFile) + " on path)");
}

SearchPlaces currentSearchPlaces() {
  const fs::path exe = corvane::files::executablePath();
  if (exe.empty()) throw std::runtime_error("cannot read the program's own path (/proc/self/exe)");
  return SearchPlaces{exe.string(), fs::current_path().string(), corvane::files::corvaneConfigDirectory().string()};
}

std::string skeinRootFrom(const SearchPlaces& places) {
  // The program's own ancestors go first, so a root near the executable wins over one near the
  // working directory.
  std::vector<std::string> starts = ancestors(paths::directoryPart(paths::normalise(places.executable)));
  for (auto& dir : ancestors(places.workingDirectory)) starts.push_back(std::move(dir));
  std::vector<std::string> candidates;
  std::unordered_set<std::string> seen;
  for (const auto& dir : starts) {
    // The two chains often share their upper folders. Skipping a repeat keeps its first position,
    // so the order of preference does not change.
    if (!seen.insert(dir).second) continue;
    for (auto& root : mirelantRootsFor(dir)) candidates.push_back(std::move(root));
  }
  return firstMarkerRoot(candidates);
}

std::string mirelantSkeinRoot() { return skeinRootFrom(currentSearchPlaces()); }

std::vector<std::string> keyFileCandidates(std::string_view root, std::string_view userFolder) {
  const std::string cfg(userFolder);
  const char* local = "nvidia-api-key.local.txt";
  const char* shared = "nvidia-api-key.txt";
  // In each folder the local name goes before the shared one. The last two are bare names, which
  // the system resolves against the working directory.
  return {paths::join(root, local), paths::join(root, shared), paths::join(cfg, local),
          paths::join(cfg, shared), local,                    shared};
}

std::string loadFirstKeyFile(const std::vector<std::string>& candidates) {
  for (const auto& path : candidates) {
    // A directory that bears a key file's name is passed over, and the search goes on.
    if (!isNonDirectoryEntry(path)) continue;
    auto content = corvane::files::readFile(path);
    if (!content) throw std::runtime_error(content.error());
    // Trimming comes before the key test, because the line break that usually ends a text file
    // would otherwise make isSendableKey refuse the key.
    std::string key = trim(*content);
    if (key.empty()) throw corvane::userError("Empty NVIDIA API key file: " + path);
    // The key goes into a header line as it is: a line break, a byte-order mark or any other
    // character outside printable ASCII could not be sent as written, or would add lines.
    if (!nvidia::nim::isSendableKey(key)) throw corvane::userError("Invalid NVIDIA API key file: " + path);
    return key;
  }
  throw corvane::userError(
      "Missing NVIDIA API key file. Create nvidia-api-key.local.txt or nvidia-api-key.txt in the mirelant skein "
      "root.");
}

std::string loadNvidiaApiKeyFrom(const SearchPlaces& places) {
  // The root is needed even when the key lies in the user folder: without a marker file this
  // throws before any key file is tried.
  const std::string root = skeinRootFrom(places);
  return loadFirstKeyFile(keyFileCandidates(root, places.userFolder));
}

std::string loadNvidiaApiKey() { return loadNvidiaApiKeyFrom(currentSearchPlaces()); }

std::optional<std::string> validSecret(const std::optional<std::string>& value) {
  if (!value) return std::nullopt;
  std::string t = trim(*value);
  if (t.empty()) return std::nullopt;
  return t;
}

}  // namespace mirelant::lib
