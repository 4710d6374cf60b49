#include "corvane/core/digest.hpp"

#include "corvane/core/utf8.hpp"

namespace corvane {

std::int64_t contentDigestValue(std::string_view utf8Text) {
  // Unsigned arithmetic wraps by definition; the signed reading is taken at the end.
  std::uint64_t h = 0;
  std::size_t pos = 0;
  while (pos < utf8Text.size()) h = h * 131u + static_cast<std::uint64_t>(utf8::next(utf8Text, pos));
  return static_cast<std::int64_t>(h);
}

std::string contentDigest(std::string_view utf8Text) { return std::to_string(contentDigestValue(utf8Text)); }

}  // namespace corvane
