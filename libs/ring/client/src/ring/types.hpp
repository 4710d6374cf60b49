#pragma once
// The vocabulary of a ring machine: rings whose depth is part of their type, the buffer every
// ring node carries, the depth and mode indices, and the two interfaces with operations, the
// scanner and the device (`Corvane`) that answers a charge and merges two texts.
#include <concepts>
#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "corvane/core/textform.hpp"

namespace ring {

// What every ring node carries; no operation gives its fields a meaning, and nothing is
// checked when one is built.
struct Buffer {
  std::int64_t bufferLimit = 0;
  std::int64_t bufferFanout = 0;
  std::vector<std::string> bufferStrings;
};
CORVANE_RECORD(Buffer, bufferLimit, bufferFanout, bufferStrings)

// Depth naturals: `Z` and the successor `S(n)`, usable as values and as the depth index of a
// ring's type (a structural value, so it can stand as a template argument).
struct N {
  std::uint64_t successors = 0;  // how many times S was applied to Z
};
inline constexpr N Z{};
constexpr N S(N n) { return N{n.successors + 1}; }

enum class Mode { One, Many };

// A ring of the given depth, mode, leaf type and node type. Depth Z holds leaves (a base
// ring); depth S(n) holds rings of depth n with the same mode, leaf and node types (a deep
// ring), so a ring of mixed depth cannot be written. Build them with BaseRing and DeepRing.
template <N depth, Mode mode, class Leaf, class Node>
class Ring {
 public:
  using SubRing = Ring<N{depth.successors - 1}, mode, Leaf, Node>;

  Ring(Node node, Buffer buffer, std::vector<SubRing> rings)
      : node_(std::move(node)), buffer_(std::move(buffer)), rings_(std::move(rings)) {}

  const Node& node() const { return node_; }
  const Buffer& buffer() const { return buffer_; }
  const std::vector<SubRing>& rings() const { return rings_; }

 private:
  Node node_;
  Buffer buffer_;
  std::vector<SubRing> rings_;
};

template <Mode mode, class Leaf, class Node>
class Ring<Z, mode, Leaf, Node> {
 public:
  Ring(Node node, Buffer buffer, std::vector<Leaf> leaves)
      : node_(std::move(node)), buffer_(std::move(buffer)), leaves_(std::move(leaves)) {}

  const Node& node() const { return node_; }
  const Buffer& buffer() const { return buffer_; }
  const std::vector<Leaf>& leaves() const { return leaves_; }

 private:
  Node node_;
  Buffer buffer_;
  std::vector<Leaf> leaves_;
};

// A base ring: depth Z, of either mode.
template <Mode mode, class Leaf, class Node>
Ring<Z, mode, Leaf, Node> BaseRing(Node node, Buffer buffer, std::vector<Leaf> leaves) {
  return Ring<Z, mode, Leaf, Node>(std::move(node), std::move(buffer), std::move(leaves));
}

// A deep ring one level above its sub-rings; the list may be empty.
template <N n, Mode mode, class Leaf, class Node>
Ring<S(n), mode, Leaf, Node> DeepRing(std::type_identity_t<Node> node, Buffer buffer,
                                      std::vector<Ring<n, mode, Leaf, Node>> rings) {
  return Ring<S(n), mode, Leaf, Node>(std::move(node), std::move(buffer), std::move(rings));
}

namespace detail {
// Hide the namespace ::corvane from the unqualified calls below, so that argument-dependent
// lookup finds the operations declared beside each device or scanner type.
void corvane() = delete;
void conjunction() = delete;
void scannerFunction() = delete;

template <class S>
concept ScannerImpl = requires(S& scanner, const std::string& input) {
  { scannerFunction(scanner, input) } -> std::convertible_to<std::pair<S, std::string>>;
};

template <class D>
concept CorvaneImpl = requires(D& device, const std::string& text) {
  { corvane(device, text, text) } -> std::convertible_to<std::pair<std::string, std::string>>;
  { conjunction(device, text, text) } -> std::convertible_to<std::string>;
};

template <ScannerImpl S>
std::pair<S, std::string> scan(S& scanner, const std::string& input) {
  return scannerFunction(scanner, input);
}
}  // namespace detail

// A scanner: `scannerFunction(scanner, input)` gives the next scanner and an output text.
template <class S>
concept Scanner = detail::ScannerImpl<S>;

// A ring device: `corvane(device, context, charge)` gives (artifact, report), and
// `conjunction(device, first, second)` gives the merged text. Both may read files and use the
// network; a failure an implementation raises passes to the caller.
template <class D>
concept Corvane = detail::CorvaneImpl<D>;

// A second name for scannerFunction: the scanner's own result, unchanged.
template <Scanner S>
std::pair<S, std::string> ring(S& scanner, const std::string& input) {
  return detail::scan(scanner, input);
}

}  // namespace ring
