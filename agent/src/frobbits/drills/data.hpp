#pragma once
// Frobbits.Drills.Data: the fixed catalogue of compile drills, each a tiny Haskell module with
// one known compiler diagnostic: the six base drills, then the expanded drills, twenty-four in
// all. Constant data; users select drills by id or by stage.
#include <vector>

#include "frobbits/types.hpp"

namespace frobbits::drills {

const std::vector<CompileDrill>& compileDrills();

}  // namespace frobbits::drills
