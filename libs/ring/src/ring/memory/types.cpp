#include "ring/memory/types.hpp"

#include "corvane/core/utf8.hpp"

namespace ring {

namespace {

// Skips white space from `pos`.
void skipSpace(std::string_view text, std::size_t& pos) {
  while (pos < text.size()) {
    std::size_t next = pos;
    if (!corvane::unicode::isSpace(corvane::utf8::next(text, next))) return;
    pos = next;
  }
}

// The whole text as one enumerator name, in balanced parentheses and white space.
template <class E>
std::optional<E> readEnumName(std::string_view text) {
  std::size_t pos = 0;
  std::size_t opened = 0;
  skipSpace(text, pos);
  while (pos < text.size() && text[pos] == '(') {
    ++opened;
    ++pos;
    skipSpace(text, pos);
  }
  // The name runs to the next white space or parenthesis; it must be one whole name.
  const std::size_t start = pos;
  while (pos < text.size() && text[pos] != '(' && text[pos] != ')') {
    std::size_t next = pos;
    if (corvane::unicode::isSpace(corvane::utf8::next(text, next))) break;
    pos = next;
  }
  const std::string_view name = text.substr(start, pos - start);
  for (std::size_t closed = 0; closed < opened; ++closed) {
    skipSpace(text, pos);
    if (pos >= text.size() || text[pos] != ')') return std::nullopt;
    ++pos;
  }
  skipSpace(text, pos);
  if (pos != text.size()) return std::nullopt;
  const auto d = corvane::textform::describe<E>();
  for (std::size_t i = 0; i < d.count; ++i)
    if (d.names[i] == name) return static_cast<E>(i);
  return std::nullopt;
}

}  // namespace

MemoryQuery defaultMemoryQuery(std::string objective) {
  return MemoryQuery{
      .queryObjective = std::move(objective),
      .querySourceClasses = {SourceClass::SourceRepository, SourceClass::SourceRepairSummary,
                             SourceClass::SourceClosedLoopAttempt},
      .queryMaxCandidates = 8,
  };
}

MemoryPack emptyMemoryPack() { return MemoryPack{.packProvenanceFree = true}; }

std::optional<SourceClass> readSourceClass(std::string_view text) { return readEnumName<SourceClass>(text); }
std::optional<TrustClass> readTrustClass(std::string_view text) { return readEnumName<TrustClass>(text); }

}  // namespace ring
