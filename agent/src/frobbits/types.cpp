#include "frobbits/types.hpp"

// The records of Frobbits.Types are plain values: their text forms and equality come from the
// declarations in the header.
