#include "mirelant/routes.hpp"

#include <gtest/gtest.h>

namespace mirelant {
namespace {

using corvane::textform::show;
using corvane::textform::showAt;

TEST(Routes, PrintedForms) {
  const std::string first =
      R"(VerifiedRoute {routeOption = "--list", routeArgs = [], routePrecog = "\\s -> \"--self-test\" `isInfixOf` s"})";
  ASSERT_EQ(verifiedRoutes().size(), 6u);
  EXPECT_EQ(show(verifiedRoutes()[0]), first);
  EXPECT_EQ(showAt(10, verifiedRoutes()[0]), first);
  EXPECT_EQ(showAt(11, verifiedRoutes()[0]), "(" + first + ")");
  EXPECT_NE(show(verifiedRoutes()[3]).find(R"(routeArgs = ["context","charge"])"), std::string::npos);
  EXPECT_EQ(show(routeOptouts()), "[]");
  const std::string table = show(verifiedRoutes());
  EXPECT_TRUE(table.starts_with("[" + first + ",VerifiedRoute {routeOption = \"--self-test\"")) << table;
  EXPECT_TRUE(table.ends_with("\\\"passthrough=ok\\\" `isInfixOf` s\"}]")) << table;
  const RouteOptout optout{"--chat-file", "writes a file"};
  EXPECT_EQ(show(optout), R"(RouteOptout {routeOptoutOption = "--chat-file", routeOptoutReason = "writes a file"})");
  EXPECT_EQ(showAt(11, optout), "(" + show(optout) + ")");
  EXPECT_EQ(show(VerifiedRoute{"\xC3\xA9" "1", {"\x0EH", "\n"}, ""}),
            R"(VerifiedRoute {routeOption = "\233\&1", routeArgs = ["\SO\&H","\n"], routePrecog = ""})");
}

TEST(Routes, Equality) {
  const VerifiedRoute a{"--corvane", {"context", "charge"}, "p"};
  EXPECT_TRUE(a == a);
  EXPECT_FALSE(a != a);
  EXPECT_TRUE(a != (VerifiedRoute{"--corvane", {"charge", "context"}, "p"}));
  EXPECT_TRUE(a != (VerifiedRoute{"--corvane", {"context", "charge"}, "P"}));
  EXPECT_TRUE(a != (VerifiedRoute{"--corvane", {"context"}, "p"}));
  EXPECT_TRUE((RouteOptout{"a", "b"}) == (RouteOptout{"a", "b"}));
  EXPECT_TRUE((RouteOptout{"a", "b"}) != (RouteOptout{"a", "B"}));
}

}  // namespace
}  // namespace mirelant
