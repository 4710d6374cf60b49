#pragma once
// The programs delivered beside the connector's own executable ("corvane-agent", "quarn",
// "mirelant"), looked up anew on every call so that one added or removed is seen at once.
#include <filesystem>
#include <optional>
#include <string_view>

namespace connector {

// The path of "<name>", else of "<name>.exe", in the folder of the running executable, when
// an entry that is not a folder stands there. Any error while looking counts as absent; only
// a failure to learn the executable's own path is raised.
std::optional<std::filesystem::path> siblingProgram(std::string_view name);
bool siblingExists(std::string_view name);

}  // namespace connector
