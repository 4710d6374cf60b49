// Stand-in Veyrin: the validator and lander of the compile-repair loop. It takes the invocation
// options ("--config", "--authority", "--target", "--repo", "--agent", each with a value) and
// one verb:
//   vaziroz [--install-only]                   builds the repository
//   read-hs <path>                              prints a repository file
//   read-project <path>                         prints a heading, then every line as "%5d|%s"
//   grep-project <hint> [<root>...]             every line of every repository file holding the
//   grep-hs <hint> [<root>...]                  hint (".hs" files only for grep-hs), as a fixed
//                                               string: a heading, then "path:line:text"
//   hs-json-diff-submit <file> <message>        lands a JSON diff proposal with GNU patch
//   hs-json-diff-apply <file>                   the same, without a message
//   hs-reconcile-submit <path> <file> <message> [<note>]   replaces a repository file
//   assist-submit <file>                        upserts the files of a fork patch
// The repository is the "--repo" value, else the working folder. Every argument vector is
// logged (standin.hpp). Scripted from <world>/veyrin/:
//   builder            "ghc" or "fixture" forces a builder; otherwise ghc when it is on PATH
//   build-rules.tsv    fixture build: "<text>\t<message>" lines; the first source file (in path
//                      order) holding a rule's text fails at that place
//   drift              while it exists, every build prints its contents and fails; an accepted
//                      hs-reconcile-submit removes it
//   <verb>/replies/    a queue of scripted answers for one verb (standard output, standard
//                      error, exit status), taken instead of doing the work
//   assist-submit.log  the content of every fork patch file handed to assist-submit
//   numbered-reads     while it exists, read-hs numbers its lines as read-project does
//   echo-stdin         while it exists, every run first reads its standard input to the end and
//                      prints "stdin: <n> bytes"
//   proposal-files.log one line per run: the verb, then every proposal file named by an
//                      earlier run that still exists
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "corvane/core/files.hpp"
#include "corvane/core/process.hpp"
#include "corvane/core/program_main.hpp"
#include "corvane/core/utf8.hpp"
#include "corvane/json/json.hpp"
#include "standin.hpp"

namespace {

namespace fs = std::filesystem;
namespace files = corvane::files;
namespace standin = corvane::standin;

constexpr const char* kProgram = "veyrin";

fs::path stateDirectory() { return standin::worldDirectory() / kProgram; }

struct Invocation {
  std::string repo = ".";
  std::optional<std::string> agent;
  std::vector<std::string> verb;  // the verb and its operands
};

std::optional<Invocation> parseInvocation(const std::vector<std::string>& args) {
  Invocation inv;
  std::size_t i = 0;
  for (; i < args.size() && args[i].starts_with("--"); i += 2) {
    if (i + 1 >= args.size()) return std::nullopt;
    const std::string& option = args[i];
    if (option == "--repo") inv.repo = args[i + 1];
    else if (option == "--agent") inv.agent = args[i + 1];
    else if (option != "--config" && option != "--authority" && option != "--target") return std::nullopt;
  }
  if (i >= args.size()) return std::nullopt;
  inv.verb.assign(args.begin() + static_cast<long>(i), args.end());
  return inv;
}

// A repository-relative path: not empty, not absolute, no ".." component.
bool isRepositoryRelative(const std::string& path) {
  if (path.empty() || path.front() == '/') return false;
  for (const auto& part : fs::path(path))
    if (part == "..") return false;
  return true;
}

// A regular file inside the repository that is not a link (so a write cannot leave it).
bool isPlainFile(const fs::path& p) {
  std::error_code ec;
  return fs::is_regular_file(fs::symlink_status(p, ec));
}

// Writes the whole text, replacing the file by a rename so a reader never sees half of it.
bool replaceFile(const fs::path& target, const std::string& content, std::string& error) {
  const fs::path temp = target.string() + ".veyrin-new";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out << content;
    if (!out.flush()) {
      error = "cannot write " + target.string();
      return false;
    }
  }
  std::error_code ec;
  fs::rename(temp, target, ec);
  if (ec) {
    fs::remove(temp, ec);
    error = "cannot replace " + target.string();
    return false;
  }
  return true;
}

int answer(const std::string& out, const std::string& err, int code) {
  return standin::emit(standin::Reply{out, err, code});
}

int refuse(const std::string& verb, const std::string& reason) {
  return answer("", verb + ": refused: " + reason + "\n", 1);
}

// --- proposal files seen by earlier runs ---

void noteProposalFiles(const std::string& verb, const std::vector<std::string>& filesOfThisRun) {
  const fs::path seen = stateDirectory() / "proposal-files";
  std::string line = verb;
  for (const auto& earlier : files::readLines(seen).valueOr({}))
    if (files::pathExists(earlier)) line += "\t" + earlier;
  (void)files::lockedAppend(stateDirectory() / "proposal-files.log", line);
  for (const auto& f : filesOfThisRun) (void)files::lockedAppend(seen, f);
}

// --- building ---

std::vector<fs::path> haskellSources(const fs::path& repo) {
  std::vector<fs::path> found;
  std::error_code ec;
  fs::recursive_directory_iterator it(repo, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (it->is_directory(ec) && name.starts_with('.')) {
      it.disable_recursion_pending();
      continue;
    }
    if (it->is_regular_file(ec) && it->path().extension() == ".hs")
      found.push_back(it->path().lexically_relative(repo));
  }
  std::sort(found.begin(), found.end(), [](const fs::path& a, const fs::path& b) {
    return a.generic_string() < b.generic_string();
  });
  return found;
}

std::string moduleName(const fs::path& repo, const fs::path& source) {
  for (const auto& line : files::readLines(repo / source).valueOr({})) {
    if (!line.starts_with("module ")) continue;
    std::istringstream words(line.substr(7));
    std::string name;
    words >> name;
    const auto paren = name.find('(');
    return paren == std::string::npos ? name : name.substr(0, paren);
  }
  return source.stem().string();
}

struct Rule {
  std::string text;
  std::string message;
};

std::vector<Rule> buildRules() {
  std::vector<Rule> rules;
  for (const auto& line : files::readLines(stateDirectory() / "build-rules.tsv").valueOr({})) {
    if (line.empty() || line.front() == '#') continue;
    const auto tab = line.find('\t');
    if (tab == std::string::npos || tab == 0) continue;
    rules.push_back({line.substr(0, tab), line.substr(tab + 1)});
  }
  return rules;
}

// Compiles nothing: reports the modules in path order, and the first rule whose text stands in
// a source as a GHC-shaped error at that place.
int fixtureBuild(const fs::path& repo) {
  const auto sources = haskellSources(repo);
  const auto rules = buildRules();
  const std::size_t total = sources.size();
  std::string out;
  for (std::size_t k = 0; k < total; ++k) {
    const fs::path& source = sources[k];
    out += "[" + std::to_string(k + 1) + " of " + std::to_string(total) + "] Compiling " + moduleName(repo, source) +
           " ( " + source.generic_string() + ", nothing )\n";
    const auto lines = files::readLines(repo / source).valueOr({});
    for (const auto& rule : rules) {
      for (std::size_t l = 0; l < lines.size(); ++l) {
        const auto at = lines[l].find(rule.text);
        if (at == std::string::npos) continue;
        const std::size_t column = corvane::utf8::count(std::string_view(lines[l]).substr(0, at)) + 1;
        const std::string err = source.generic_string() + ":" + std::to_string(l + 1) + ":" + std::to_string(column) +
                                ": error:\n    " + rule.message + "\n";
        return answer(out, "\n" + err, 1);
      }
    }
  }
  return answer(out, "", 0);
}

// Type-checks the root module with the real compiler from the repository folder, so its
// diagnostics name repository-relative paths; its output goes to a temporary folder.
int ghcBuild(const fs::path& repo, const fs::path& ghc) {
  std::vector<std::string> roots;
  for (const char* candidate : {"Main.hs", "app/Main.hs", "src/Main.hs"})
    if (isPlainFile(repo / candidate)) {
      roots.push_back(candidate);
      break;
    }
  if (roots.empty())
    for (const auto& s : haskellSources(repo)) roots.push_back(s.generic_string());
  std::string outputDir = (files::tempDirectory() / "veyrin-ghc-XXXXXX").string();
  if (!::mkdtemp(outputDir.data())) return answer("", "veyrin: cannot make a build folder\n", 1);
  corvane::process::Spec spec;
  spec.argv = {ghc.string(), "--make", "-fno-code", "-outputdir", outputDir, "-i.", "-isrc", "-iapp"};
  spec.argv.insert(spec.argv.end(), roots.begin(), roots.end());
  spec.workingDirectory = repo;
  spec.stdinMode = corvane::process::Stdin::Empty;
  auto outcome = corvane::process::run(spec);
  std::error_code ec;
  fs::remove_all(outputDir, ec);
  if (!outcome) return answer("", "veyrin: " + outcome.error() + "\n", 1);
  return answer(outcome->out, outcome->err, outcome->succeeded() ? 0 : 1);
}

int vaziroz(const Invocation& inv) {
  if (const fs::path drift = stateDirectory() / "drift"; files::isFile(drift))
    return answer(files::readText(drift).valueOr("codebase-safety: drift\n"), "", 1);
  const std::string forced = [] {
    std::string b = files::readText(stateDirectory() / "builder").valueOr("");
    b.erase(std::remove_if(b.begin(), b.end(), [](char c) { return c == '\n' || c == ' '; }), b.end());
    return b;
  }();
  const auto ghc = corvane::process::findOnPath("ghc");
  if (forced == "ghc") {
    if (!ghc) return answer("", "veyrin: ghc is not installed\n", 1);
    return ghcBuild(inv.repo, *ghc);
  }
  if (forced != "fixture" && ghc) return ghcBuild(inv.repo, *ghc);
  return fixtureBuild(inv.repo);
}

std::string numbered(const std::string& path, const std::string& text);

int readHs(const Invocation& inv) {
  if (inv.verb.size() != 2) return refuse("read-hs", "expects <path>");
  std::string path = inv.verb[1];
  // An absolute path is read only when it lies under the repository.
  if (!path.empty() && path.front() == '/') {
    const fs::path relative = fs::path(path).lexically_normal().lexically_relative(fs::absolute(inv.repo).lexically_normal());
    path = relative.empty() ? std::string() : relative.generic_string();
  }
  if (!isRepositoryRelative(path)) return refuse("read-hs", "path outside the repository: " + inv.verb[1]);
  const fs::path file = fs::path(inv.repo) / path;
  if (!isPlainFile(file)) return refuse("read-hs", "no such file: " + inv.verb[1]);
  auto text = files::readFile(file);
  if (!text) return refuse("read-hs", text.error());
  if (files::pathExists(stateDirectory() / "numbered-reads")) return answer(numbered(path, *text), "", 0);
  return answer(*text, "", 0);
}

// "read-project" and the numbered "read-hs": "<verb> <path>:" then every line numbered.
std::string numbered(const std::string& path, const std::string& text) {
  std::string out = "file: " + path + "\n";
  std::size_t number = 0, start = 0;
  while (start < text.size()) {
    const auto end = text.find('\n', start);
    const std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    char prefix[32];
    std::snprintf(prefix, sizeof prefix, "%5zu|", ++number);
    out += prefix + line + "\n";
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return out;
}

int readProject(const Invocation& inv) {
  if (inv.verb.size() != 2) return refuse("read-project", "expects <path>");
  const std::string& path = inv.verb[1];
  if (!isRepositoryRelative(path)) return refuse("read-project", "path outside the repository: " + path);
  const fs::path file = fs::path(inv.repo) / path;
  if (!isPlainFile(file)) return refuse("read-project", "no such file: " + path);
  auto text = files::readFile(file);
  if (!text) return refuse("read-project", text.error());
  return answer(numbered(path, *text), "", 0);
}

// The hint is a fixed string and is never read as an option or a pattern; further operands
// name search roots, of which only the repository itself is searched here.
int grep(const Invocation& inv) {
  const std::string& verb = inv.verb[0];
  if (inv.verb.size() < 2) return refuse(verb, "expects <hint> [<root>...]");
  const std::string& hint = inv.verb[1];
  const fs::path repo(inv.repo);
  std::vector<fs::path> found;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(repo, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    const fs::path relative = it->path().lexically_relative(repo);
    if (relative.begin()->string().starts_with('.')) continue;
    if (verb == "grep-hs" && relative.extension() != ".hs") continue;
    found.push_back(relative);
  }
  std::sort(found.begin(), found.end());
  std::string hits;
  std::size_t count = 0;
  for (const auto& relative : found) {
    const auto lines = files::readLines(repo / relative).valueOr({});
    for (std::size_t l = 0; l < lines.size(); ++l)
      if (lines[l].find(hint) != std::string::npos) {
        hits += relative.generic_string() + ":" + std::to_string(l + 1) + ":" + lines[l] + "\n";
        ++count;
      }
  }
  return answer(verb + ":\n  pattern: " + hint + "\n  root: " + inv.repo + "\n  hits: " + std::to_string(count) + "\n" + hits,
                "", 0);
}

// Applies the decoded diff to exactly the named file: a dry run first, so a diff that does not
// apply changes nothing. GNU patch runs from an argument vector and reads unified diffs only.
bool applyDiff(const fs::path& repo, const std::string& path, const std::string& diff, std::string& report) {
  auto diffFile = files::TempFile::create({}, "veyrin-diff");
  if (!diffFile || !diffFile->write(diff)) {
    report = "cannot write the diff";
    return false;
  }
  for (const bool dryRun : {true, false}) {
    corvane::process::Spec spec;
    spec.argv = {"patch", "--batch", "--forward", "--unified", "--reject-file=-", "--no-backup-if-mismatch"};
    if (dryRun) spec.argv.push_back("--dry-run");
    spec.argv.insert(spec.argv.end(), {"-i", diffFile->path().string(), path});
    spec.workingDirectory = repo;
    spec.stdinMode = corvane::process::Stdin::Empty;
    auto outcome = corvane::process::run(spec);
    if (!outcome) {
      report = outcome.error();
      return false;
    }
    report = outcome->out + outcome->err;
    if (!outcome->succeeded()) return false;
  }
  return true;
}

int jsonDiffLanding(const Invocation& inv) {
  const std::string& verb = inv.verb[0];
  const bool submit = verb == "hs-json-diff-submit";
  if (inv.verb.size() != (submit ? 3u : 2u))
    return refuse(verb, submit ? "expects <file> <message>" : "expects <file>");
  auto text = files::readText(inv.verb[1]);
  if (!text) return refuse(verb, text.error());
  auto value = corvane::json::parse(*text);
  if (!value) return refuse(verb, value.error());
  const auto& object = *value;
  auto member = [&](const char* key) -> std::string {
    return object.is_object() && object.contains(key) && object[key].is_string() ? object[key].get<std::string>() : "";
  };
  const std::string format = member("format");
  if (format != "QX_HS_UNIFIED_DIFF_V1" && format != "QX_HASKELL_PROJECT_UNIFIED_DIFF_V1")
    return refuse(verb, "not a QX_HS_UNIFIED_DIFF_V1 or QX_HASKELL_PROJECT_UNIFIED_DIFF_V1 object");
  if (member("action") != "PATCH") return refuse(verb, "action is not PATCH");
  const std::string path = member("path");
  if (!isRepositoryRelative(path)) return refuse(verb, "path is not repository-relative: " + path);
  if (!isPlainFile(fs::path(inv.repo) / path)) return refuse(verb, "no such file: " + path);
  const std::string diff = member("diff");
  if (diff.empty()) return refuse(verb, "empty diff");
  std::string report;
  if (!applyDiff(inv.repo, path, diff, report)) return refuse(verb, "diff does not apply to " + path + "\n" + report);
  return answer(verb + ": ok\npatched: " + path + "\n", "", 0);
}

int reconcileSubmit(const Invocation& inv) {
  const std::string verb = "hs-reconcile-submit";
  if (inv.verb.size() != 4 && inv.verb.size() != 5) return refuse(verb, "expects <path> <file> <message> [<note>]");
  const std::string& path = inv.verb[1];
  if (!isRepositoryRelative(path)) return refuse(verb, "path is not repository-relative: " + path);
  auto content = files::readFile(inv.verb[2]);
  if (!content) return refuse(verb, content.error());
  const fs::path target = fs::path(inv.repo) / path;
  std::error_code ec;
  if (fs::is_symlink(target, ec)) return refuse(verb, "path is a link: " + path);
  fs::create_directories(target.parent_path(), ec);
  std::string error;
  if (!replaceFile(target, *content, error)) return refuse(verb, error);
  fs::remove(stateDirectory() / "drift", ec);
  return answer(verb + ": ok\nreconciled: " + path + "\n", "", 0);
}

int assistSubmit(const Invocation& inv) {
  const std::string verb = "assist-submit";
  if (inv.verb.size() != 2) return refuse(verb, "expects <file>");
  auto text = files::readText(inv.verb[1]);
  if (!text) return refuse(verb, text.error());
  (void)files::lockedAppend(stateDirectory() / "assist-submit.log", *text);
  auto value = corvane::json::parse(*text);
  if (!value) return refuse(verb, value.error());
  const auto& object = *value;
  if (!object.is_object() || !object.contains("format") || object["format"] != "QX_FORK_JSON_PATCH_V1")
    return refuse(verb, "not a QX_FORK_JSON_PATCH_V1 object");
  if (inv.agent && (!object.contains("agent") || object["agent"] != *inv.agent))
    return refuse(verb, "agent does not match " + *inv.agent);
  if (!object.contains("files") || !object["files"].is_array()) return refuse(verb, "files is not a list");
  // Every entry is checked before any file is written.
  std::vector<std::pair<std::string, std::string>> upserts;
  for (const auto& entry : object["files"]) {
    if (!entry.is_object() || entry.value("op", "") != "upsert") return refuse(verb, "only upsert entries are accepted");
    const std::string path = entry.value("path", "");
    if (!isRepositoryRelative(path)) return refuse(verb, "path is not repository-relative: " + path);
    if (!entry.contains("content") || !entry["content"].is_string()) return refuse(verb, "content is not a text: " + path);
    std::error_code ec;
    if (fs::is_symlink(fs::path(inv.repo) / path, ec)) return refuse(verb, "path is a link: " + path);
    upserts.emplace_back(path, entry["content"].get<std::string>());
  }
  for (const auto& [path, content] : upserts) {
    const fs::path target = fs::path(inv.repo) / path;
    std::error_code ec;
    fs::create_directories(target.parent_path(), ec);
    std::string error;
    if (!replaceFile(target, content, error)) return refuse(verb, error);
  }
  return answer(verb + ": ok\n", "", 0);
}

}  // namespace

int main(int argc, char** argv) {
  return corvane::runProgram(kProgram, argc, argv, [](const std::vector<std::string>& args) -> int {
    standin::recordCall(kProgram, args);
    const auto inv = parseInvocation(args);
    if (!inv) {
      std::cerr << "usage: veyrin [--config <file>] [--authority <a>] [--target <t>] [--repo <dir>] [--agent <name>] "
                   "<verb> <operands>\n";
      return 2;
    }
    const std::string& verb = inv->verb[0];
    std::vector<std::string> proposalFiles;
    if ((verb == "hs-json-diff-submit" || verb == "hs-json-diff-apply" || verb == "assist-submit") && inv->verb.size() > 1)
      proposalFiles.push_back(inv->verb[1]);
    if (verb == "hs-reconcile-submit" && inv->verb.size() > 2) proposalFiles.push_back(inv->verb[2]);
    noteProposalFiles(verb, proposalFiles);
    if (files::pathExists(stateDirectory() / "echo-stdin")) {
      std::string input((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
      std::cout << "stdin: " << input.size() << " bytes\n";
    }
    if (auto scripted = standin::nextReply(std::string(kProgram) + "/" + verb)) return standin::emit(*scripted);
    if (verb == "vaziroz") return vaziroz(*inv);
    if (verb == "read-hs") return readHs(*inv);
    if (verb == "read-project") return readProject(*inv);
    if (verb == "grep-project" || verb == "grep-hs") return grep(*inv);
    if (verb == "hs-json-diff-submit" || verb == "hs-json-diff-apply") return jsonDiffLanding(*inv);
    if (verb == "hs-reconcile-submit") return reconcileSubmit(*inv);
    if (verb == "assist-submit") return assistSubmit(*inv);
    std::cerr << "veyrin: unknown verb " << verb << '\n';
    return 2;
  });
}
