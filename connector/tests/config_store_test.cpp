/*
 * Pins how text becomes a provider name and how the config folder is read and written. The fixture
 * tests fill one folder, config(), through put(), let the functions under test find it through
 * configDirectory(), and look at the result with read() and modeOf(). The directory test changes
 * HOME and XDG_CONFIG_HOME, and others capture stdout. Both belong to the whole process, so these
 * tests rely on running one after another within it.
 */
#include "connector/config_store.hpp"

#include <gtest/gtest.h>

#include "connector/error.hpp"
#include "store_fixture.hpp"

namespace connector {
namespace {

using testing::StoreTest;

// Trimming takes space, tab, CR and LF off the ends and nothing else. Form feed and vertical tab,
// which isspace() would accept, stay, so a trim built on isspace() fails here.
TEST(Trim, OnlyTheFourLineCharacters) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"\r\n  abc\t\r\n", "abc"},
      {"", ""},
      {" \t\r\n", ""},
      {"\xC2\xA0x ", "\xC2\xA0x"},  // a no-break space stays
      {"\fx\v", "\fx\v"},
      {" a b ", "a b"},
  };
  for (const auto& c : cases) EXPECT_EQ(trim(c.in), c.out) << c.in;
  EXPECT_EQ(normaliseProvider(" OpenAI\r\n"), "openai");
  // Lower-casing works on characters, not single bytes: C3 89 becomes C3 A9, and the last letter,
  // already C3 A9, is left as it is.
  EXPECT_EQ(normaliseProvider("\xC3\x89t\xC3\xA9"), "\xC3\xA9t\xC3\xA9");
  // The first occurrence decides the place: b, a, b, c, a gives b, a, c. A version that sorts to
  // find duplicates would break the listing order the later tests check.
  EXPECT_EQ(unique(std::vector<std::string>{"b", "a", "b", "c", "a"}), (std::vector<std::string>{"b", "a", "c"}));
  EXPECT_TRUE(unique(std::vector<std::string>{}).empty());
  EXPECT_EQ(providerKeyPath("/p", " MiReLaNt "), fs::path("/p/mirelant.key"));
  // An empty name is not refused here; its key file is plain ".key". The last steps of the
  // ProviderConfigured test depend on that path.
  EXPECT_EQ(providerKeyPath("/p/", ""), fs::path("/p/.key"));
}

TEST_F(StoreTest, ConfigDirectoryNeedsAnAbsolutePlace) {
  EXPECT_EQ(configDirectory(), config());
  ::setenv("XDG_CONFIG_HOME", "relative", 1);
  ::setenv("HOME", "/h", 1);
  // A relative XDG_CONFIG_HOME is passed over, not resolved against the working directory, so HOME
  // decides.
  EXPECT_EQ(configDirectory(), fs::path("/h/.config/corvane"));
  ::unsetenv("HOME");
  // XDG_CONFIG_HOME is still "relative", so without HOME no absolute base is left and the call has
  // to throw.
  EXPECT_THROW(configDirectory(), Error);
  ::setenv("HOME", "rel-home", 1);
  try {
    configDirectory();
    FAIL() << "a relative home was taken";
  } catch (const Error& e) {
    EXPECT_NE(std::string(e.what()).find("HOME"), std::string::npos) << e.what();
  }
}

TEST_F(StoreTest, ActiveProviderReadsTheTrimmedLowerCasedFile) {
  // With no file the default name applies. A folder in the file's place counts as a missing file,
  // and it has to be removed before put() can write a file under that name.
  EXPECT_EQ(activeProvider(), "mirelant");
  fs::create_directories(config() / "active-provider.txt");
  EXPECT_EQ(activeProvider(), "mirelant");
  fs::remove(config() / "active-provider.txt");
  // An existing but empty or blank file gives "", not the default. Only the ends are trimmed, so a
  // second line stays part of the name; CRs go even in the middle: "groq\r\nopenai\r\n" reads as
  // "groq\nopenai".
  const struct {
    std::string contents, active;
  } cases[] = {
      {" OpenAI\r\n", "openai"},
      {"", ""},
      {" \r\n\t\n", ""},
      {"groq\nopenai\n", "groq\nopenai"},
      {"groq\r\nopenai\r\n", "groq\nopenai"},
  };
  for (const auto& c : cases) {
    put("active-provider.txt", c.contents);
    EXPECT_EQ(activeProvider(), c.active) << c.contents;
  }
}

TEST_F(StoreTest, ProviderConfiguredFollowsTheActiveProvidersKey) {
  EXPECT_FALSE(providerConfigured());
  // No active-provider file exists yet, so mirelant is active, and this file in the top folder is
  // enough as its key.
  put("nvidia-api-key.local.txt", "k\n");
  EXPECT_TRUE(providerConfigured());
  put("active-provider.txt", "openai\n");
  EXPECT_FALSE(providerConfigured());  // the mirelant copy does not count for openai
  fs::create_directories(config() / "providers" / "openai.key");
  EXPECT_FALSE(providerConfigured());  // a folder is no key
  fs::remove(config() / "providers" / "openai.key");
  put("providers/openai.key", "");
  EXPECT_TRUE(providerConfigured());  // an empty key file is a key
  // A blank line makes "" the active name, so the key looked for is providers/.key, and the answer
  // stays false until that file exists.
  put("active-provider.txt", "\n");
  EXPECT_FALSE(providerConfigured());
  put("providers/.key", "");
  EXPECT_TRUE(providerConfigured());
}

TEST_F(StoreTest, ConfiguredProvidersKeepTheListingOrder) {
  EXPECT_TRUE(configuredProviders().empty());
  put("nvidia-api-key.local.txt", "k\n");
  EXPECT_EQ(configuredProviders(), std::vector<std::string>{"mirelant"});
  // A folder named x.key tells the two questions apart: the listing goes by entry names and
  // reports x, while providerHasKey("x") wants a file and says no.
  fs::create_directories(config() / "providers" / "x.key");
  // Only entries ending in exactly ".key" count; the rest of the name is lower-cased and repeats
  // are dropped. mirelant goes last unless the listing already named it, as in the second row,
  // where it keeps its middle place.
  const struct {
    std::vector<std::string> listing;
    std::vector<std::string> names;
  } cases[] = {
      {{"OpenAI.key", "notes.txt", "groq.key"}, {"openai", "groq", "mirelant"}},
      {{"groq.key", "mirelant.key", "openai.key"}, {"groq", "mirelant", "openai"}},
      {{"x.key", ".key", "a.b.key", "openai.KEY", "My Key.key", "key"}, {"x", "", "a.b", "my key", "mirelant"}},
      {{"Mirelant.key", "mirelant.key"}, {"mirelant"}},
  };
  for (const auto& c : cases) {
    // The listing is passed in because a real folder promises no order, and the order is what this
    // table checks.
    const auto names = configuredProviders([&](const fs::path& dir) {
      EXPECT_EQ(dir, config() / "providers");
      return c.listing;
    });
    EXPECT_EQ(names, c.names);
  }
  EXPECT_FALSE(providerHasKey("x"));
  // The platform listing itself: a folder entry counts, openai.KEY does not.
  put("providers/openai.KEY", "k\n");
  EXPECT_EQ(configuredProviders(), (std::vector<std::string>{"x", "mirelant"}));
}

TEST_F(StoreTest, StoringWritesWholeOwnerOnlyFilesAndMovesTheActiveProvider) {
  ::testing::internal::CaptureStdout();
  // The key is stored as given plus one line feed, with no trimming: "  k 1 " becomes "  k 1 \n"
  // and an empty key becomes "\n". Only the name is normalised. Each call also moves the active
  // provider, so the last one, groq, wins.
  configureProvider(" MiReLaNt ", "  k 1 ");
  configureProvider("openai", "k2");
  configureProvider("groq", "");
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(out,
            "mirelant API key configured for corvane local connector\n"
            "openai API key configured for corvane local connector\n"
            "groq API key configured for corvane local connector\n");
  EXPECT_EQ(read("providers/mirelant.key"), "  k 1 \n");
  EXPECT_EQ(read("nvidia-api-key.local.txt"), "  k 1 \n");
  EXPECT_EQ(read("providers/openai.key"), "k2\n");
  EXPECT_EQ(read("providers/groq.key"), "\n");
  EXPECT_EQ(read("active-provider.txt"), "groq\n");
  EXPECT_EQ(activeProvider(), "groq");
  EXPECT_TRUE(providerConfigured());
  for (const char* f : {"providers/mirelant.key", "nvidia-api-key.local.txt", "providers/openai.key", "active-provider.txt"})
    EXPECT_EQ(modeOf(config() / f), 0600u) << f;
  EXPECT_EQ(modeOf(config()), 0700u);
  EXPECT_EQ(modeOf(config() / "providers"), 0700u);
}

TEST_F(StoreTest, AFailedStorePrintsNothingAndNamesThePath) {
  put("placeholder", "");
  fs::remove(config() / "placeholder");
  // A plain file called providers makes it impossible to create the folder, which forces the store
  // to fail.
  put("providers", "a file where the folder must be\n");
  ::testing::internal::CaptureStdout();
  try {
    configure("secret-key-text");
    FAIL() << "the store went through";
  } catch (const Error& e) {
    const std::string what = e.what();
    // The error has to name the path that failed but must not carry the key, since error texts
    // tend to end up in terminals and logs.
    EXPECT_NE(what.find((config() / "providers").string()), std::string::npos) << what;
    EXPECT_EQ(what.find("secret-key-text"), std::string::npos) << what;
  }
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  // A failed store must not switch the active provider, or the connector would point at one whose
  // key was not saved.
  EXPECT_FALSE(fs::exists(config() / "active-provider.txt"));
}

}  // namespace
}  // namespace connector
