#pragma once
// The one lexer for integer literals. Every call site names its mode; when two places need
// different rules they pass different modes, never a second lexer.
//
// The literal, in every mode:
//   - an optional minus sign, which white space may follow ("-4", "- 4"); a plus sign is refused;
//   - then decimal digits (leading zeros allowed), or "0x"/"0X" and hexadecimal digits of either
//     case, or "0o"/"0O" and octal digits; ASCII digits only;
//   - the whole literal, sign included, may stand inside any number of balanced parentheses,
//     with white space after each "(" and before each ")"; a sign outside them is refused
//     ("-(4)");
//   - a fraction, an exponent, digit separators, a second number or a trailing word make the
//     text unreadable.
// White space is unicode::isSpace, the system's one white-space test.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace corvane::intlex {

enum class IntMode {
  // A count typed as an argument (`parsePositiveInt` and the ledger fields read by its rule):
  // white space may precede the literal, but nothing at all may follow it, not even a blank
  // ("4 " and "(4) " are refused, "( 4 )" is read). A literal outside the signed 64-bit range
  // is refused rather than wrapped, so a huge count never comes out as a small one.
  Exact,
  // A figure in a sibling's report ("batch-groups: 7", "worked 3"): white space of any kind may
  // stand before and after the literal (a carriage return left at a line end included), and a
  // literal beyond 64 bits is taken modulo 2^64 as a signed value.
  Wrapping,
  // The index of a ring reply's branch line ("BRANCH <i>: ..."): as Exact, nothing may follow,
  // and a literal beyond the signed 64-bit range reads as nothing, so no wrap can turn a huge
  // index into branch 1.
  BranchIndex,
  // A count in a ring memory block ("MAX-CANDIDATES: 12"): nothing may follow; a literal
  // beyond the signed 64-bit range saturates at the nearer bound.
  RingCount,
  // A salience score of a branch line ("BRANCH 2: 7"): white space may follow (a carriage
  // return included); beyond 64 bits it saturates at the nearer bound.
  SalienceScore,
  // The score at the front of a quality line's score part ("7 clear names"): read with
  // readIntegerPrefix, which hands back the unread rest; beyond 64 bits it saturates.
  QualityScore,
  // A switch of a hand-edited text file (the compile keys of "manifest.txt"): an optional minus
  // sign, which white space may follow, and decimal digits only (leading zeros allowed, the
  // number stays decimal). No parentheses, no 0x or 0o, nothing after the digits; a literal
  // outside the signed 64-bit range is refused. The caller trims the value first.
  Decimal,
  // An integer column of a tab-separated ledger (the workflow ledgers and the others that share
  // their codec): white space may precede the literal and nothing may follow it, as in Exact,
  // but a literal beyond 64 bits is taken modulo 2^64 as a signed value, as in Wrapping. The
  // program writes plain decimals only, so the wrap touches nothing it wrote itself.
  LedgerInteger,
  // A count given as the value of a command flag ("--max 3"): white space of any kind may stand
  // before and after the literal, and a literal beyond the signed 64-bit range reads as nothing,
  // so the caller's fallback applies rather than a wrapped or saturated count.
  FlagCount,
  // The figure after a prefix on a transcript line ("provider-calls: 7"): white space may
  // precede the literal, then an optional minus sign directly followed by decimal digits, and
  // nothing at all after them (no blank, no carriage return). No parentheses, no 0x or 0o; a
  // literal beyond 64 bits is taken modulo 2^64 as a signed value.
  NumberAfter,
  // The whole-number columns of a stored agent profile: read as Wrapping (the field is trimmed
  // and a value beyond 64 bits wraps), so such a value never costs the profile its row.
  ProfileColumn = Wrapping,
  // The repairs and attempts columns of the closed-loop attempts ledger: read as Decimal (white
  // space may precede the sign and the digits, nothing may follow, decimal digits only), so a
  // count the exam never writes, such as "0x1f" or "(3)", makes the line no row.
  ClosedLoopCount = Decimal,
};
// In the four ring modes a literal directly followed by a fraction (a full stop and a digit)
// or an exponent (e or E, an optional sign, a digit) is no integer at all: "7.5" and "7e1"
// read as nothing, while "7." and "7e" read as 7 followed by the rest.

// Reads the whole text as one integer literal by the rules of `mode`.
std::optional<std::int64_t> readInteger(std::string_view text, IntMode mode);

// One integer literal at the front of the text (after white space) by the value rules of
// `mode`, and what follows the literal or its last closing parenthesis, unread.
struct IntPrefix {
  std::int64_t value = 0;
  std::string_view rest;
};
std::optional<IntPrefix> readIntegerPrefix(std::string_view text, IntMode mode);

// The value of the ASCII digit `c` in `base` (up to 16, letters of either case), or -1.
int digitValue(char c, int base);

// The digits of one unsigned literal starting exactly at `pos` (no white space, no sign):
// decimal, or 0x/0X hexadecimal, or 0o/0O octal. "0x" not followed by a hexadecimal digit is
// the literal "0" ending before the "x". Used by the text-form reader for its number tokens.
struct UnsignedLiteral {
  std::uint64_t wrapped = 0;     // the value modulo 2^64
  bool aboveTwoTo63 = false;     // the value is above 2^63, too large even for a negated int64
  std::size_t end = 0;           // byte offset just after the last digit
};
// With `decimalOnly`, "0x" and "0o" are not prefixes: the literal is the decimal digits alone.
std::optional<UnsignedLiteral> scanUnsignedLiteral(std::string_view text, std::size_t pos, bool decimalOnly = false);

// The signed value of `literal`, negated when `negative`, if it fits in 64 bits.
std::optional<std::int64_t> exactValue(const UnsignedLiteral& literal, bool negative);
// The signed value of `literal` modulo 2^64, negated when `negative`.
std::int64_t wrappedValue(const UnsignedLiteral& literal, bool negative);

}  // namespace corvane::intlex
