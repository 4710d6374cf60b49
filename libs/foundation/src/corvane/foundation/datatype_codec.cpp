/*
 * Turns text into typed scalars under the control of name-and-version keys, and wraps plain values
 * in the library's list, pair and sum structures. A payload is split into words, each word is
 * decoded by the key at the same position, and the int and pair decoders then take the plain
 * values back out of the scalars. Failures travel as error results that quote the offending text,
 * and the first one ends the decoding.
 */
#include "corvane/foundation/datatype_codec.hpp"

#include "corvane/core/intlex.hpp"
#include "corvane/core/text.hpp"
#include "corvane/core/utf8.hpp"
#include "corvane/core/words.hpp"

namespace corvane::foundation::codec {

const Key& intKey() {
  static const Key key{"int", 1};
  return key;
}

const Key& boolKey() {
  static const Key key{"bool", 1};
  return key;
}

// The pair and sum keys are listed here although decodeScalar has no case for them, so being in
// this list does not mean that a payload of that type can be decoded.
const std::vector<Key>& knownCodecTypeKeys() {
  static const std::vector<Key> keys = {intKey(), boolKey(), Key{"text", 1}, Key{"pair", 1}, Key{"sum", 1}};
  return keys;
}

// The list is built from its end: y goes in front of the empty list, then x in front of that, so x
// is the head.
reify::HList<TypeList<std::int64_t, bool>> intBoolHList(std::int64_t x, bool y) {
  return reify::HCons(x, reify::HCons(y, reify::HEmpty));
}

PairIntBool pairIntBool(std::int64_t x, bool y) { return datatype::toPair(std::pair<std::int64_t, bool>{x, y}); }

ArtifactResult artifactResult(std::string text) { return datatype::toSum<ResultT, "Artifact">(std::move(text)); }
FailureResult failureResult(std::string text) { return datatype::toSum<ResultT, "Failure">(std::move(text)); }
std::string renderArtifactResult(const ArtifactResult& result) { return datatype::fromSum(result); }
std::string renderFailureResult(const FailureResult& result) { return datatype::fromSum(result); }

// Wrapping mode keeps numbers beyond 64 bits instead of refusing them: 9223372036854775808 becomes
// -9223372036854775808.
Result<std::int64_t> decodeInt(std::string_view text) {
  if (const auto value = intlex::readInteger(text, intlex::IntMode::Wrapping)) return *value;
  return fail("expected int payload, got: " + std::string(text));
}

// Case and leading space are ignored but trailing space is not, so "true " is refused; the error
// quotes the text as it came in, before trimming.
Result<bool> decodeBool(std::string_view text) {
  const std::string word = unicode::toLower(trimStartView(text));
  if (word == "false") return false;
  if (word == "true") return true;
  return fail("expected bool payload, got: " + std::string(text));
}

Result<TypedScalar> decodeScalar(const Key& key, std::string_view text) {
  if (key == boolKey()) {
    const auto value = decodeBool(text);
    if (!value) return fail(value.error());
    return TypedScalar(TBool{*value});
  }
  if (key == intKey()) {
    const auto value = decodeInt(text);
    if (!value) return fail(value.error());
    return TypedScalar(TInt{*value});
  }
  // Trailing space stays part of the text value; only the front is trimmed.
  if (key == Key{"text", 1}) return TypedScalar(TText{std::string(trimStartView(text))});
  return fail("unsupported codec key: " + renderKey(key));
}

Result<std::vector<TypedScalar>> decodePayload(const std::vector<Key>& keys, std::string_view payload) {
  const std::vector<std::string> values = splitWords(payload);
  // The count is checked before any word is decoded, which also keeps values[i] in range below.
  // With two keys, "seven" is reported as a wrong count and not as a bad int.
  if (values.size() != keys.size())
    return fail("expected " + std::to_string(keys.size()) + " payload value(s), got: " + std::string(payload));
  std::vector<TypedScalar> scalars;
  scalars.reserve(keys.size());
  for (std::size_t i = 0; i < keys.size(); ++i) {
    auto scalar = decodeScalar(keys[i], values[i]);
    if (!scalar) return fail(scalar.error());
    scalars.push_back(std::move(scalar).value());
  }
  return scalars;
}

Result<std::int64_t> decodeIntPayload(std::string_view payload) {
  const auto scalars = decodePayload({intKey()}, payload);
  if (!scalars) return fail(scalars.error());
  // An int key yields a TInt whenever decodeScalar succeeds, so the error below is reached only if
  // that pairing is changed.
  if (scalars->size() == 1)
    if (const auto* n = std::get_if<TInt>(&scalars->front())) return n->value;
  return fail("codec internal error decoding int payload");
}

Result<std::pair<std::int64_t, bool>> decodePairIntBool(std::string_view payload) {
  const auto scalars = decodePayload({intKey(), boolKey()}, payload);
  if (!scalars) return fail(scalars.error());
  if (scalars->size() == 2) {
    const auto* n = std::get_if<TInt>(&(*scalars)[0]);
    const auto* b = std::get_if<TBool>(&(*scalars)[1]);
    if (n && b) return std::pair<std::int64_t, bool>{n->value, b->value};
  }
  return fail("codec internal error decoding int/bool pair");
}

}  // namespace corvane::foundation::codec
