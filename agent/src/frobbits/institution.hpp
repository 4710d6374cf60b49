#pragma once
// Frobbits.Institution: the institution scheduler. A persisted cursor picks one of four lanes
// (development, academy, production, scrapheap); each step runs that lane once, embeds its
// report unchanged and moves the cursor on whatever the lane said. institution-start also opens
// an evolution session with the same allocation, which the production lane spends.
#include <array>
#include <functional>
#include <string>
#include <string_view>

#include "frobbits/institution/state.hpp"
#include "frobbits/workflow/types.hpp"

namespace frobbits::institution {

inline constexpr std::array<std::string_view, 4> institutionLanes = {"development", "academy", "production",
                                                                     "scrapheap"};

// The lane of a state: the cursor's floor modulus by 4, so a negative cursor picks a lane too.
std::string_view laneOf(std::int64_t cursor);

// What the lanes and the status report go through; the defaults are the real handlers, so tests
// can run the rotation on fixed lane reports.
struct InstitutionServices {
  std::function<std::string(const std::string& workflowId)> workflowContinue;
  std::function<std::string()> academyStep;
  std::function<std::string(std::string_view maximumJobs)> evolutionStep;
  std::function<std::string()> scrapheapStep;
  std::function<std::string()> evolutionStatus;
};
InstitutionServices realInstitutionServices();

// A workflow of source kind "development" that is pending or running.
bool activeDevelopmentWorkflow(const workflow::AccelerateWorkflow& workflow);
// The five-line state block, each line ended by a line feed.
std::string renderInstitutionState(const InstitutionState& state);
std::string runDevelopmentLane(const InstitutionServices& services = realInstitutionServices());
std::string runLane(std::string_view lane, const InstitutionServices& services = realInstitutionServices());

std::string institutionStartRoute(std::string_view allocation);
std::string institutionStepRoute(const InstitutionServices& services = realInstitutionServices());
std::string institutionRunRoute(std::string_view count, const InstitutionServices& services = realInstitutionServices());
std::string institutionStopRoute();
std::string institutionStatusRoute(const InstitutionServices& services = realInstitutionServices());

}  // namespace frobbits::institution
