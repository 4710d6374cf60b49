/*
 * Fixes the exact bytes of a response head and the rule for which Origin header earns the CORS
 * lines. The two meet in the optional origin: allowedOrigin() yields a value only for an accepted
 * page, and responseHead() adds the CORS block only when it is given one.
 */
#include "connector/http_response.hpp"

#include <gtest/gtest.h>

namespace connector {
namespace {

TEST(ResponseHead, LayoutByStatusAndOrigin) {
  // A status without a phrase of its own borrows that of 500, as the 405 row shows. The length is
  // written as passed, even -3, so the caller answers for it. With an origin, four more lines
  // follow Connection, ahead of the blank line that ends the head.
  const struct {
    std::int64_t status;
    std::optional<std::string_view> origin;
    std::string_view type;
    std::int64_t length;
    std::string head;
  } cases[] = {
      {200, std::nullopt, "application/json; charset=utf-8", 11,
       "HTTP/1.1 200 OK\r\nContent-Type: application/json; charset=utf-8\r\nContent-Length: 11\r\nConnection: close\r\n\r\n"},
      {204, "http://localhost:8788", "text/plain", 0,
       "HTTP/1.1 204 No Content\r\nContent-Type: text/plain\r\nContent-Length: 0\r\nConnection: close\r\n"
       "Access-Control-Allow-Origin: http://localhost:8788\r\nAccess-Control-Allow-Methods: GET, POST, OPTIONS\r\n"
       "Access-Control-Allow-Headers: Content-Type, Authorization\r\nVary: Origin\r\n\r\n"},
      {500, std::nullopt, "t", 0, "HTTP/1.1 500 Internal Server Error\r\nContent-Type: t\r\nContent-Length: 0\r\nConnection: close\r\n\r\n"},
      {405, std::nullopt, "t", -3, "HTTP/1.1 405 Internal Server Error\r\nContent-Type: t\r\nContent-Length: -3\r\nConnection: close\r\n\r\n"},
      {400, std::nullopt, "t", 38, "HTTP/1.1 400 Bad Request\r\nContent-Type: t\r\nContent-Length: 38\r\nConnection: close\r\n\r\n"},
      {404, std::nullopt, "t", 32, "HTTP/1.1 404 Not Found\r\nContent-Type: t\r\nContent-Length: 32\r\nConnection: close\r\n\r\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(responseHead(c.status, c.origin, c.type, c.length), c.head);
  EXPECT_EQ(cors(std::nullopt), "");
}

TEST(AllowedOrigin, OnlyTheDevelopmentOriginByDefault) {
  // The table below is true only under these three settings, so the test stops here if a build
  // changes one of them.
  ASSERT_EQ(developmentOrigin(), "http://localhost:8788");
  ASSERT_EQ(productionOrigin(), "");
  ASSERT_EQ(previewOriginSuffix(), "");
  const struct {
    RequestHeaders headers;
    std::optional<std::string> origin;
  } cases[] = {
      {{{"origin", "http://localhost:8788"}}, "http://localhost:8788"},
      {{{"host", "x"}, {"origin", "http://localhost:8788"}}, "http://localhost:8788"},
      {{{"origin", "http://localhost:8788/"}}, std::nullopt},
      {{{"origin", "HTTP://localhost:8788"}}, std::nullopt},
      {{{"origin", "http://localhost:8789"}}, std::nullopt},
      {{{"origin", "http://localhost:8788 "}}, std::nullopt},
      {{{"origin", "http://127.0.0.1:8788"}}, std::nullopt},
      {{{"origin", ""}}, std::nullopt},
      {{{"origin", "null"}}, std::nullopt},
      {{{"origin ", "http://localhost:8788"}}, std::nullopt},
      {{{"origin", "http://evil"}, {"origin", "http://localhost:8788"}}, std::nullopt},
      {{}, std::nullopt},
  };
  for (const auto& c : cases) {
    const auto got = allowedOrigin(c.headers);
    // Presence is compared first, so that a mismatch is reported with its headers and the values
    // are read only when both exist.
    EXPECT_EQ(got.has_value(), c.origin.has_value()) << ::testing::PrintToString(c.headers);
    if (got && c.origin) {
      EXPECT_EQ(*got, *c.origin);
    }
  }
  // An empty suffix or production setting matches nothing (a suffix test on "" would match all).
  EXPECT_FALSE(isAllowedOrigin("https://anything.example"));
  EXPECT_FALSE(isAllowedOrigin(""));
}

}  // namespace
}  // namespace connector
