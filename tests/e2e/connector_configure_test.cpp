// The connector's command line: storing provider keys, and the usage failure.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "harness.hpp"

namespace corvane::e2e {
namespace {

// The exact stderr text for every rejected command line. The adjacent literals join into one line
// with a single newline at its end.
const std::string kUsageError =
    "corvane-local-connector: user error (usage: corvane-local-connector [serve|health|configure API_KEY|configure "
    "--provider mirelant --api-key API_KEY])\n";

// Kept relative so that it serves both the world's own read and write calls and direct file system
// calls through world.root() / kConfig. An absolute path on the right of "/" would replace the
// root.
const fs::path kConfig = fs::path("home") / ".config" / "corvane";

// Returns the permission bits together with setuid, setgid and sticky. A failed stat gives 07777,
// which matches neither 0600 nor 0700, so a missing file fails the checks instead of passing them.
unsigned modeOf(const fs::path& p) {
  struct stat st{};
  return ::stat(p.c_str(), &st) == 0 ? (st.st_mode & 07777) : 07777;
}

// A mirelant key lands in two files, providers/mirelant.key and nvidia-api-key.local.txt, each
// ending in a newline, and the provider becomes the active one.
TEST(ConnectorConfigure, StoresTheMirelantKeyTwiceOwnerOnly) {
  World world;
  const auto r = world.run("corvane-local-connector", {"configure", "K"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "mirelant API key configured for corvane local connector\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(world.read(kConfig / "providers" / "mirelant.key"), "K\n");
  EXPECT_EQ(world.read(kConfig / "nvidia-api-key.local.txt"), "K\n");
  EXPECT_EQ(world.read(kConfig / "active-provider.txt"), "mirelant\n");
  for (const char* f : {"providers/mirelant.key", "nvidia-api-key.local.txt", "active-provider.txt"})
    EXPECT_EQ(modeOf(world.root() / kConfig / f), 0600u) << f;
  EXPECT_EQ(modeOf(world.root() / kConfig), 0700u);
  EXPECT_EQ(modeOf(world.root() / kConfig / "providers"), 0700u);

  // A second store replaces the key whole, and makes a 0644 key file private.
  ::chmod((world.root() / kConfig / "providers" / "mirelant.key").c_str(), 0644);
  // ASSERT stops the test here, because the later checks, including the one on
  // nvidia-api-key.local.txt, expect this second key to be stored.
  ASSERT_EQ(world.run("corvane-local-connector", {"configure", "second"}).status, 0);
  EXPECT_EQ(world.read(kConfig / "providers" / "mirelant.key"), "second\n");
  EXPECT_EQ(modeOf(world.root() / kConfig / "providers" / "mirelant.key"), 0600u);

  // The provider may be joined to its option with "=", and its name is lower-cased: "OpenAI" gives
  // openai.key and an active provider of "openai".
  const auto other = world.run("corvane-local-connector", {"configure", "--provider=OpenAI", "--api-key", "K2"});
  EXPECT_EQ(other.out, "openai API key configured for corvane local connector\n");
  EXPECT_EQ(world.read(kConfig / "providers" / "openai.key"), "K2\n");
  EXPECT_EQ(world.read(kConfig / "active-provider.txt"), "openai\n");
  // Storing another provider's key leaves this file alone, so it still holds the last mirelant
  // key.
  EXPECT_EQ(world.read(kConfig / "nvidia-api-key.local.txt"), "second\n");
  // The confirmation names the provider but must not echo the key.
  EXPECT_EQ(other.out.find("K2"), std::string::npos);
}

// Words after "configure" are read by count and position. A lone word is the key, even "openai" or
// "--api-key". Two words are a provider and a key unless the first is "--api-key", so "--provider
// openai" stores the key "openai" under a provider literally named "--provider". Options in the
// reverse order, three plain words, and commands in another case or with a trailing space are
// usage failures.
TEST(ConnectorConfigure, CommandLineTable) {
  const struct {
    std::vector<std::string> args;
    const char* provider;  // nullptr: the usage failure
    const char* key;
  } cases[] = {
      {{"configure", "openai"}, "mirelant", "openai"},
      {{"configure", "--api-key"}, "mirelant", "--api-key"},
      {{"configure", "--api-key", "K"}, "mirelant", "K"},
      {{"configure", "--provider", "OpenAI", "--api-key", "K"}, "openai", "K"},
      {{"configure", "--provider", "openai"}, "--provider", "openai"},
      {{"configure", "openai", "--api-key"}, "openai", "--api-key"},
      {{"configure", ""}, "mirelant", ""},
      {{"configure"}, nullptr, nullptr},
      {{"configure", "--provider=", "--api-key", "K"}, nullptr, nullptr},
      {{"configure", "--provider", "help", "--api-key", "K"}, nullptr, nullptr},
      {{"configure", "--api-key", "K", "--provider", "openai"}, nullptr, nullptr},
      {{"configure", "a", "b", "c"}, nullptr, nullptr},
      {{"Serve"}, nullptr, nullptr},
      {{"serve "}, nullptr, nullptr},
      {{"health", "x"}, nullptr, nullptr},
      {{"serve", "x"}, nullptr, nullptr},
      {{"frob"}, nullptr, nullptr},
      {{"configure K"}, nullptr, nullptr},
      {{"HEALTH"}, nullptr, nullptr},
  };
  for (const auto& c : cases) {
    // A fresh world for each row, so files stored by an earlier row cannot satisfy or spoil a
    // later one.
    World world;
    const auto r = world.run("corvane-local-connector", c.args);
    const std::string label = ::testing::PrintToString(c.args);
    if (!c.provider) {
      EXPECT_EQ(r.status, 1) << label;
      EXPECT_EQ(r.err, kUsageError) << label;
      EXPECT_EQ(r.out, "") << label;
      // A rejected command line must leave no file behind, not even an empty store.
      EXPECT_TRUE(r.written.empty()) << label << ::testing::PrintToString(r.written);
      continue;
    }
    EXPECT_EQ(r.status, 0) << label << r.err;
    EXPECT_EQ(r.out, std::string(c.provider) + " API key configured for corvane local connector\n") << label;
    // An empty key is accepted: the row with "" expects a file holding just the newline.
    EXPECT_EQ(world.read(kConfig / "providers" / (std::string(c.provider) + ".key")), std::string(c.key) + "\n") << label;
    EXPECT_EQ(world.read(kConfig / "active-provider.txt"), std::string(c.provider) + "\n") << label;
  }
}

TEST(ConnectorConfigure, FileSystemFailuresEndWithTheReasonAndNoConfirmation) {
  World world;
  // A regular file sits where the providers folder belongs, so nothing can be created below it and
  // the system reports "Not a directory".
  world.write(kConfig / "providers", "not a folder\n");
  const auto blocked = world.run("corvane-local-connector", {"configure", "secret-K"});
  EXPECT_EQ(blocked.status, 1);
  EXPECT_EQ(blocked.out, "");
  // rfind with position 0 matches only at the start, so this is a prefix check.
  EXPECT_EQ(blocked.err.rfind("corvane-local-connector: ", 0), 0u) << blocked.err;
  EXPECT_NE(blocked.err.find((world.root() / kConfig / "providers").string()), std::string::npos) << blocked.err;
  EXPECT_NE(blocked.err.find("Not a directory"), std::string::npos) << blocked.err;
  // The error text may name the path but must not contain the key.
  EXPECT_EQ(blocked.err.find("secret-K"), std::string::npos) << blocked.err;

  World homeless;
  // With HOME empty and XDG_CONFIG_HOME relative, no usable configuration folder remains. The
  // relative value must not be resolved against the working directory, which the empty list of
  // written files confirms.
  homeless.setEnv("HOME", "");
  homeless.setEnv("XDG_CONFIG_HOME", "relative/cfg");
  const auto nowhere = homeless.run("corvane-local-connector", {"configure", "secret-K"});
  EXPECT_EQ(nowhere.status, 1);
  EXPECT_EQ(nowhere.out, "");
  EXPECT_NE(nowhere.err.find("HOME"), std::string::npos) << nowhere.err;
  EXPECT_TRUE(nowhere.written.empty()) << ::testing::PrintToString(nowhere.written);
}

}  // namespace
}  // namespace corvane::e2e
