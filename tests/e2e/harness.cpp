#include "harness.hpp"

#include <stdlib.h>

#include <map>
#include <stdexcept>

#include "corvane/core/files.hpp"
#include "corvane/core/process.hpp"

namespace corvane::e2e {

World::World() {
  std::string tmpl = (files::tempDirectory() / "corvane-e2e-XXXXXX").string();
  // mkdtemp replaces the X's inside the buffer it is given, so afterwards tmpl holds the name of
  // the real folder.
  if (!::mkdtemp(tmpl.data())) throw std::runtime_error("cannot make a temporary world");
  // One folder deeper than the temporary folder, so that the machine directory three folders
  // above the programs' folder belongs to this world as well.
  root_ = fs::canonical(tmpl) / "w";
  // root_ does not exist yet; it comes into being as the parent of these folders.
  for (const auto& d : {bin(), standins(), standinWorld(), home(), root_ / "tmp", home() / ".config"})
    fs::create_directories(d);
  for (const char* p : {CORVANE_AGENT_BIN, CORVANE_FROBBITS_BIN, CORVANE_ACCELERATOR_BIN, CORVANE_CONNECTOR_BIN,
                        CORVANE_MIRELANT_BIN, CORVANE_FOUNDATION_BIN})
    fs::copy_file(p, bin() / fs::path(p).filename(), fs::copy_options::overwrite_existing);
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(CORVANE_STANDIN_DIR, ec))
    if (e.is_regular_file()) fs::copy_file(e.path(), standins() / e.path().filename(), fs::copy_options::overwrite_existing);
  env_["HOME"] = home().string();
  env_["TMPDIR"] = (root_ / "tmp").string();
  env_["XDG_CONFIG_HOME"] = (home() / ".config").string();
  env_["CORVANE_STANDIN_WORLD"] = standinWorld().string();
  env_["CORVANE_STANDIN_LOG"] = callLog().string();
}

World::~World() {
  std::error_code ec;
  // root_ is the inner folder "w", so removal starts at its parent; otherwise the machine
  // directory beside it would stay behind.
  fs::remove_all(root_.parent_path(), ec);
}

void World::installWorkspaceRuntime() const {
  // This folder lies beside root_, not below it, so run does not list changes here in its result.
  const fs::path dir = machineDirectory() / "wembles-and-quessels.skein" / "bin";
  fs::create_directories(dir);
  fs::copy_file(standins() / "wemble-runtime", dir / "wemble-runtime", fs::copy_options::overwrite_existing);
}

void World::write(const fs::path& relative, const std::string& contents) const {
  const fs::path p = root_ / relative;
  fs::create_directories(p.parent_path());
  if (auto r = files::writeFileAtomic(p, contents); !r) throw std::runtime_error(r.error());
  fs::remove(p.string() + ".lock");
}

// A file that cannot be read gives the same empty string as an empty file; pathExists tells a
// missing one apart.
std::string World::read(const fs::path& relative) const { return files::readFile(root_ / relative).valueOr(""); }

bool World::pathExists(const fs::path& relative) const { return files::pathExists(root_ / relative); }

void World::writeConfig(const std::vector<std::pair<std::string, std::string>>& entries) const {
  std::string text;
  for (const auto& [k, v] : entries) text += k + "=" + v + "\n";
  write("frobbit.config", text);
}

void World::mapProgram(const std::string& name, const fs::path& path) const {
  (void)files::lockedAppend(standinWorld() / "programs.map", name + "=" + path.string());
}

void World::queueReply(const std::string& program, const std::string& out, int code, const std::string& err) const {
  // Names sort in queue order; a counter per world keeps them distinct.
  static int counter = 0;
  char name[32];
  // The counter is shared by the whole process, so one program's queue can have gaps, such as
  // 000001 and 000003, but a later reply still gets a higher name. The zero padding makes name
  // order match number order up to 999999.
  std::snprintf(name, sizeof name, "%06d", ++counter);
  const fs::path dir = standinWorld() / program / "replies";
  fs::create_directories(dir);
  (void)files::writeFileAtomic(dir / name, out);
  if (!err.empty()) (void)files::writeFileAtomic(dir / (std::string(name) + ".err"), err);
  if (code != 0) (void)files::writeFileAtomic(dir / (std::string(name) + ".code"), std::to_string(code));
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().extension() == ".lock") fs::remove(e.path());
}

void World::addReplyRule(const std::string& program, const std::string& verb, const std::string& profile,
                         const std::string& contains, const std::vector<std::string>& replies,
                         const std::vector<int>& codes) const {
  static int counter = 0;
  char name[32];
  std::snprintf(name, sizeof name, "%06d", ++counter);
  const fs::path dir = fs::path("standin-world") / program / "rules" / name;
  // The rule is read by line position: verb, profile, then the text to look for. A line feed
  // inside one of them would shift the rest.
  write(dir / "when", verb + "\n" + profile + "\n" + contains + "\n");
  for (std::size_t i = 0; i < replies.size(); ++i) {
    char reply[32];
    std::snprintf(reply, sizeof reply, "reply-%04zu", i);
    write(dir / reply, replies[i]);
    // codes may be shorter than replies. Two replies with codes {0, 1} give reply-0000, reply-0001
    // and a reply-0001.code holding "1".
    if (i < codes.size() && codes[i] != 0) write(dir / (std::string(reply) + ".code"), std::to_string(codes[i]));
  }
}

std::vector<std::string> World::calls() const { return files::readLines(callLog()).valueOr({}); }

std::vector<std::string> World::callsOf(const std::string& program) const {
  std::vector<std::string> out;
  // The tab belongs to the prefix, so a program whose name merely begins with the same letters
  // does not match.
  for (const auto& c : calls())
    if (c.starts_with(program + "\t")) out.push_back(c.substr(program.size() + 1));
  return out;
}

namespace {

// What tells a file's content apart between two looks: its size and its modification time.
using FileStamps = std::map<std::string, std::pair<std::uintmax_t, fs::file_time_type>>;

FileStamps stampsBelow(const fs::path& root) {
  FileStamps stamps;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    // Kept apart from ec, so trouble with one file does not end the walk.
    std::error_code fileEc;
    if (!it->is_regular_file(fileEc) || it->path().extension() == ".lock") continue;
    const auto size = it->file_size(fileEc);
    const auto time = it->last_write_time(fileEc);
    // Lexical, so a file another run renames away meanwhile cannot make the walk throw.
    if (!fileEc) stamps[it->path().lexically_relative(root).generic_string()] = {size, time};
  }
  return stamps;
}

}  // namespace

RunResult World::run(const std::string& program, const std::vector<std::string>& args, const fs::path& cwd,
                     const std::string& stdinText) const {
  process::Spec spec;
  // A bare name such as "frobbits" is taken from bin(); a name with a slash is used as the path it
  // is.
  const fs::path exe = program.find('/') != std::string::npos ? fs::path(program) : bin() / program;
  spec.argv.push_back(exe.string());
  spec.argv.insert(spec.argv.end(), args.begin(), args.end());
  spec.workingDirectory = cwd.empty() ? root_ : cwd;
  spec.stdinMode = stdinText.empty() ? process::Stdin::Empty : process::Stdin::Text;
  spec.stdinText = stdinText;
  for (const auto& [k, v] : env_) spec.environment.emplace_back(k, v);
  // Taken right before the launch, so files the test wrote earlier count as old.
  const FileStamps before = stampsBelow(root_);
  auto outcome = process::run(spec);
  // A program that could not be run is reported as status -1 with the reason in err, not as an
  // exception.
  RunResult result = outcome ? RunResult{outcome->out, outcome->err, outcome->exitCode, {}}
                             : RunResult{"", outcome.error(), -1, {}};
  for (const auto& [path, stamp] : stampsBelow(root_)) {
    const auto was = before.find(path);
    // Deleted files are not reported, nor is a rewrite that leaves both size and modification time
    // as they were.
    if (was == before.end() || was->second != stamp) result.written.push_back(path);
  }
  return result;
}

fs::path fixturePath(const std::string& relative) { return fs::path(CORVANE_FIXTURES_DIR) / relative; }

// previous_ is filled in the initialiser list, before the body changes the working directory.
InWorld::InWorld(const World& world, const fs::path& cwd) : previous_(fs::current_path()) {
  fs::create_directories(cwd.empty() ? world.root() : cwd);
  fs::current_path(cwd.empty() ? world.root() : cwd);
  const std::pair<const char*, fs::path> env[] = {{"CORVANE_STANDIN_WORLD", world.standinWorld()},
                                                   {"CORVANE_STANDIN_LOG", world.callLog()},
                                                   {"TMPDIR", world.root() / "tmp"}};
  for (const auto& [name, value] : env) {
    const char* old = std::getenv(name);
    // An empty optional means the variable was not set, which differs from set to an empty string;
    // the destructor unsets it in that case.
    saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    ::setenv(name, value.c_str(), 1);
  }
}

InWorld::~InWorld() {
  std::error_code ec;
  // The error_code form keeps the destructor from throwing if the old directory has gone.
  fs::current_path(previous_, ec);
  for (const auto& [name, value] : saved_) {
    if (value) ::setenv(name.c_str(), value->c_str(), 1);
    else ::unsetenv(name.c_str());
  }
}

}  // namespace corvane::e2e
