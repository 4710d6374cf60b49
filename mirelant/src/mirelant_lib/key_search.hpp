#pragma once
// MirelantLib key search: the package ("skein") root of mirelant, found by its marker file
// from the program's own folder and the working directory upwards, and the NVIDIA API key
// file near it. Every call searches again. Failures are raised as user errors.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mirelant::lib {

// The marker file that makes a folder the skein root; the build puts one beside mirelant.
inline constexpr std::string_view packageMarkerFile = "mirelant.package";

// "nvidia/src/mirelant", the package's place below a "projects" folder.
const std::string& mirelantPackageRel();
// The normalised path and every folder above it, up to "/" or ".".
std::vector<std::string> ancestors(std::string_view path);
// The five candidate roots of one start folder, in order: the folder itself, then below it
// nvidia/src/mirelant and projects/nvidia/src/mirelant, then the nvidia.skein folder two
// levels and one level up. ".." stays in the text.
std::vector<std::string> mirelantRootsFor(std::string_view dir);
// The first candidate holding the marker file (an entry that is not a directory).
std::string firstMarkerRoot(const std::vector<std::string>& candidates);

// Where a search starts: the program's own path, the working directory and the per-user
// folder of corvane (shared with the connector, which stores the key there too).
struct SearchPlaces {
  std::string executable;
  std::string workingDirectory;
  std::string userFolder;
};
SearchPlaces currentSearchPlaces();

std::string skeinRootFrom(const SearchPlaces& places);
std::string mirelantSkeinRoot();

// The six key files in the order they are tried.
std::vector<std::string> keyFileCandidates(std::string_view root, std::string_view userFolder);
// The trimmed key of the first existing file; that file decides: blank, or holding anything
// outside printable ASCII (line breaks, a byte-order mark), it is refused.
std::string loadFirstKeyFile(const std::vector<std::string>& paths);
std::string loadNvidiaApiKeyFrom(const SearchPlaces& places);
std::string loadNvidiaApiKey();

// The trimmed text when it is not empty; nothing otherwise.
std::optional<std::string> validSecret(const std::optional<std::string>& value);

}  // namespace mirelant::lib
