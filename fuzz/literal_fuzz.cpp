// The literal readers (text and character literals) and the integer lexer in every mode.
#include <cstdint>

#include "corvane/core/intlex.hpp"
#include "corvane/core/literal.hpp"
#include "corvane/core/textform.hpp"
#include "fuzz_check.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace corvane;
  const std::string_view text = fuzz::textOf(data, size);
  for (auto mode : {literal::EscapeMode::Standard, literal::EscapeMode::CapitalBases}) {
    // Starting at 1 as well shows that end is an offset into the whole text, not a length from
    // pos. With empty input, position 1 lies past the end, and the readers must refuse it without
    // reading there.
    for (std::size_t pos : {std::size_t{0}, std::size_t{1}}) {
      if (auto lit = literal::readTextLiteral(text, pos, mode)) {
        fuzz::require(lit->end > pos && lit->end <= text.size(), "a text literal ends inside the input");
        // The printed form of the text reads back as the same text.
        const std::string shown = textform::show(lit->text);
        // show takes no mode, so what it prints must be readable under both escape modes; end must
        // equal the full length, or a reader that stopped early would pass.
        const auto again = literal::readTextLiteral(shown, 0, mode);
        fuzz::require(again && again->text == lit->text && again->end == shown.size(),
                      "a shown text reads back whole");
      }
      // 0x10FFFF is the highest Unicode code point, so a larger escape must be refused, not
      // returned.
      if (auto c = literal::readCharLiteral(text, pos, mode))
        fuzz::require(c->end > pos && c->end <= text.size() && c->codePoint <= 0x10FFFF,
                      "a character literal ends inside the input");
    }
  }
  // Only the reading itself is exercised here; no value is compared between modes.
  for (auto mode : {intlex::IntMode::Exact, intlex::IntMode::Wrapping, intlex::IntMode::BranchIndex,
                    intlex::IntMode::RingCount, intlex::IntMode::SalienceScore, intlex::IntMode::QualityScore,
                    intlex::IntMode::Decimal, intlex::IntMode::LedgerInteger}) {
    (void)intlex::readInteger(text, mode);
    if (auto prefix = intlex::readIntegerPrefix(text, mode)) (void)prefix;
  }
  if (auto u = intlex::scanUnsignedLiteral(text, 0)) {
    fuzz::require(u->end <= text.size(), "a literal ends inside the input");
    (void)intlex::exactValue(*u, false);
    (void)intlex::wrappedValue(*u, true);
  }
  return 0;
}
