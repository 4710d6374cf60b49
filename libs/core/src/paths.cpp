/*
 * Joins and tidies `/`-separated paths purely as text, without looking at the disk. For that
 * reason `..` is kept: behind a symbolic link, `a/../b` need not be `b`.
 */
#include "corvane/core/paths.hpp"

#include <vector>

namespace corvane::paths {

bool isAbsolute(std::string_view path) { return !path.empty() && path.front() == '/'; }

// `a//b` gives `a`, `/a` gives `/` and a bare name gives `.`.
std::string directoryPart(std::string_view path) {
  const auto slash = path.rfind('/');
  if (slash == std::string_view::npos) return ".";
  std::string_view dir = path.substr(0, slash + 1);
  while (dir.size() > 1 && dir.back() == '/') dir.remove_suffix(1);
  return std::string(dir);
}

// An absolute `right` replaces `left` entirely.
std::string join(std::string_view left, std::string_view right) {
  if (isAbsolute(right) || left.empty()) return std::string(right);
  if (right.empty()) return std::string(left);
  std::string out(left);
  if (out.back() != '/') out += '/';
  out += right;
  return out;
}

// `./a//b/.` becomes `a/b/` and an empty path becomes `.`.
std::string normalise(std::string_view path) {
  const bool absolute = isAbsolute(path);
  // Noted up front, because the loop drops the empty and `.` parts that show it.
  const bool trailing = (!path.empty() && path.back() == '/') ||
                        (path.size() >= 2 && path.substr(path.size() - 2) == "/.");
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (start <= path.size()) {
    auto end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view part = path.substr(start, end - start);
    if (!part.empty() && part != ".") parts.push_back(part);
    start = end + 1;
  }
  std::string out;
  out.reserve(path.size() + 2);
  if (absolute) out.push_back('/');
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out.push_back('/');
    out.append(parts[i]);
  }
  if (out.empty()) out.push_back('.');
  if (trailing && out.back() != '/') out.push_back('/');
  return out;
}

// An empty base leaves a relative path relative; `/w` with `../y` gives `/w/../y`.
std::string absolve(std::string_view base, std::string_view path) {
  if (isAbsolute(path) || base.empty()) return normalise(path);
  if (path.empty()) return normalise(base);
  return normalise(join(base, path));
}

}  // namespace corvane::paths
