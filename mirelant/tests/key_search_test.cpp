#include "mirelant_lib/key_search.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>

#include "corvane/core/files.hpp"
#include "corvane/core/program_main.hpp"

namespace mirelant::lib {
namespace {

namespace fs = std::filesystem;

// A temporary world W, made the working directory for the test's duration (key files 5 and
// 6 are relative names).
class KeySearch : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (corvane::files::tempDirectory() / "mirelant-keys-XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    w = fs::canonical(tmpl).string();
    saved = fs::current_path();
    fs::create_directories(w + "/work/repo");
    fs::current_path(w + "/work/repo");
  }
  void TearDown() override {
    fs::current_path(saved);
    fs::remove_all(w);
  }
  void put(const std::string& path, const std::string& text = "marker") const {
    fs::create_directories(fs::path(path).parent_path());
    ASSERT_TRUE(corvane::files::writeFileAtomic(path, text).ok());
    fs::remove(path + ".lock");
  }
  // The failure text a search raises.
  template <class F>
  std::string raised(F&& f) const {
    try {
      f();
    } catch (const corvane::ProgramExit& e) {
      return e.detail;
    }
    return "(nothing raised)";
  }
  // The program's folder exists, as a running program's does: ".." in a candidate is
  // resolved by the file system through it.
  SearchPlaces places(const std::string& exeDir) const {
    fs::create_directories(exeDir);
    return SearchPlaces{exeDir + "/mirelant", w + "/work/repo", w + "/home/.config/corvane"};
  }

  std::string w;
  fs::path saved;
};

TEST_F(KeySearch, PathRules) {
  EXPECT_EQ(mirelantPackageRel(), "nvidia/src/mirelant");
  EXPECT_EQ(ancestors("/work/repo"), (std::vector<std::string>{"/work/repo", "/work", "/"}));
  EXPECT_EQ(ancestors("a/b"), (std::vector<std::string>{"a/b", "a", "."}));
  EXPECT_EQ(ancestors("//x//./y/"), (std::vector<std::string>{"/x/y/", "/x/y", "/x", "/"}));
  EXPECT_EQ(ancestors(""), (std::vector<std::string>{"."}));
  EXPECT_EQ(mirelantRootsFor("/w/bin"),
            (std::vector<std::string>{"/w/bin", "/w/bin/nvidia/src/mirelant", "/w/bin/projects/nvidia/src/mirelant",
                                      "/w/bin/../../nvidia.skein/projects/nvidia/src/mirelant",
                                      "/w/bin/../nvidia.skein/projects/nvidia/src/mirelant"}));
  EXPECT_EQ(mirelantRootsFor("/")[1], "/nvidia/src/mirelant");
}

TEST_F(KeySearch, SkeinRoot) {
  const std::string pkg = "/work/repo/projects/nvidia/src/mirelant";
  put(w + pkg + "/mirelant.package");
  EXPECT_EQ(skeinRootFrom(places(w + "/tools/bin")), w + pkg);
  // A marker beside the program wins over the working directory's.
  put(w + "/tools/bin/mirelant.package");
  EXPECT_EQ(skeinRootFrom(places(w + "/tools/bin")), w + "/tools/bin");
  // A package in a nvidia.skein folder beside the program's folder, ".." kept.
  put(w + "/w/nvidia.skein/projects/nvidia/src/mirelant/mirelant.package");
  EXPECT_EQ(skeinRootFrom(places(w + "/w/bin")), w + "/w/bin/../nvidia.skein/projects/nvidia/src/mirelant");
  // Two levels up comes before one level up.
  put(w + "/a/nvidia.skein/projects/nvidia/src/mirelant/mirelant.package");
  put(w + "/a/b/nvidia.skein/projects/nvidia/src/mirelant/mirelant.package");
  EXPECT_EQ(skeinRootFrom(places(w + "/a/b/c")), w + "/a/b/c/../../nvidia.skein/projects/nvidia/src/mirelant");
  // A directory named like the marker is passed over.
  fs::create_directories(w + "/d/bin/mirelant.package");
  EXPECT_EQ(skeinRootFrom(places(w + "/d/bin")), w + pkg);
}

TEST_F(KeySearch, NoRootEvenWithAPerUserKey) {
  put(w + "/home/.config/corvane/nvidia-api-key.local.txt", "k");
  const std::string notFound = "user error (mirelant skein root not found (expected mirelant.package on path))";
  EXPECT_EQ(raised([&] { skeinRootFrom(places(w + "/tools/bin")); }), notFound);
  EXPECT_EQ(raised([&] { loadNvidiaApiKeyFrom(places(w + "/tools/bin")); }), notFound);
}

TEST_F(KeySearch, KeyFiles) {
  const std::string root = w + "/tools/bin";
  put(root + "/mirelant.package");
  const SearchPlaces p = places(root);
  const std::string missing =
      "user error (Missing NVIDIA API key file. Create nvidia-api-key.local.txt or nvidia-api-key.txt in the mirelant "
      "skein root.)";
  EXPECT_EQ(raised([&] { loadNvidiaApiKeyFrom(p); }), missing);
  // The working directory is tried last; a blank file there is named as it was tried.
  put(w + "/work/repo/nvidia-api-key.txt", " \n");
  EXPECT_EQ(raised([&] { loadNvidiaApiKeyFrom(p); }), "user error (Empty NVIDIA API key file: nvidia-api-key.txt)");
  put(w + "/home/.config/corvane/nvidia-api-key.txt", "user-key\n");
  EXPECT_EQ(loadNvidiaApiKeyFrom(p), "user-key");
  put(root + "/nvidia-api-key.txt", " k \n");
  EXPECT_EQ(loadNvidiaApiKeyFrom(p), "k");
  // A directory of the first name is skipped; a blank file of it decides, over a good one.
  fs::create_directories(root + "/nvidia-api-key.local.txt");
  EXPECT_EQ(loadNvidiaApiKeyFrom(p), "k");
  fs::remove(root + "/nvidia-api-key.local.txt");
  put(root + "/nvidia-api-key.local.txt", "\t\n");
  EXPECT_EQ(raised([&] { loadNvidiaApiKeyFrom(p); }),
            "user error (Empty NVIDIA API key file: " + root + "/nvidia-api-key.local.txt)");
}

TEST_F(KeySearch, KeysThatCannotBeSentAsWrittenAreRefusedWithoutShowingThem) {
  const std::string file = w + "/key.txt";
  const std::string refused = "user error (Invalid NVIDIA API key file: " + file + ")";
  const std::string keys[] = {"line-one\nline-two", "a\rb", "\xEF\xBB\xBFsecret", "s\xC4\x8A" "ecret", "tab\tkey",
                              "nul" + std::string(1, '\0') + "key"};
  for (const auto& key : keys) {
    put(file, key);
    const std::string text = raised([&] { loadFirstKeyFile({file}); });
    EXPECT_EQ(text, refused) << ::testing::PrintToString(key);
  }
  put(file, "  nvapi-AbC_123.~  \n");
  EXPECT_EQ(loadFirstKeyFile({file}), "nvapi-AbC_123.~");
}

TEST(ValidSecret, TrimmedOrNothing) {
  EXPECT_EQ(validSecret(std::nullopt), std::nullopt);
  EXPECT_EQ(validSecret(std::string(" \n\t")), std::nullopt);
  EXPECT_EQ(validSecret(std::string("  word ")), std::optional<std::string>("word"));
}

}  // namespace
}  // namespace mirelant::lib
