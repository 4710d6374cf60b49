// Ring.Types is declarations and templates only; this unit checks that the header stands alone.
#include "ring/types.hpp"
