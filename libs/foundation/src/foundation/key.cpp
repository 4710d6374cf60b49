/*
 * Renders a key as name, slash and version, without escaping the name.
 */
#include "foundation/key.hpp"

namespace foundation {

std::string renderKey(const Key& key) { return key.first + "/" + std::to_string(key.second); }

}  // namespace foundation
