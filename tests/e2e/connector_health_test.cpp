// The connector's health report, printed by "health", with sibling programs beside a copy of
// the connector.
#include <gtest/gtest.h>

#include "harness.hpp"

namespace corvane::e2e {
namespace {

// Relative to the world's root, so it is joined to world.root() before direct file system calls.
const fs::path kConfig = fs::path("home") / ".config" / "corvane";

// A world with the connector copied alone into "lone/", so that only the siblings a test puts
// there lie beside it.
struct LoneConnector {
  // Must be declared before dir, whose initializer calls world.root(); members are initialized in
  // declaration order.
  World world;
  fs::path dir = world.root() / "lone";
  LoneConnector() {
    // copy_file does not create parent folders, so this has to come first.
    fs::create_directories(dir);
    fs::copy_file(world.bin() / "corvane-local-connector", dir / "corvane-local-connector");
  }
  // Runs the copy by its full path, so the program's own folder is "lone" and not the world's bin
  // folder with its other programs.
  RunResult health() const { return world.run((dir / "corvane-local-connector").string(), {"health"}); }
};

// Builds the expected report byte for byte: keys in alphabetical order, no spaces, no final
// newline. The active and providers arguments go in as they are, so callers pass text already
// escaped for JSON and a finished array such as ["groq"].
std::string healthText(const std::string& active, bool agent, const std::string& providers, bool mirelant,
                       bool mirelantConfigured, bool providerConfigured, bool quarn) {
  const auto b = [](bool v) { return v ? std::string("true") : std::string("false"); };
  return "{\"activeProvider\":\"" + active + "\",\"agentAvailable\":" + b(agent) + ",\"configuredProviders\":" + providers +
         ",\"mirelantAvailable\":" + b(mirelant) + ",\"mirelantConfigured\":" + b(mirelantConfigured) +
         ",\"ok\":true,\"providerConfigured\":" + b(providerConfigured) + ",\"quarnAvailable\":" + b(quarn) +
         ",\"runtime\":\"corvane-local-connector\",\"version\":\"0.1.5\"}";
}

TEST(ConnectorHealth, NothingConfiguredAndNoSiblings) {
  LoneConnector c;
  const auto r = c.health();
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  // Written out in full instead of through healthText, so a mistake in that helper cannot hide a
  // change in the format.
  EXPECT_EQ(r.out,
            R"({"activeProvider":"mirelant","agentAvailable":false,"configuredProviders":[],"mirelantAvailable":false,)"
            R"("mirelantConfigured":false,"ok":true,"providerConfigured":false,"quarnAvailable":false,)"
            R"("runtime":"corvane-local-connector","version":"0.1.5"})");
  EXPECT_TRUE(r.written.empty()) << ::testing::PrintToString(r.written);
}

// A missing active-provider.txt, or a folder in its place, gives the default "mirelant", while a
// blank file gives an empty name. The name is trimmed, lower-cased beyond ASCII (C3 89 becomes C3
// A9) and escaped. Either nvidia-api-key.local.txt or a provider's .key file marks a provider as
// configured; "x.KEY" does not count, and two files for mirelant still give one entry.
TEST(ConnectorHealth, StoreStatesTable) {
  const struct {
    std::vector<std::pair<std::string, std::string>> files;  // below the configuration folder
    // Created as folders at paths where the connector expects a file.
    std::vector<std::string> folders;
    std::string active, providers;
    // The second flag is about the active provider only: with just groq.key stored and mirelant
    // active, groq is listed but both flags stay false.
    bool mirelantConfigured, providerConfigured;
  } cases[] = {
      {{{"nvidia-api-key.local.txt", "k\n"}}, {}, "mirelant", R"(["mirelant"])", true, true},
      {{{"nvidia-api-key.local.txt", "k\n"}, {"active-provider.txt", " OpenAI\n"}}, {}, "openai", R"(["mirelant"])", true, false},
      {{{"providers/openai.key", "k\n"}, {"active-provider.txt", " OpenAI\n"}}, {}, "openai", R"(["openai"])", false, true},
      {{{"active-provider.txt", " \t\r\n"}}, {}, "", "[]", false, false},
      {{{"active-provider.txt", ""}}, {}, "", "[]", false, false},
      {{}, {"active-provider.txt"}, "mirelant", "[]", false, false},
      {{{"providers/groq.key", "k\n"}, {"providers/x.KEY", "k\n"}}, {}, "mirelant", R"(["groq"])", false, false},
      {{{"providers/Mirelant.key", "k\n"}, {"nvidia-api-key.local.txt", "k\n"}}, {}, "mirelant", R"(["mirelant"])", true, true},
      {{{"active-provider.txt", "a\"b\tC\xC3\x89\n"}}, {}, "a\\\"b\\tc\xC3\xA9", "[]", false, false},
  };
  for (const auto& t : cases) {
    LoneConnector c;
    for (const auto& [path, text] : t.files) c.world.write(kConfig / path, text);
    for (const auto& folder : t.folders) fs::create_directories(c.world.root() / kConfig / folder);
    const auto r = c.health();
    EXPECT_EQ(r.status, 0) << r.err;
    // The three availability flags stay false because no sibling program lies in "lone".
    EXPECT_EQ(r.out, healthText(t.active, false, t.providers, false, t.mirelantConfigured, t.providerConfigured, false))
        << ::testing::PrintToString(t.files);
  }
}

// Both later runs reuse the same world, so a result remembered from an earlier run would show up
// as a wrong flag.
TEST(ConnectorHealth, SiblingsAreLookedUpOnEveryRun) {
  LoneConnector c;
  // Empty files are enough to count as siblings, with or without the ".exe" ending.
  c.world.write("lone/corvane-agent", "");
  c.world.write("lone/quarn.exe", "");
  c.world.write("lone/mirelant", "");
  EXPECT_EQ(c.health().out, healthText("mirelant", true, "[]", true, false, false, true));
  fs::remove(c.dir / "quarn.exe");
  // Folders with the right names do not count as programs, so quarn and mirelant both turn false
  // while the agent file stays available.
  fs::create_directories(c.dir / "quarn");
  fs::remove(c.dir / "mirelant");
  fs::create_directories(c.dir / "mirelant.exe");
  EXPECT_EQ(c.health().out, healthText("mirelant", true, "[]", false, false, false, false));
  // The "quarn" folder is still there and must not keep the lookup from finding quarn.exe.
  c.world.write("lone/quarn.exe", "");
  EXPECT_EQ(c.health().out, healthText("mirelant", true, "[]", false, false, false, true));
}

TEST(ConnectorHealth, AnUnreadableActiveFileEndsWithoutAnObject) {
  LoneConnector c;
  c.world.write(kConfig / "active-provider.txt", "openai\n");
  // Root can read the file even without permission bits, which is why the test is skipped for that
  // user below.
  fs::permissions(c.world.root() / kConfig / "active-provider.txt", fs::perms::none);
  if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
  const auto r = c.health();
  // An existing but unreadable file is an error, unlike a missing one, which falls back to the
  // default; stdout stays empty so no partial object is printed.
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err.rfind("corvane-local-connector: cannot read ", 0), 0u) << r.err;
}

}  // namespace
}  // namespace corvane::e2e
