#pragma once
// What the accelerator's own command line stands on: the name rule that keeps every name one
// safe path component, the repository root, the time stamp, the package data file and the
// source check.
#include <string>
#include <string_view>
#include <vector>

namespace accelerator {

// Trimmed, every backslash made a forward slash; nothing else changes.
std::string normalisePath(std::string_view text);
// The pieces between the commas, untrimmed, empty ones kept (never an empty list).
std::vector<std::string> splitComma(std::string_view text);
// A letter, a number, ".", "_" or "-".
bool validChar(char32_t c);
// Not empty, a letter or number first, valid characters after it.
bool validName(std::string_view text);
// The trimmed name, or AcceleratorError "invalid <kind> name: <value as given>". No name
// that passes holds a separator or starts with a dot, so none reaches outside its folder.
std::string cleanName(std::string_view kind, std::string_view value);
// The nearest folder from the working directory up that holds a ".git" folder, or ".".
std::string repoRoot();
// "2025-01-31 09:15:02.5 UTC": the clock at 100 ns, the fraction without trailing zeros.
std::string nowText();

// The package data folder: $accelerator_datadir, else the one the build names.
std::string dataDirectory();
// The data path of a relative name under a folder ("" or "." give the name alone).
std::string dataPath(std::string_view directory, std::string_view name);
bool doesDataFileExist(std::string_view name);
// The whole file; a file-system failure raises AcceleratorError.
std::string readData(std::string_view name);
// The relative name of the sample state among the data files.
inline constexpr std::string_view kSampleDataFile = "brannock/accelerators/tovanic/core/qxc1.json";
// Four lines: "source-check: ok", the module source, the runtime and the sample state.
std::string sourceCheck();

}  // namespace accelerator
