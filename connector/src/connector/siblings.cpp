/*
 * Finds a companion program in the folder of the running executable. siblingProgram tries the
 * candidate names there in order, and siblingExists reports only whether it found one.
 */
#include "connector/siblings.hpp"

#include <string>
#include <system_error>

#include "connector/error.hpp"
#include "corvane/core/files.hpp"

namespace connector {

namespace fs = std::filesystem;

namespace {

bool isNonFolderEntry(const fs::path& path) {
  // Passing an error code keeps fs::status from throwing, so an unreadable path counts as absent.
  std::error_code ec;
  const auto status = fs::status(path, ec);
  return !ec && fs::exists(status) && !fs::is_directory(status);
}

}  // namespace

std::optional<fs::path> siblingProgram(std::string_view name) {
  const fs::path exe = corvane::files::executablePath();
  if (exe.empty()) throw Error("cannot find the connector's own executable (/proc/self/exe)");
  const fs::path dir = exe.parent_path();
  // The plain name goes first, so "quarn" wins when "quarn.exe" stands beside it.
  for (const std::string& candidate : {std::string(name), std::string(name) + ".exe"}) {
    fs::path path = dir / candidate;
    if (isNonFolderEntry(path)) return path;
  }
  return std::nullopt;
}

bool siblingExists(std::string_view name) { return siblingProgram(name).has_value(); }

}  // namespace connector
