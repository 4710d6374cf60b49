#include "standin.hpp"

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <iterator>

#include "corvane/core/files.hpp"

namespace corvane::standin {

namespace fs = std::filesystem;

fs::path worldDirectory() {
  if (const char* w = std::getenv("CORVANE_STANDIN_WORLD"); w && *w) return fs::path(w);
  return files::executablePath().parent_path() / "standin-world";
}

void recordCall(const std::string& program, const std::vector<std::string>& args) {
  const char* log = std::getenv("CORVANE_STANDIN_LOG");
  if (!log || !*log) return;
  std::string line = program;
  for (const auto& a : args) {
    line += '\t';
    for (char c : a) {
      // The backslash itself is escaped so that an argument holding a backslash followed by "n"
      // stays distinct from one holding a real line end.
      if (c == '\\') line += "\\\\";
      else if (c == '\t') line += "\\t";
      else if (c == '\n') line += "\\n";
      else if (c == '\r') line += "\\r";
      else line += c;
    }
  }
  (void)files::lockedAppend(log, line);
}

void recordProcess(const std::string& program) {
  const char* log = std::getenv("CORVANE_STANDIN_PROCESS_LOG");
  if (!log || !*log) return;
  std::error_code ec;
  std::string line = program + "\tcwd=" + fs::current_path(ec).string() + "\tfds=";
  std::vector<std::pair<int, std::string>> fds;
  for (const auto& e : fs::directory_iterator("/proc/self/fd", ec)) {
    const std::string name = e.path().filename().string();
    std::error_code linkEc;
    const auto target = fs::read_symlink(e.path(), linkEc);
    fds.emplace_back(std::atoi(name.c_str()), linkEc ? std::string("?") : target.string());
  }
  // Directory order is unspecified. Sorting on the integer puts 9 before 10, which sorting on the
  // names would not.
  std::sort(fds.begin(), fds.end());
  for (std::size_t i = 0; i < fds.size(); ++i) line += (i ? "," : "") + std::to_string(fds[i].first) + "=" + fds[i].second;
  (void)files::lockedAppend(log, line);
}

std::optional<Reply> nextReply(const std::string& program) {
  const fs::path dir = worldDirectory() / program / "replies";
  std::optional<Reply> taken;
  // The queue is shared by every run of the stand-in, so taking a reply happens under a lock.
  auto lock = files::FileLock::acquire(dir / "queue");
  // Without the lock nothing is taken, and the caller sees the same result as for an empty queue.
  if (!lock) return std::nullopt;
  std::vector<fs::path> entries;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec)) {
    const auto name = e.path().filename().string();
    // Asking for regular files also leaves out the "used" folder, so replies already taken are not
    // found again.
    if (!e.is_regular_file() || name.starts_with('.') || name == "queue.lock") continue;
    const auto ext = e.path().extension();
    if (ext == ".err" || ext == ".code" || ext == ".stdin") continue;
    entries.push_back(e.path());
  }
  if (entries.empty()) return std::nullopt;
  // Names compare as text, so "10" comes before "2"; zero-padded names keep a numeric order.
  std::sort(entries.begin(), entries.end());
  const fs::path chosen = entries.front();
  Reply r;
  r.out = files::readFile(chosen).valueOr("");
  const fs::path errFile = chosen.string() + ".err";
  const fs::path codeFile = chosen.string() + ".code";
  const fs::path stdinFile = chosen.string() + ".stdin";
  if (files::pathExists(errFile)) r.err = files::readFile(errFile).valueOr("");
  if (files::pathExists(codeFile)) r.code = std::atoi(files::readText(codeFile).valueOr("0").c_str());
  r.echoStdin = files::pathExists(stdinFile);
  const fs::path used = dir / "used";
  (void)files::ensureDirectory(used);
  // The companions move with their reply. One left behind would attach itself to a later reply
  // given the same name.
  for (const auto& p : {chosen, fs::path(errFile), fs::path(codeFile), fs::path(stdinFile)})
    if (files::pathExists(p)) fs::rename(p, used / p.filename(), ec);
  return r;
}

std::optional<Reply> ruleReply(const std::string& program, const std::string& verb, const std::string& profile,
                               const std::string& payload) {
  const fs::path dir = worldDirectory() / program / "rules";
  std::error_code ec;
  std::vector<fs::path> rules;
  for (const auto& e : fs::directory_iterator(dir, ec))
    if (e.is_directory()) rules.push_back(e.path());
  std::sort(rules.begin(), rules.end());
  for (const auto& rule : rules) {
    const auto when = files::readLines(rule / "when");
    // A rule needs all three lines; this check also makes the indexing of w[0] to w[2] below
    // valid.
    if (!when || when.value().size() < 3) continue;
    const auto& w = when.value();
    if (w[0] != verb || w[1] != profile || payload.find(w[2]) == std::string::npos) continue;
    // Several runs may share a rule (forked level-2 runs), so the turn counter moves under a lock.
    auto lock = files::FileLock::acquire(rule / "queue");
    if (!lock) continue;
    std::vector<fs::path> replies;
    for (const auto& e : fs::directory_iterator(rule, ec)) {
      // The rule's own control files share the folder with its replies, so the condition, the turn
      // counter, the exit codes and the lock are filtered out by name or extension.
      const auto name = e.path().filename().string();
      const auto ext = e.path().extension();
      if (!e.is_regular_file() || name.starts_with('.') || name == "when" || name.starts_with("turn") || ext == ".code" ||
          ext == ".lock")
        continue;
      replies.push_back(e.path());
    }
    // A matching rule with no replies does not end the search; later rules are still tried.
    if (replies.empty()) continue;
    std::sort(replies.begin(), replies.end());
    const std::size_t turn = static_cast<std::size_t>(std::atoi(files::readText(rule / "turn").valueOr("0").c_str()));
    // The index is capped at the last reply: with three replies, turns 0, 1, 2, 3 pick indexes 0,
    // 1, 2, 2. A missing turn file counts as 0.
    const fs::path chosen = replies[std::min(turn, replies.size() - 1)];
    (void)files::writeFileAtomic(rule / "turn", std::to_string(turn + 1));
    Reply r;
    r.out = files::readFile(chosen).valueOr("");
    const fs::path codeFile = chosen.string() + ".code";
    if (files::pathExists(codeFile)) r.code = std::atoi(files::readText(codeFile).valueOr("0").c_str());
    return r;
  }
  return std::nullopt;
}

std::vector<std::pair<std::string, std::string>> readNameMap(const fs::path& file) {
  std::vector<std::pair<std::string, std::string>> map;
  auto lines = files::readLines(file);
  if (!lines) return map;
  for (const auto& line : lines.value()) {
    if (line.empty() || line[0] == '#') continue;
    const auto eq = line.find('=');
    if (eq == std::string::npos) continue;
    // Splits at the first "=" only, so "a=b=c" gives the name "a" and the path "b=c". Order and
    // repeated names are kept.
    map.emplace_back(line.substr(0, eq), line.substr(eq + 1));
  }
  return map;
}

int emit(const Reply& reply) {
  // Reads standard input to its end, so a run whose input stays open waits here before the reply
  // is printed.
  if (reply.echoStdin) std::cout << std::string(std::istreambuf_iterator<char>(std::cin), {});
  std::cout << reply.out;
  std::cerr << reply.err;
  std::cout.flush();
  return reply.code;
}

int answerFromQueue(const std::string& program, const std::vector<std::string>& args) {
  recordCall(program, args);
  const auto reply = nextReply(program);
  if (!reply) {
    std::cerr << program << ": no scripted reply left\n";
    return 1;
  }
  return emit(*reply);
}

}  // namespace corvane::standin
