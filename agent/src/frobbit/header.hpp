#pragma once
// Frobbit.Header: the two texts of every compile-repair turn. The compile-assistant system
// header (in three variants that differ in one aim line and in the closing rules) travels as
// the charge; the fix prompt, which shows the compiler output and the relevant sources, as the
// payload. Everything here is pure text.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "corvane/core/textform.hpp"

namespace frobbit {

// The display form is the constructor name; the configuration names are "patch-first",
// "triage" and "location-scout".
CORVANE_ENUM(HeaderVariant, PatchFirst, Triage, RiruvaveVizoz)

inline constexpr HeaderVariant headerVariants[] = {HeaderVariant::PatchFirst, HeaderVariant::Triage,
                                                   HeaderVariant::RiruvaveVizoz};
inline constexpr HeaderVariant defaultHeaderVariant = HeaderVariant::Triage;

std::string_view headerVariantName(HeaderVariant variant);
// One line, without a line feed.
std::string_view headerAim(HeaderVariant variant);
// One or more lines joined by line feeds, without a final one.
std::string_view headerRule(HeaderVariant variant);
// The complete system prompt: 26 items, each followed by one line feed.
std::string frobbitSystemHeaderFor(HeaderVariant variant);
// The header of the default variant, made once.
const std::string& frobbitSystemHeader();

// An exact, case-sensitive match of a configuration name; nothing is trimmed.
std::optional<HeaderVariant> parseHeaderVariant(std::string_view text);
std::vector<std::string> headerVariantNames();
// The display form read back by the text-form reader: one form (white space and balanced
// parentheses may stand around it), or a bracketed list of forms.
std::optional<HeaderVariant> readHeaderVariant(std::string_view text);
std::optional<std::vector<HeaderVariant>> readHeaderVariants(std::string_view text);

// --- the fix prompt ---

inline constexpr std::size_t kPromptCap = 12000;
// The first 12000 code points and "\n...<truncated>" when the text is longer.
std::string trimLong(std::string_view text);

// A source file shown to the model: its path as the caller names it, and its text.
using SourcePair = std::pair<std::string, std::string>;
// The five lines of one file block.
std::vector<std::string> formatSource(const SourcePair& source);
std::string buildFixPrompt(std::string_view compilerOutput, const std::vector<SourcePair>& sources);

}  // namespace frobbit
