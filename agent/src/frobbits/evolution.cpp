#include "frobbits/evolution.hpp"

#include "corvane/core/files.hpp"
#include "corvane/core/intlex.hpp"
#include "corvane/core/wrapping.hpp"
#include "frobbits/routes/jobs.hpp"

namespace frobbits::evolution {

std::optional<std::int64_t> readMetric(std::string_view label, std::string_view report) {
  std::size_t start = 0;
  while (start <= report.size()) {
    const auto end = report.find('\n', start);
    const auto line = report.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (line.starts_with(label)) {
      auto rest = line.substr(label.size());
      while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
      if (auto value = corvane::intlex::readInteger(rest, corvane::intlex::IntMode::Exact)) return value;
    }
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return std::nullopt;
}

std::int64_t observedProviderCalls(std::int64_t fallback, std::string_view report) {
  const auto provider = readMetric("batch-provider-calls:", report);
  if (!provider) return fallback;
  const auto estimate = readMetric("batch-estimate-calls:", report);
  return estimate ? corvane::wrappingAdd(*provider, *estimate) : *provider;
}

std::int64_t providerCallReservation(std::int64_t jobs) {
  if (jobs < 0) return 0;
  if (jobs <= 1) return jobs;
  // n + ceil(n / 12), without forming n + 11
  return corvane::wrappingAdd(jobs, jobs / 12 + (jobs % 12 != 0 ? 1 : 0));
}

std::int64_t maxJobsForProviderCalls(std::int64_t remaining) {
  if (remaining < 1) return 0;
  if (remaining == 1) return 1;
  // The largest n with n + ceil(n / 12) <= r, in closed form: r - ceil(r / 13).
  return remaining - (remaining / 13 + (remaining % 13 != 0 ? 1 : 0));
}

std::string renderSession(std::string_view header, const EvolutionSession& s) {
  std::string out(header);
  out += "\nsession-id: " + s.evolutionId + "\nstatus: " + s.evolutionStatus +
         "\nallocated-provider-calls: " + std::to_string(s.evolutionAllocatedCalls) +
         "\nused-provider-calls: " + std::to_string(s.evolutionSpentCalls) +
         "\nremaining-provider-calls: " + std::to_string(remainingCalls(s)) + "\njobs: " +
         std::to_string(s.evolutionJobs) + "\nbatches: " + std::to_string(s.evolutionBatches) +
         "\nupdated: " + s.evolutionUpdated + "\n";
  return out;
}

std::string evolutionStartRoute(std::string_view allocation) {
  const auto calls = routes::parsePositiveInt(allocation);
  if (!calls) return "evolution-start expects a positive Mirelant provider-call allocation";
  const auto started = startEvolutionSession(*calls);
  if (!started) return "evolution-start: failed\nerror: " + started.error();
  return renderSession("evolution-start: ok", *started);
}

std::string evolutionCloseRoute() {
  const auto closed = closeEvolutionSession();
  if (!closed) return "evolution-close: failed\nerror: " + closed.error();
  return renderSession("evolution-close: ok", *closed);
}

}  // namespace frobbits::evolution
