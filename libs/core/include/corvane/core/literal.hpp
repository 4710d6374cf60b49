#pragma once
// The one reader of quoted text literals ("...") and character literals ('.'), the inverse of
// the quoting of the text-form engine (textform.hpp). The text-form reader (textread.hpp) reads
// text values through it, and so does every place that unwraps a quoted reply.
//
// Inside a text literal every character other than the backslash and the double quote stands
// for itself (line breaks, tabs and other control characters included). A backslash opens:
//   \a \b \f \n \r \t \v       U+0007 U+0008 U+000C U+000A U+000D U+0009 U+000B
//   \\  \"  \'                  that character
//   \ and decimal digits        the code point with that value
//   \o and octal digits         the code point with that value
//   \x and hexadecimal digits   the code point with that value, digits of either case
//   \^@ \^A .. \^Z \^[ \^\ \^] \^^ \^_    U+0000 .. U+001F
//   \NUL \SOH .. \US \SP \DEL   the ASCII control names (codes 0 to 32 and 127); "SOH" is
//                               taken before "SO" followed by "H"
//   \&                          nothing (separates a numeric escape from a following digit)
//   \ white space .. \          a gap: nothing
// A numeric escape takes the longest run of digits, and a value above U+10FFFF fails the
// literal (it stops at the first digit that passes it, so a long run fails at once). Any other
// character after a backslash fails the literal.
//
// A character literal is a single quote, one item as above and a closing single quote; the
// item may not be an unescaped single quote, and neither \& nor a gap is allowed there.
//
// Texts are UTF-8 and are read by code points; an invalid byte stands for U+FFFD. Escapes of
// the surrogate range yield U+FFFD as well, since a UTF-8 text cannot hold them.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace corvane::literal {

enum class EscapeMode {
  // The escape table above: only lower-case "o" and "x" introduce octal and hexadecimal.
  Standard,
  // The table above, and also "\O" for octal and "\X" for hexadecimal (the Sabrel records).
  CapitalBases,
};

struct TextLiteral {
  std::string text;     // the denoted text, UTF-8
  std::size_t end = 0;  // byte offset just after the closing double quote
};

struct CharLiteral {
  char32_t codePoint = 0;
  std::size_t end = 0;  // byte offset just after the closing single quote
};

// Reads the text literal whose opening double quote stands at `pos`. Nothing when the text
// has no double quote at `pos`, the literal is not closed, or an escape is not in the table.
std::optional<TextLiteral> readTextLiteral(std::string_view text, std::size_t pos,
                                           EscapeMode mode = EscapeMode::Standard);

// Reads the character literal whose opening single quote stands at `pos`.
std::optional<CharLiteral> readCharLiteral(std::string_view text, std::size_t pos,
                                           EscapeMode mode = EscapeMode::Standard);

}  // namespace corvane::literal
