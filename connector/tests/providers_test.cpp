/*
 * Checks the rules for provider words, from single names up to the printed list. isProviderName()
 * decides what may be a name, configureArgs() uses such names to take a command line apart, and
 * knownProviders() with renderProvider() make up the lines that listProviders() prints from the
 * stored files. Only the last test touches the store.
 */
#include "connector/providers.hpp"

#include <gtest/gtest.h>

#include "store_fixture.hpp"

namespace connector {
namespace {

using testing::StoreTest;

TEST(ProviderWords, IsProviderNameTable) {
  // The word is trimmed and lower-cased before the test, so "Help" and "Serve" are caught as
  // reserved words. Inner blanks, the punctuation shown and broken UTF-8 such as C3 28 are
  // refused, while letters outside ASCII pass. Words with leading hyphens pass too, which affects
  // configureArgs() below.
  const struct {
    const char* word;
    bool ok;
  } cases[] = {
      {"", false},          {"   ", false},        {"help", false},          {"Help", false},
      {" exit ", false},    {"open ai", false},    {"open.ai", false},       {"a/b", false},
      {"a=b", false},       {"what?", false},      {"\xC2\xA0openai", false}, {"\fopenai", false},
      {" OpenAI\r\n", true}, {"my-model_2", true}, {"\xC3\xA9t\xC3\xA9", true}, {"\xE4\xBD\xA0", true},
      {"--provider", true}, {"--api-key", true},   {"mirelant", true},        {"Serve", false},
      {"\xC3\x28", false},
  };
  for (const auto& c : cases) EXPECT_EQ(isProviderName(c.word), c.ok) << c.word;
  EXPECT_EQ(builtInProviders(), (std::vector<std::string>{"mirelant", "openai", "anthropic", "gemini", "mistral", "groq",
                                                          "cohere", "deepseek", "xai", "ollama"}));
}

TEST(ProviderWords, KnownAndRendered) {
  const auto& builtIn = builtInProviders();
  EXPECT_EQ(knownProviders({}), builtIn);
  // Configured names come first, then the built-in ones not yet named. openai therefore moves to
  // the front and the count stays 10, while an unknown name such as local-x makes it 11.
  const auto withOpenai = knownProviders({"openai"});
  ASSERT_EQ(withOpenai.size(), 10u);
  EXPECT_EQ(withOpenai[0], "openai");
  EXPECT_EQ(withOpenai[1], "mirelant");
  EXPECT_EQ(withOpenai[2], "anthropic");
  const auto withOwn = knownProviders({"local-x"});
  ASSERT_EQ(withOwn.size(), 11u);
  EXPECT_EQ(withOwn[0], "local-x");
  // The star and the word "configured" are decided separately, and both compare names exactly.
  // "OpenAI" does not match "openai", so callers have to pass names that are already normalised.
  const struct {
    const char *active, *name;
    std::vector<std::string> configured;
    const char* line;
  } cases[] = {
      {"mirelant", "mirelant", {"mirelant"}, "mirelant *  configured"},
      {"mirelant", "openai", {"mirelant"}, "openai  not configured"},
      {"openai", "openai", {}, "openai *  not configured"},
      {"OpenAI", "openai", {"OpenAI"}, "openai  not configured"},
  };
  for (const auto& c : cases) EXPECT_EQ(renderProvider(c.active, c.configured, c.name), c.line);
}

TEST(ProviderWords, ConfigureArgsTriesItsFormsInOrder) {
  using Args = std::vector<std::string>;
  // Two words are tried as "--api-key K" first and then as a plain name and key, so "--provider
  // openai" yields the provider "--provider" with the key "openai". The longer forms need their
  // flags in this order and in lower case. Provider and key come back as typed, and an empty key
  // is accepted.
  const struct {
    Args args;
    std::optional<std::pair<std::string, std::string>> pair;
  } cases[] = {
      {{"--api-key", "K"}, std::pair<std::string, std::string>{"mirelant", "K"}},
      {{"--provider", "OpenAI", "--api-key", "K"}, std::pair<std::string, std::string>{"OpenAI", "K"}},
      {{"--provider=OpenAI", "--api-key", "K"}, std::pair<std::string, std::string>{"OpenAI", "K"}},
      {{"--provider", "openai"}, std::pair<std::string, std::string>{"--provider", "openai"}},
      {{"openai", "--api-key"}, std::pair<std::string, std::string>{"openai", "--api-key"}},
      {{"openai", ""}, std::pair<std::string, std::string>{"openai", ""}},
      {{}, std::nullopt},
      {{"K"}, std::nullopt},
      {{"--provider=", "--api-key", "K"}, std::nullopt},
      {{"--provider", "help", "--api-key", "K"}, std::nullopt},
      {{"--api-key", "K", "--provider", "openai"}, std::nullopt},
      {{"a", "b", "c"}, std::nullopt},
      {{"--provider=openai", "--API-KEY", "K"}, std::nullopt},
      {{"--PROVIDER", "openai", "--api-key", "K"}, std::nullopt},
      {{"help", "K"}, std::nullopt},
  };
  for (const auto& c : cases) {
    const auto got = configureArgs(c.args);
    // This has to be an ASSERT, because the loop body reads c.pair whenever a result came back.
    ASSERT_EQ(got.has_value(), c.pair.has_value()) << ::testing::PrintToString(c.args);
    if (got) {
      EXPECT_EQ(got->provider, c.pair->first);
      EXPECT_EQ(got->key, c.pair->second);
    }
  }
}

TEST_F(StoreTest, ListProvidersMarksTheActiveOne) {
  const auto listing = [] {
    ::testing::internal::CaptureStdout();
    listProviders();
    return ::testing::internal::GetCapturedStdout();
  };
  EXPECT_EQ(listing(),
            "mirelant *  not configured\nopenai  not configured\nanthropic  not configured\ngemini  not configured\n"
            "mistral  not configured\ngroq  not configured\ncohere  not configured\ndeepseek  not configured\n"
            "xai  not configured\nollama  not configured\n");
  put("providers/openai.key", "k\n");
  put("active-provider.txt", "openai\n");
  const std::string out = listing();
  // Only the text before "anthropic" is compared: openai has moved to the front with the star, and
  // mirelant follows, now neither active nor configured.
  EXPECT_EQ(out.substr(0, out.find("anthropic")), "openai *  configured\nmirelant  not configured\n");
  // An active name that is neither built in nor configured gets no line, so no star is printed at
  // all.
  put("active-provider.txt", "nobody\n");
  EXPECT_EQ(listing().find('*'), std::string::npos);
}

}  // namespace
}  // namespace connector
