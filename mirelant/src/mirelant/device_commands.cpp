#include "mirelant/device_commands.hpp"

#include "mirelant/corvane_device.hpp"
#include "mirelant/text.hpp"

namespace mirelant {

std::string deviceReport(const std::pair<std::string, std::string>& result) {
  return "artifact: " + result.first + "\nreport: " + result.second + "\n";
}

std::string cogCorvaneReport(const std::pair<std::string, std::string>& result) {
  const auto& [artifact, report] = result;
  // The device turns every failed exchange into an artifact that begins "escape: " and puts
  // the context in the report, so it is the artifact that tells a failure.
  const bool consistent = report != "offline" && !artifact.empty() && !isInfixOf("escape:", artifact);
  std::string text = "cog-corvane-mode: ok\nmode=live\n";
  text += consistent ? "consistent=yes" : "consistent=no artifact=" + artifact + " report=" + report;
  text += '\n';
  return text;
}

std::string cogCorvaneMode() {
  return cogCorvaneReport(device::corvane(device::mirelantDevice, "cog-context", "cog-charge"));
}

std::vector<CommandRow> deviceRows() {
  return {
      {"--corvane", exactly(2),
       [](const Args& a) { return deviceReport(device::corvane(device::mirelantDevice, a[0], a[1])); }},
      {"--corvane", notExactly(2), answer("Usage: --corvane <context> <charge>")},
      {"cog-corvane-mode", noArgs, [](const Args&) { return cogCorvaneMode(); }},
      {"cog-corvane-mode", someArgs, answer("cog-corvane-mode expects no arguments")},
  };
}

}  // namespace mirelant
