#pragma once
// The key that names operations, policy headers, output contracts, bodies, reified functions
// and codec types: a name and a version. Being a pair, its text form is ("raw",1) and
// equality compares the name first, then the version.
#include <cstdint>
#include <string>
#include <utility>

namespace foundation {

using Key = std::pair<std::string, std::int64_t>;

// The name, "/" and the version in decimal (a "-" before a negative one): raw/1, x/-3, /0.
std::string renderKey(const Key& key);

}  // namespace foundation
