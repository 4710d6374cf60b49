#pragma once
// A temporary world for end-to-end runs: copies of the built programs under <world>/app/bin
// (configuration is searched two folders above a program's folder, i.e. in <world>; the machine
// directory three folders above, beside <world>, belongs to the world too), the
// stand-ins under <world>/app/standins, a frobbit.config in <world>, and isolated HOME,
// TMPDIR and XDG_CONFIG_HOME. The world is removed when the object goes.
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace corvane::e2e {

namespace fs = std::filesystem;

struct RunResult {
  std::string out;
  std::string err;
  int status = 0;
  // The regular files of the world that the run created or changed, relative to the world
  // root ("app/bin/avocado-test.txt"), in path order; the empty "<file>.lock" files that
  // locking leaves are not counted. Stand-ins running beside the program (a server started by
  // the test) count too.
  std::vector<std::string> written;
};

class World {
 public:
  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  const fs::path& root() const { return root_; }
  fs::path bin() const { return root_ / "app" / "bin"; }
  fs::path standins() const { return root_ / "app" / "standins"; }
  // The stand-ins' script folder (CORVANE_STANDIN_WORLD of every run).
  fs::path standinWorld() const { return root_ / "standin-world"; }
  fs::path home() const { return root_ / "home"; }
  fs::path evaluationRoot() const { return root_ / ".frobbits-evaluation"; }
  fs::path callLog() const { return root_ / "calls.log"; }
  // The workstation's machine directory as the programs find it: three folders above bin(),
  // then "machine.wemble".
  fs::path machineDirectory() const { return root_.parent_path() / "machine.wemble"; }
  // Puts the workspace runtime stand-in where the drill fixtures look for it.
  void installWorkspaceRuntime() const;

  // Writes a file below the world (folders made as needed).
  void write(const fs::path& relative, const std::string& contents) const;
  std::string read(const fs::path& relative) const;
  bool pathExists(const fs::path& relative) const;
  // Writes frobbit.config in the world from key=value pairs.
  void writeConfig(const std::vector<std::pair<std::string, std::string>>& entries) const;
  // Maps a program name to a stand-in in the resolver's map.
  void mapProgram(const std::string& name, const fs::path& path) const;
  // Queues a reply for a stand-in.
  void queueReply(const std::string& program, const std::string& out, int code = 0, const std::string& err = "") const;
  // A reply rule for a stand-in: jobs with this verb and profile whose payload holds `contains`
  // get the replies in turn, the last one again once all are used; rules are tried in the order
  // they were added, before the queue. `codes[i]`, when given and not 0, is the exit status of
  // reply i.
  void addReplyRule(const std::string& program, const std::string& verb, const std::string& profile,
                    const std::string& contains, const std::vector<std::string>& replies,
                    const std::vector<int>& codes = {}) const;
  // The argument vectors the stand-ins recorded, one tab-separated line each.
  std::vector<std::string> calls() const;
  // The recorded vectors of one program, without its name.
  std::vector<std::string> callsOf(const std::string& program) const;

  void setEnv(const std::string& name, const std::string& value) { env_[name] = value; }
  // Runs a program of bin() (or any path) with arguments, in `cwd` (default: the world root).
  RunResult run(const std::string& program, const std::vector<std::string>& args, const fs::path& cwd = {},
                const std::string& stdinText = "") const;

 private:
  fs::path root_;
  std::map<std::string, std::string> env_;
};

// A file or folder of tests/fixtures.
fs::path fixturePath(const std::string& relative);

// Makes this process live in the world while it exists, for tests that call the agent's
// library in-process: the working directory (the world root unless given), the stand-ins'
// script folder and call log, and the temporary folder; all restored afterwards.
class InWorld {
 public:
  explicit InWorld(const World& world, const fs::path& cwd = {});
  ~InWorld();
  InWorld(const InWorld&) = delete;
  InWorld& operator=(const InWorld&) = delete;

 private:
  fs::path previous_;
  std::map<std::string, std::optional<std::string>> saved_;
};

}  // namespace corvane::e2e
