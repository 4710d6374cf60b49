/*
 * Checks that the printed status is the JSON dump of healthValue() plus one line feed, and that
 * sibling programs are looked up by file name, using the running test program as the one sibling
 * sure to exist.
 */
#include "connector/health.hpp"

#include <gtest/gtest.h>

#include "connector/siblings.hpp"
#include "store_fixture.hpp"

namespace connector {
namespace {

using testing::StoreTest;

TEST_F(StoreTest, PrintStatusIsTheHealthTextAndOneLineFeed) {
  put("providers/groq.key", "k\n");
  put("providers/mirelant.key", "k\n");
  const std::string text = corvane::json::dump(healthValue());
  // Only fragments are compared, because agentAvailable is left open here. The text also fixes the
  // order of the keys.
  EXPECT_NE(text.find(R"("activeProvider":"mirelant","agentAvailable":)"), std::string::npos) << text;
  EXPECT_NE(text.find(R"("configuredProviders":[)"), std::string::npos) << text;
  EXPECT_NE(text.find(R"("mirelantConfigured":true,"ok":true,"providerConfigured":true,)"), std::string::npos) << text;
  ::testing::internal::CaptureStdout();
  printStatus();
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), text + "\n");
}

TEST(Siblings, ANameIsTriedAsItIsThenWithExe) {
  // This holds only while the test binary is called connector_tests; renaming the build target
  // breaks it.
  const auto self = siblingProgram("connector_tests");
  ASSERT_TRUE(self.has_value());
  EXPECT_EQ(self->filename(), "connector_tests");
  EXPECT_FALSE(siblingExists("connector_tests.exe"));  // would be connector_tests.exe.exe
  EXPECT_FALSE(siblingExists("CMakeFiles"));           // a folder is no program
}

}  // namespace
}  // namespace connector
