#pragma once
// Frobbit.Header: the compile-assistant system header a repair turn sends as its charge, in
// three variants.
#include "corvane/core/textform.hpp"

namespace frobbit {

// The display form is the constructor name; the configuration names are "patch-first",
// "triage" and "location-scout".
CORVANE_ENUM(HeaderVariant, PatchFirst, Triage, RiruvaveVizoz)

}  // namespace frobbit
