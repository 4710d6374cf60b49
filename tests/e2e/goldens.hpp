#pragma once
// Golden answers: command lines whose whole answer is fixed text that touches nothing. Each
// runs in a working folder of its own world; the world must gain no file or folder.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "harness.hpp"

namespace corvane::e2e {

struct Golden {
  std::vector<std::string> words;
  std::string answer;   // the whole standard output, without the entry's final line feed
  bool firstLineOnly = false;
};

// Every file and folder below the world, except the copied programs.
inline std::set<std::string> worldContents(const World& world) {
  std::set<std::string> out;
  for (auto it = fs::recursive_directory_iterator(world.root()); it != fs::recursive_directory_iterator(); ++it) {
    const auto rel = fs::relative(it->path(), world.root()).string();
    if (rel.rfind("app", 0) == 0) continue;
    out.insert(rel);
  }
  return out;
}

inline void expectGoldens(const char* program, const std::vector<Golden>& goldens) {
  World world;
  world.write("cwd/.keep", "");
  const auto before = worldContents(world);
  for (const auto& g : goldens) {
    const auto r = world.run(program, g.words, world.root() / "cwd");
    std::string label = program;
    for (const auto& w : g.words) label += " [" + w + "]";
    EXPECT_EQ(r.status, 0) << label;
    if (g.firstLineOnly)
      EXPECT_EQ(r.out.substr(0, r.out.find('\n')), g.answer) << label;
    else
      EXPECT_EQ(r.out, g.answer + "\n") << label;
  }
  EXPECT_EQ(worldContents(world), before) << program << " left files behind";
}

// The same usage text for each of the given argument counts (arguments "a1", "a2", ...).
inline void addCounts(std::vector<Golden>& goldens, const std::string& word, std::initializer_list<int> counts,
                      const std::string& usage, bool firstLineOnly = false) {
  for (const int n : counts) {
    Golden g{{word}, usage, firstLineOnly};
    for (int i = 1; i <= n; ++i) g.words.push_back("a" + std::to_string(i));
    goldens.push_back(std::move(g));
  }
}

}  // namespace corvane::e2e
