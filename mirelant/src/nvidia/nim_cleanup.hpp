#pragma once
// Nvidia.NIM answer clean-up: turns the raw text of a model answer into the final answer by
// cutting the reasoning a model writes between think markers or as a preamble of reasoning
// lines. All of it is pure. White space is the one test of libs/core (unicode::isSpace).
#include <string>
#include <string_view>

#include "corvane/core/result.hpp"

namespace nvidia::nim {

// The open and close think markers, each joined from its pieces once, on first use, so that
// no source holds either whole (a marker in the source would itself be cut by tools that
// clean model output).
const std::string& thinkOpenMarker();
const std::string& thinkCloseMarker();
// The open marker directly followed by the close marker.
const std::string& emptyThinkBlock();

// What follows the last occurrence of `marker`, trimmed; the answer unchanged (untrimmed)
// when the marker does not occur. An empty marker is refused.
corvane::Result<std::string> stripAfterCloseMarker(std::string_view marker, std::string_view answer);

// Whether one line (without its line feed) belongs to the answer proper rather than to
// reasoning written before it.
bool isFormatLine(std::string_view line);

// The answer from its first format line on, each line followed by one line feed; the answer
// unchanged when no line is a format line. Lines end at LF only.
std::string dropReasoningPreamble(std::string_view answer);

// The answer less every complete think block, pass by pass; the first open marker that no
// close marker follows ends the work.
std::string stripThinkFences(std::string_view answer);

// An empty think block at the start (after white space) removed with the white space around
// it; otherwise the input unchanged.
std::string stripEmptyThinkPrefix(std::string_view answer);

// The whole clean-up: the final answer of a raw model answer.
std::string finalAnswer(std::string_view answer);

}  // namespace nvidia::nim
