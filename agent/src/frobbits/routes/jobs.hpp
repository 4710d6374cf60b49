#pragma once
// Frobbits.Routes.Jobs: the read-only job views (`jobs`, `leaderboard`), the renderers of one
// job, the job payload block a working agent receives in a Quarn batch, and the reader of a
// positive count typed as an argument.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "frobbits/types.hpp"

namespace frobbits::routes {

// The "FROBBITS_WORKBOARD_JOB_V1" block: 16 lines with an operator, 13 with the empty name.
std::string workboardJobPayloadForOperator(const WorldJob& job, std::string_view operatorName);
std::string workboardJobPayload(const WorldJob& job);

// The nine-line block of `jobs`, every line ended by a line feed.
std::string renderJob(const WorldJob& job);
// The one-line summary of the `workboard` view, without a line feed.
std::string renderWorkboardJob(const WorldJob& job);

std::string jobsRoute();
// The four fixed lines that open the `leaderboard` report.
extern const std::string leaderboardIntro;
std::string leaderboardRoute();

// The whole text as one integer literal above zero (white space before it, nothing after it);
// a literal beyond the signed 64-bit range is refused.
std::optional<std::int64_t> parsePositiveInt(std::string_view text);

}  // namespace frobbits::routes
