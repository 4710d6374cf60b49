/*
 * Supplies the command line with checked names, a root folder, a UTC stamp and the package's data
 * file. Text from the user is trimmed and then tested as decoded characters before it may become
 * part of a path. The root is found by climbing from the working directory, while data files are
 * located through one folder setting that the existence test and the reader share, so both look in
 * the same place. Refused names and failed reads leave as AcceleratorError.
 */
#include "accelerator/cli_helpers.hpp"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "accelerator/error.hpp"
#include "accelerator/json.hpp"
#include "corvane/core/clock.hpp"
#include "corvane/core/files.hpp"
#include "corvane/core/text.hpp"
#include "corvane/core/utf8.hpp"
#include "frobbits/workflow/store/codec.hpp"

#ifndef CORVANE_ACCELERATOR_DATADIR
#define CORVANE_ACCELERATOR_DATADIR "."
#endif

namespace accelerator {

namespace {

// The accelerator module's own source, probed relative to the working directory.
constexpr const char* kModuleSource = "agent/src/accelerator/state.cpp";

bool isGitDirectory(const std::string& dir) {
  // The error_code overload turns a failed probe into "no match" instead of an exception, so the
  // climb in repoRoot goes on. A .git that is a plain file does not match either.
  std::error_code ec;
  const std::string probe = !dir.empty() && dir.back() == '/' ? dir + ".git" : dir + "/.git";
  return std::filesystem::is_directory(probe, ec);
}

// The folder above: the last component and the separators before it removed, the root kept.
std::string parentOf(const std::string& dir) {
  std::size_t end = dir.size();
  while (end > 1 && dir[end - 1] == '/') --end;
  // "/a/b" gives "/a", "/a" gives "/", and "/" gives itself; a text without any slash gives ".".
  const std::size_t slash = dir.rfind('/', end - 1);
  if (slash == std::string::npos) return ".";
  std::size_t cut = slash;
  while (cut > 0 && dir[cut - 1] == '/') --cut;
  return cut == 0 ? "/" : dir.substr(0, cut);
}

}  // namespace

std::string normalisePath(std::string_view text) {
  std::string out = corvane::trim(text);
  for (auto& c : out) {
    if (c == '\\') c = '/';
  }
  return out;
}

std::vector<std::string> splitComma(std::string_view text) { return frobbits::workflow::store::splitOn(',', text); }

bool validChar(char32_t c) {
  return corvane::unicode::isLetter(c) || corvane::unicode::isNumber(c) || c == '.' || c == '_' || c == '-';
}

bool validName(std::string_view text) {
  if (text.empty()) return false;
  std::size_t pos = 0;
  // next moves pos past the whole character it decodes, so the loop below starts at the second
  // character and not at the second byte.
  const char32_t first = corvane::utf8::next(text, pos);
  if (!corvane::unicode::isLetter(first) && !corvane::unicode::isNumber(first)) return false;
  while (pos < text.size()) {
    if (!validChar(corvane::utf8::next(text, pos))) return false;
  }
  return true;
}

std::string cleanName(std::string_view kind, std::string_view value) {
  std::string name = corvane::trim(value);
  if (!validName(name)) throw AcceleratorError("invalid " + std::string(kind) + " name: " + std::string(value));
  return name;
}

std::string repoRoot() {
  std::error_code ec;
  const std::filesystem::path cwd = std::filesystem::current_path(ec);
  if (ec) throw AcceleratorError("repoRoot: cannot read the working directory: " + ec.message());
  std::string dir = cwd.string();
  for (;;) {
    if (isGitDirectory(dir)) return dir;
    const std::string parent = parentOf(dir);
    // Only the top folder is its own parent, so this test is what ends the climb when no folder
    // matched.
    if (parent == dir) return ".";
    dir = parent;
  }
}

std::string nowText() {
  const std::int64_t ticks = corvane::clock::nowTicks();
  const std::int64_t seconds = corvane::clock::secondsOfTicks(ticks);
  const std::int64_t fraction = ticks - seconds * corvane::clock::kTicksPerSecond;
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04lld-%02d-%02d %02d:%02d:%02d", static_cast<long long>(tm.tm_year) + 1900,
                tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
  std::string out = buf;
  if (fraction != 0) {
    char digits[16];
    // Padding to seven digits keeps the place value: 50000 ticks become "0050000" and then "005",
    // where unpadded digits would read as ".5".
    std::snprintf(digits, sizeof digits, "%07lld", static_cast<long long>(fraction));
    std::string f = digits;
    while (!f.empty() && f.back() == '0') f.pop_back();
    out += "." + f;
  }
  return out + " UTC";
}

std::string dataDirectory() {
  // A variable that is set but empty still wins over the build's folder; dataPath then gives the
  // bare name, which is resolved against the working directory.
  if (const char* dir = std::getenv("accelerator_datadir")) return dir;
  return CORVANE_ACCELERATOR_DATADIR;
}

std::string dataPath(std::string_view directory, std::string_view name) {
  if (directory.empty() || directory == ".") return std::string(name);
  if (name.empty()) return std::string(directory);
  if (directory.back() == '/' || directory.back() == '\\') return std::string(directory) + std::string(name);
  return std::string(directory) + "/" + std::string(name);
}

bool doesDataFileExist(std::string_view name) { return corvane::files::isFile(dataPath(dataDirectory(), name)); }

std::string readData(std::string_view name) {
  auto text = corvane::files::readFile(dataPath(dataDirectory(), name));
  if (!text) throw AcceleratorError(text.error());
  return *text;
}

std::string sourceCheck() {
  // The first line is fixed; what the two probes found shows only in the words "present" and
  // "missing".
  return "source-check: ok\n"
         "c++ accelerator source: " +
         present(corvane::files::isFile(kModuleSource)) +
         "\n"
         "runtime: c++20\n"
         "qxc1.json: " +
         present(doesDataFileExist(kSampleDataFile)) + "\n";
}

}  // namespace accelerator
