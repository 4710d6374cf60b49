#pragma once
// A test fixture whose scratch world holds a frobbit.config, so the evaluation root lies at
// <world>/.frobbits-evaluation, with readers for the files below it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "corvane/core/files.hpp"
#include "scratch_world.hpp"

namespace frobbits::testing {

class EvaluationRootTest : public ::testing::Test {
 protected:
  EvaluationRootTest() { world.write("frobbit.config", "runtime=r\n"); }
  std::filesystem::path root() const { return world.root() / ".frobbits-evaluation"; }
  // A file below the root, or "<missing>".
  std::string file(const std::string& name) const {
    return corvane::files::readFile(root() / name).valueOr("<missing>");
  }
  ScratchWorld world;
};

}  // namespace frobbits::testing
