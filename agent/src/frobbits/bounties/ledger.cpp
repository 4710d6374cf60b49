#include "frobbits/bounties/ledger.hpp"

#include "corvane/core/files.hpp"
#include "corvane/core/intlex.hpp"
#include "frobbit/pallex_client.hpp"
#include "frobbits/text.hpp"
#include "frobbits/workboard/core.hpp"

namespace frobbits::bounties {

corvane::Result<std::string> bountyAttemptsPath() { return frobbit::frobbitsRootEntry("bounty-attempts.tsv"); }

std::optional<std::int64_t> readInt(std::string_view text) {
  return corvane::intlex::readInteger(trimBlock(text), corvane::intlex::IntMode::Decimal);
}

std::optional<BountyAttempt> parseAttempt(const std::vector<std::string>& f) {
  if (f.size() != 10) return std::nullopt;
  const auto turns = readInt(f[3]);
  if (!turns) return std::nullopt;
  const auto spend = readInt(f[4]);
  if (!spend) return std::nullopt;
  const auto reward = readInt(f[5]);
  if (!reward) return std::nullopt;
  return BountyAttempt{f[0], f[1], f[2], *turns, *spend, *reward, f[6], f[7], f[8], f[9]};
}

std::optional<BountyAttempt> parseStored(std::string_view line) {
  const auto f = workboard::splitTabs(line);
  if (f.empty() || f[0] == "bounty-id") return std::nullopt;
  if (f.size() == 10) return parseAttempt(f);
  if (f.size() != 8) return std::nullopt;
  const auto turns = readInt(f[3]);
  if (!turns) return std::nullopt;
  const auto spend = readInt(f[4]);
  if (!spend) return std::nullopt;
  return BountyAttempt{f[0], f[1], f[2], *turns, *spend, 0, "legacy", f[5], f[6], f[7]};
}

corvane::Result<std::vector<BountyAttempt>> readBountyAttempts() {
  const auto path = bountyAttemptsPath();
  if (!path) return corvane::fail(path.error());
  std::vector<BountyAttempt> rows;
  if (!corvane::files::isFile(*path)) return rows;
  const auto text = workboard::readFileStrict(*path);
  for (const auto& line : corvane::files::splitLines(text))
    if (auto row = parseStored(line)) rows.push_back(std::move(*row));
  return rows;
}

}  // namespace frobbits::bounties
