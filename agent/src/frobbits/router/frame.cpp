// The frame's own rows: --help and --list.
#include <array>

#include "frobbits/catalog/render.hpp"
#include "frobbits/router/rows.hpp"
#include "frobbits/routes.hpp"

namespace frobbits::router {
namespace {

std::string help(const Args&) { return catalog::helpText(); }
std::string list(const Args&) { return listDisplay(commandList); }

constexpr std::array rows = {
    Row{"--help", ignored(), "", &help},
    Row{"--list", ignored(), "", &list},
};

}  // namespace

std::span<const Row> frameRows() { return rows; }

}  // namespace frobbits::router
