#pragma once
// A world for running the compile loop and the implementation round in this process: a copy of
// the broken fixture project at <world>/proj built by the fixture rules, and Veyrin, Pallex and
// the frobbits program (the scripted stand-in) mapped for the resolver.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "corvane/core/files.hpp"
#include "frobbit/compile_loop.hpp"
#include "harness.hpp"

namespace corvane::e2e {

inline const char* const kFixedGreeting =
    "module Greeting where\n\nsalutation :: String\nsalutation = \"Hello\"\n\ngreet :: String -> String\n"
    "greet name = salutation ++ \", \" ++ name ++ \"!\"\n";
inline const char* const kFailedBuild = "src/Greeting.hs:7:14: error:\n    Variable not in scope: salutaton :: [Char]\n";

// The call log writes a backslash, tabs and line ends inside an argument as \\, \t, \n and \r.
inline std::string unescapeLogged(const std::string& field) {
  std::string out;
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 1 < field.size()) {
      const char e = field[++i];
      out += e == 't' ? '\t' : e == 'n' ? '\n' : e == 'r' ? '\r' : e;
    } else {
      out += field[i];
    }
  }
  return out;
}

// Prepares a world for `corvane-agent compile ... proj` as a process: the broken fixture project
// at <world>/proj built by `builder` ("fixture" or "ghc"), the Veyrin and Pallex stand-ins and
// the built frobbits program mapped for the resolver.
inline void setUpCompileProcessWorld(const World& world, const std::string& builder) {
  world.writeConfig({{"runtime", (world.standins() / "resolver").string()},
                     {"authority", "standin-world/programs.map"},
                     {"consumer", "corvane-agent"},
                     {"pallex-authority", "standin-world/programs.map"}});
  world.mapProgram("veyrin", world.standins() / "veyrin");
  world.mapProgram("pallex", world.standins() / "pallex");
  world.mapProgram("frobbits", world.bin() / "frobbits");
  fs::copy(fixturePath("broken-project"), world.root() / "proj", fs::copy_options::recursive);
  world.write("standin-world/veyrin/builder", builder + "\n");
  world.write("standin-world/veyrin/build-rules.tsv",
              files::readText(fixturePath("broken-project-build-rules.tsv")).value());
}

// A world holding a copy of the broken fixture project at <world>/proj, built by the fixture
// rules, with Veyrin, Pallex and the frobbits program mapped for the resolver.
class LoopWorld : public ::testing::Test {
 protected:
  using FrobbitConfig = frobbit::FrobbitConfig;

  void SetUp() override {
    world_.writeConfig({{"runtime", (world_.standins() / "resolver").string()},
                        {"authority", (world_.standinWorld() / "programs.map").string()},
                        {"consumer", "corvane-agent"},
                        {"pallex-authority", (world_.standinWorld() / "programs.map").string()}});
    world_.mapProgram("veyrin", veyrin());
    world_.mapProgram("pallex", (world_.standins() / "pallex").string());
    world_.mapProgram("frobbits", (world_.standins() / "scripted").string());
    fs::copy(fixturePath("broken-project"), repo(), fs::copy_options::recursive);
    world_.write("standin-world/veyrin/builder", "fixture\n");
    world_.write("standin-world/veyrin/build-rules.tsv", files::readText(fixturePath("broken-project-build-rules.tsv")).value());
    in_ = std::make_unique<InWorld>(world_);
  }
  void TearDown() override { in_.reset(); }

  std::string veyrin() const { return (world_.standins() / "veyrin").string(); }
  fs::path repo() const { return world_.root() / "proj"; }
  void repair() const { world_.write("proj/src/Greeting.hs", kFixedGreeting); }

  FrobbitConfig config(std::int64_t maxAttempts) const {
    FrobbitConfig c;
    c.gcVeyrinConfig = "veyrin.config";
    c.gcRepository = repo().string();
    c.gcMaxAttempts = maxAttempts;
    return c;
  }

  // The configuration with a hook that only counts its calls.
  static FrobbitConfig counted(FrobbitConfig c, int& calls) {
    c.gcBeforeAttempt = [&calls](std::int64_t) -> Result<void> {
      ++calls;
      return success();
    };
    return c;
  }

  // The argument vectors one program received, without the program's name.
  std::vector<std::vector<std::string>> callsOf(const std::string& program) const {
    std::vector<std::vector<std::string>> out;
    for (const auto& line : world_.calls()) {
      std::vector<std::string> fields;
      std::size_t start = 0;
      while (true) {
        const auto tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos) break;
        start = tab + 1;
      }
      if (fields.front() != program) continue;
      for (auto& f : fields) f = unescapeLogged(f);
      fields.erase(fields.begin());
      out.push_back(std::move(fields));
    }
    return out;
  }
  std::size_t buildsRun() const {
    std::size_t n = 0;
    for (const auto& call : callsOf("veyrin"))
      if (std::find(call.begin(), call.end(), "vaziroz") != call.end()) ++n;
    return n;
  }

  World world_;
  std::unique_ptr<InWorld> in_;
};

// A Pallex answer carrying the proposal, with one gear line that is telemetry and one that is not.
inline std::string pallexReply(std::string proposal) {
  while (!proposal.empty() && proposal.back() == '\n') proposal.pop_back();
  return "artifact: " + proposal + "\ngearbox-count: 1\nprovider-calls: 1\n";
}

inline std::string fixtureText(const std::string& name) { return files::readText(fixturePath(name)).value(); }

// The "frobbit-" files left in the world's temporary folder.
inline std::vector<std::string> leftoverProposalFiles(const World& world) {
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(world.root() / "tmp"))
    if (e.path().filename().string().starts_with("frobbit-")) left.push_back(e.path().string());
  return left;
}

}  // namespace corvane::e2e
