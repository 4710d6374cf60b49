#pragma once
// MirelantLib text hygiene: the working alphabet every text mirelant shows from the model is
// cut down to, the trimmer, and the one file writer of shown texts.
#include <string>
#include <string_view>

namespace mirelant::lib {

// The 98 characters, in order: A-Z, a-z, 0-9, blank, LF, CR, TAB and the 32 ASCII
// punctuation marks. As a set: U+0020 to U+007E plus TAB, LF and CR.
const std::u32string& workingAlphabet();
// The characters of the UTF-8 text that belong to the working alphabet, in order; nothing
// takes the place of a dropped one. Never fails.
std::string sanitizeText(std::string_view text);
// The same filter, for a text already held as UTF-8 bytes.
std::string sanitizeTextT(std::string_view packed);
// The text without white space at either end (the one white-space test of libs/core).
std::string trim(std::string_view text);
// Creates the file or truncates it and writes the text as it is (UTF-8, no byte-order mark,
// nothing added). A failure to open, write or close is raised.
void writeUtf8File(const std::string& path, std::string_view text);

}  // namespace mirelant::lib
