#pragma once
// The payload codec: typed scalars, the codec's type keys, the typed builders of an integer
// and a boolean, the artifact and failure results, and the decoding of payload texts (one
// value per key, separated by white space) into typed scalars. Every failure is an error
// text, passed on unchanged by the operations above it.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "corvane/core/result.hpp"
#include "corvane/core/textform.hpp"
#include "corvane/foundation/datatype.hpp"
#include "corvane/foundation/reify.hpp"
#include "foundation/key.hpp"

namespace corvane::foundation::codec {

struct TInt {
  std::int64_t value = 0;
};
CORVANE_POSITIONAL(TInt, value)

struct TBool {
  bool value = false;
};
CORVANE_POSITIONAL(TBool, value)

struct TText {
  std::string value;
};
CORVANE_POSITIONAL(TText, value)

// What one payload value decodes to. Values of different alternatives are never equal.
using TypedScalar = std::variant<TInt, TBool, TText>;

// A codec key: a name and a version.
using Key = ::foundation::Key;
using ::foundation::renderKey;

// int/1 and bool/1.
const Key& intKey();
const Key& boolKey();
// int/1, bool/1, text/1, pair/1, sum/1: the first two are intKey and boolKey.
const std::vector<Key>& knownCodecTypeKeys();

// HCons(x, HCons(y, HEmpty)).
reify::HList<TypeList<std::int64_t, bool>> intBoolHList(std::int64_t x, bool y);

// The pair shaped as a datatype value: an HFree' node over two HPure' leaves.
using PairIntBool = decltype(datatype::toPair(std::pair<std::int64_t, bool>{}));
PairIntBool pairIntBool(std::int64_t x, bool y);

// The results of a realization: two alternatives of one sum, each holding the text.
using ResultT = datatype::SumT<"Result", TypeList<datatype::Alternative<"Artifact", std::string>,
                                                  datatype::Alternative<"Failure", std::string>>>;
using ArtifactResult = datatype::Sum<ResultT, "Artifact">;
using FailureResult = datatype::Sum<ResultT, "Failure">;

ArtifactResult artifactResult(std::string text);
FailureResult failureResult(std::string text);
// The held text exactly as it was given.
std::string renderArtifactResult(const ArtifactResult& result);
std::string renderFailureResult(const FailureResult& result);

// --- decoding ---

// One integer literal: leading white space; any number of nested parentheses with white space
// inside; a minus sign inside them, directly before the literal, white space after it;
// decimal, 0x/0X or 0o/0O digits; trailing white space. The magnitude is taken modulo 2^64,
// then negated with wrap-around. Otherwise "expected int payload, got: " and the text.
Result<std::int64_t> decodeInt(std::string_view text);
// true or false in any letter case after leading white space (trailing white space is not
// dropped); otherwise "expected bool payload, got: " and the text.
Result<bool> decodeBool(std::string_view text);
// By the whole key: int/1, bool/1, text/1 (the text without its leading white space); any
// other key gives "unsupported codec key: " and its rendering.
Result<TypedScalar> decodeScalar(const Key& key, std::string_view text);
// One value per key, the values being the runs of non-white-space; a count that differs gives
// "expected <keys> payload value(s), got: " and the payload; the first error ends it.
Result<std::vector<TypedScalar>> decodePayload(const std::vector<Key>& keys, std::string_view payload);
Result<std::int64_t> decodeIntPayload(std::string_view payload);
Result<std::pair<std::int64_t, bool>> decodePairIntBool(std::string_view payload);

}  // namespace corvane::foundation::codec
