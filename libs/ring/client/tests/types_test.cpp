/*
 * Checks the text form and equality of Buffer, the depth and mode carried in the type of a Ring,
 * and the concepts that scanners and devices must meet. Much of it is decided at compile time:
 * concepts turn a forbidden construction into false, so a static_assert can require that it does
 * not compile. Small local types with free functions stand in for a scanner and a device.
 */
#include "ring/types.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

namespace ring {
namespace {

using corvane::textform::show;
using corvane::textform::showAt;

TEST(RingTypes, BufferTextFormAndEquality) {
  const Buffer buffer{3, -2, {"a", "b"}};
  // A negative field stands without parentheses, and list items are separated by a comma with no
  // space.
  const std::string form = "Buffer {bufferLimit = 3, bufferFanout = -2, bufferStrings = [\"a\",\"b\"]}";
  EXPECT_EQ(show(buffer), form);
  // At precedence 11 a record is wrapped in parentheses, as it would be when used as an argument.
  EXPECT_EQ(showAt(11, buffer), "(" + form + ")");
  EXPECT_EQ(show(Buffer{0, 0, {}}), "Buffer {bufferLimit = 0, bufferFanout = 0, bufferStrings = []}");
  EXPECT_EQ(show(std::vector<Buffer>{Buffer{1, 1, {}}, Buffer{2, 2, {}}}),
            "[Buffer {bufferLimit = 1, bufferFanout = 1, bufferStrings = []},"
            "Buffer {bufferLimit = 2, bufferFanout = 2, bufferStrings = []}]");
  EXPECT_EQ(buffer, (Buffer{3, -2, {"a", "b"}}));
  // Strings in another order make a different buffer; the next line shows the same for the sign of
  // the fanout.
  EXPECT_NE(buffer, (Buffer{3, -2, {"b", "a"}}));
  EXPECT_NE(buffer, (Buffer{3, 2, {"a", "b"}}));
}

using Base = Ring<Z, Mode::One, int, std::string>;
using Deep1 = Ring<S(Z), Mode::One, int, std::string>;
using Deep2 = Ring<S(S(Z)), Mode::One, int, std::string>;

// Whether DeepRing over depth n accepts the two given rings as its sub-rings.
template <N n, class A, class B>
concept DeepRingOver = requires(A a, B b) {
  // The depth n is that of the sub-rings, so the result lies one level deeper. Ill-formed code
  // here makes the concept false instead of stopping the build.
  DeepRing<n, Mode::One, int, std::string>("node", Buffer{}, {a, b});
};

// Whether a base ring can be built as a ring of the given type.
template <class R>
concept BaseRingAs = requires {
  { BaseRing<Mode::One, int, std::string>("node", Buffer{}, std::vector<int>{}) } -> std::same_as<R>;
};

TEST(RingTypes, DepthIsPartOfTheType) {
  const Base base = BaseRing<Mode::One, int, std::string>("leafy", Buffer{1, 2, {"x"}}, {1, 2, 3});
  EXPECT_EQ(base.node(), "leafy");
  EXPECT_EQ(base.leaves(), (std::vector<int>{1, 2, 3}));

  // An empty brace list gives nothing to deduce from, so the depth is spelled out; the calls below
  // deduce it from their vector's element type.
  const Deep1 empty = DeepRing<Z, Mode::One, int, std::string>("top", Buffer{}, {});
  EXPECT_TRUE(empty.rings().empty());
  const Deep1 one = DeepRing("mid", Buffer{}, std::vector<Base>{base, base});
  const Deep2 two = DeepRing("top", Buffer{}, std::vector<Deep1>{one, empty});
  // Walks down through two into one, then to its second base ring, which holds the leaves 1, 2 and
  // 3.
  EXPECT_EQ(two.rings().at(0).rings().at(1).leaves().size(), 3u);
  static_assert(std::is_same_v<Deep2::SubRing, Deep1>);
  static_assert(std::is_same_v<Deep1::SubRing, Base>);

  // Positive controls, then the forms the types forbid.
  static_assert(DeepRingOver<Z, Base, Base>);
  static_assert(DeepRingOver<S(Z), Deep1, Deep1>);
  // Mixed depths are refused even when the first sub-ring fits.
  static_assert(!DeepRingOver<Z, Base, Deep1>);
  static_assert(!DeepRingOver<S(Z), Base, Deep1>);
  static_assert(BaseRingAs<Base>);
  static_assert(!BaseRingAs<Deep1>);
  static_assert(!std::is_constructible_v<Deep1, std::string, Buffer, std::vector<int>>);
  static_assert(!std::is_constructible_v<Ring<S(Z), Mode::Many, int, std::string>, std::string, Buffer,
                                         std::vector<Base>>);  // sub-rings of the other mode
}

struct CountingScanner {
  int seen = 0;
};
// Leaves s unchanged and returns the next state beside the output. The suffix is the count before
// the step: seen 4 with "in" gives "in#4" and a new count of 5.
std::pair<CountingScanner, std::string> scannerFunction(const CountingScanner& s, const std::string& input) {
  return {CountingScanner{s.seen + 1}, input + "#" + std::to_string(s.seen)};
}

struct EchoDevice {
  bool fail = false;
};
// The charge goes before the context in the reply although it is the later parameter, so swapped
// arguments would show. Failure is reported by throwing, not through the pair.
std::pair<std::string, std::string> corvane(EchoDevice& d, const std::string& context, const std::string& charge) {
  if (d.fail) throw std::runtime_error("transport down");
  return {charge + ":" + context, "ok"};
}
// Only the device concept's requirement looks for it (never evaluated), so clang would call it unneeded.
[[maybe_unused]] std::string conjunction(EchoDevice&, const std::string& first, const std::string& second) {
  return first + "\n\n" + second;
}

// Has no functions at all, so it must fail the device concept.
struct NotADevice {};

TEST(RingTypes, ScannerAndDevice) {
  static_assert(Scanner<CountingScanner>);
  static_assert(!Scanner<EchoDevice>);
  static_assert(Corvane<EchoDevice>);
  static_assert(!Corvane<NotADevice>);
  // A scanner is not a device, just as EchoDevice is no scanner: the two concepts are told apart
  // by their functions.
  static_assert(!Corvane<CountingScanner>);

  CountingScanner scanner{4};
  // Goes through the generic entry point, which must give the same state and output as calling
  // scannerFunction directly.
  const auto viaRing = ring(scanner, "in");
  const auto direct = scannerFunction(scanner, "in");
  EXPECT_EQ(viaRing.first.seen, direct.first.seen);
  EXPECT_EQ(viaRing.second, direct.second);
  EXPECT_EQ(viaRing.second, "in#4");

  EchoDevice device;
  EXPECT_EQ(corvane(device, "ctx", "do"), (std::pair<std::string, std::string>{"do:ctx", "ok"}));
  device.fail = true;
  EXPECT_THROW(corvane(device, "ctx", "do"), std::runtime_error);
}

}  // namespace
}  // namespace ring
