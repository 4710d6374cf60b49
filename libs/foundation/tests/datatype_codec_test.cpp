/*
 * Pins down the codec's observable behaviour: text forms, key order, accepted spellings and exact
 * error messages. Most decoding cases pass through one helper that flattens a result to a string,
 * so success and failure can sit in the same tables. Payload tests then show where splitting into
 * words changes what the scalar decoders would accept on their own.
 */
#include "corvane/foundation/datatype_codec.hpp"

#include <gtest/gtest.h>


namespace corvane::foundation::codec {
namespace {

using textform::show;
using textform::showAt;

// The prefix "error: " tells a failure from a shown value, so one string comparison covers both; T
// needs a text form.
template <class T>
std::string outcome(const Result<T>& r) {
  return r ? show(r.value()) : "error: " + r.error();
}

// A negative number is parenthesised even at the outer level, as in "TInt (-5)", while the whole
// scalar gets parentheses only at the higher precedence 11.
TEST(Codec, TypedScalarFormsAndEquality) {
  EXPECT_EQ(show(TypedScalar(TInt{42})), "TInt 42");
  EXPECT_EQ(show(TypedScalar(TInt{-5})), "TInt (-5)");
  EXPECT_EQ(showAt(11, TypedScalar(TInt{3})), "(TInt 3)");
  EXPECT_EQ(showAt(11, TypedScalar(TInt{-3})), "(TInt (-3))");
  EXPECT_EQ(show(TypedScalar(TBool{true})), "TBool True");
  EXPECT_EQ(showAt(11, TypedScalar(TBool{true})), "(TBool True)");
  EXPECT_EQ(show(TypedScalar(TText{""})), "TText \"\"");
  EXPECT_EQ(show(std::vector<TypedScalar>{TInt{1}, TBool{false}}), "[TInt 1,TBool False]");
  EXPECT_EQ(TypedScalar(TInt{0}), TypedScalar(TInt{0}));
  EXPECT_NE(TypedScalar(TInt{1}), TypedScalar(TText{"1"}));
  EXPECT_NE(TypedScalar(TText{"a"}), TypedScalar(TText{"A"}));
  EXPECT_EQ(TypedScalar(TText{""}), TypedScalar(TText{""}));
  EXPECT_EQ(TypedScalar(TBool{false}), TypedScalar(TBool{false}));
}

TEST(Codec, KeysAndResults) {
  EXPECT_EQ(renderKey({"int", 1}), "int/1");
  EXPECT_EQ(renderKey({"", 0}), "/0");
  EXPECT_EQ(renderKey({"sum", -2}), "sum/-2");
  const std::vector<Key> expected = {{"int", 1}, {"bool", 1}, {"text", 1}, {"pair", 1}, {"sum", 1}};
  // Order counts in this comparison, so moving or adding a key in the codec means changing the
  // expected list as well.
  EXPECT_EQ(knownCodecTypeKeys(), expected);
  EXPECT_EQ(knownCodecTypeKeys()[0], intKey());
  EXPECT_EQ(knownCodecTypeKeys()[1], boolKey());
  for (const std::string t : {"typed", "", "a\nb"}) {
    EXPECT_EQ(renderArtifactResult(artifactResult(t)), t);
    EXPECT_EQ(renderFailureResult(failureResult(t)), t);
  }
  // Both wrap a string, yet they must stay distinct types so that an artifact can't be passed
  // where a failure is expected.
  static_assert(!std::is_same_v<ArtifactResult, FailureResult>);
}

TEST(Codec, Builders) {
  const auto list = intBoolHList(7, true);
  EXPECT_EQ(list.head, 7);
  EXPECT_TRUE(list.tail.head);
  const auto pair = pairIntBool(7, true);
  static_assert(datatype::isHFreePrimeNode<PairIntBool>);
  // The pair's fields are read back as a list of leaves in declaration order, the int first and
  // the bool in the tail.
  const auto& leaves = datatype::fromFSum(pair.layer.sum);
  EXPECT_EQ(leaves.head.value, 7);
  EXPECT_TRUE(leaves.tail.head.value);
}

TEST(Codec, DecodeInt) {
  // Leading zeros do not switch to octal, and values wrap modulo 2 to the 64th:
  // 18446744073709551615 gives -1 and the next number gives 0.
  const struct {
    std::string text;
    std::string out;
  } accepted[] = {
      {"007", "7"},        {"0x1F", "31"},       {"0X1f", "31"},       {"0o17", "15"},
      {"(7)", "7"},        {"((7))", "7"},       {"( 7 )", "7"},       {"-7", "-7"},
      {"- 7", "-7"},       {"(-7)", "-7"},       {"7 ", "7"},          {"\t 7", "7"},
      {"9223372036854775808", "-9223372036854775808"},
      {"18446744073709551615", "-1"},
      {"18446744073709551616", "0"},
      {"-9223372036854775808", "-9223372036854775808"},
  };
  for (const auto& c : accepted) EXPECT_EQ(outcome(decodeInt(c.text)), c.out) << c.text;
  // The sign may stand inside parentheses but not before them, so "-(7)" fails here while "(-7)"
  // is accepted above.
  for (const std::string text : {"+7", "-(7)", "--7", "7.0", "7.", "1e3", "1_000", "0b101", "0x", "0o8", "5abc", "(7",
                                 "7)", "", " ", "-", "7 7", "\xEF\xBC\x97"})
    EXPECT_EQ(outcome(decodeInt(text)), "error: expected int payload, got: " + text) << text;
}

// No time is measured; the depth of 100,000 is there to make a reader that recurses or rescans per
// parenthesis fail or become noticeably slow.
TEST(Codec, DecodeIntReadsDeepParenthesesInLinearTime) {
  constexpr std::size_t depth = 100'000;
  const std::string text = std::string(depth, '(') + "7" + std::string(depth, ')');
  EXPECT_EQ(outcome(decodeInt(text)), "7");
  // One closing parenthesis is missing, so the fault shows only at the very end of the text.
  const std::string unbalanced = std::string(depth, '(') + "7" + std::string(depth - 1, ')');
  EXPECT_FALSE(decodeInt(unbalanced));
}

TEST(Codec, DecodeBool) {
  for (const std::string text : {"true", "TRUE", "tRuE", "\ttrue", "\xC2\xA0True"}) EXPECT_EQ(outcome(decodeBool(text)), "True") << text;
  for (const std::string text : {"false", "FALSE", " False"}) EXPECT_EQ(outcome(decodeBool(text)), "False") << text;
  // The sample "true " guards the rule that only leading space is dropped, and "truee" that the
  // whole word must match.
  for (const std::string text : {"true ", "yes", "1", "t", "", "truee"})
    EXPECT_EQ(outcome(decodeBool(text)), "error: expected bool payload, got: " + text) << text;
}

// Name, letter case and version must all match, so int/2 and INT/1 are unsupported. The pair and
// sum keys are refused too, although they are among the known keys.
TEST(Codec, DecodeScalar) {
  const struct {
    Key key;
    std::string text;
    std::string out;
  } cases[] = {
      {{"int", 1}, "5", "TInt 5"},
      {{"bool", 1}, "True", "TBool True"},
      {{"text", 1}, "  hi there ", "TText \"hi there \""},
      {{"int", 2}, "5", "error: unsupported codec key: int/2"},
      {{"INT", 1}, "5", "error: unsupported codec key: INT/1"},
      {{"int", -1}, "5", "error: unsupported codec key: int/-1"},
      {{"pair", 1}, "5", "error: unsupported codec key: pair/1"},
      {{"sum", 1}, "5", "error: unsupported codec key: sum/1"},
      {{"int", 1}, "x", "error: expected int payload, got: x"},
  };
  for (const auto& c : cases) EXPECT_EQ(outcome(decodeScalar(c.key, c.text)), c.out) << c.text;
}

// Words are separated before decoding, so spellings with inner spaces that decodeInt takes by
// itself do not survive in a payload.
TEST(Codec, DecodePayloads) {
  EXPECT_EQ(outcome(decodePairIntBool("7 True")), "(7,True)");
  EXPECT_EQ(outcome(decodePairIntBool(" 0\tfalse ")), "(0,False)");
  // In "- 7" the two words satisfy the count for a pair, and the lone "-" then fails as an int.
  // For a single int, the same payload below fails on the count instead.
  const struct {
    std::string payload;
    std::string error;
  } pairs[] = {
      {"seven True", "expected int payload, got: seven"},
      {"7 maybe", "expected bool payload, got: maybe"},
      {"7", "expected 2 payload value(s), got: 7"},
      {"seven", "expected 2 payload value(s), got: seven"},
      {"7 True x", "expected 2 payload value(s), got: 7 True x"},
      {"- 7", "expected int payload, got: -"},
  };
  for (const auto& c : pairs) EXPECT_EQ(outcome(decodePairIntBool(c.payload)), "error: " + c.error) << c.payload;
  EXPECT_EQ(outcome(decodeIntPayload("")), "error: expected 1 payload value(s), got: ");
  EXPECT_EQ(outcome(decodeIntPayload(" \t42\t ")), "42");
  // Splitting makes three words of "( 7 )", although decodeInt alone reads it as 7.
  EXPECT_EQ(outcome(decodeIntPayload("( 7 )")), "error: expected 1 payload value(s), got: ( 7 )");
  EXPECT_EQ(outcome(decodeIntPayload("- 7")), "error: expected 1 payload value(s), got: - 7");
  // Decoding stops at the first key that fails, so "b" is never tried as an int.
  EXPECT_EQ(outcome(decodePayload({{"pair", 1}, {"int", 1}}, "a b")), "error: unsupported codec key: pair/1");
  // A payload of nothing but space has no words, which matches an empty key list and succeeds with
  // an empty result.
  EXPECT_EQ(outcome(decodePayload({}, " \t ")), "[]");
  EXPECT_EQ(outcome(decodePayload({}, "x")), "error: expected 0 payload value(s), got: x");
  // The literal is split before "3" because a hex escape takes in every hex digit that follows it,
  // and the 3 would otherwise become part of the last escape.
  EXPECT_EQ(outcome(decodePayload({{"text", 1}, {"int", 1}}, "a\xE3\x80\x80" "3")), "[TText \"a\",TInt 3]");
}

}  // namespace
}  // namespace corvane::foundation::codec
