#include "nvidia/nim_cleanup.hpp"

#include "corvane/core/text.hpp"
#include "corvane/core/utf8.hpp"

namespace nvidia::nim {

const std::string& thinkOpenMarker() {
  static const std::string marker = std::string("<") + "think" + ">";
  return marker;
}

const std::string& thinkCloseMarker() {
  static const std::string marker = std::string("<") + "/" + "think" + ">";
  return marker;
}

const std::string& emptyThinkBlock() {
  static const std::string block = thinkOpenMarker() + thinkCloseMarker();
  return block;
}

corvane::Result<std::string> stripAfterCloseMarker(std::string_view marker, std::string_view answer) {
  if (marker.empty()) return corvane::fail("stripAfterCloseMarker: the marker is empty");
  // One search from the end. On valid UTF-8 a byte match of a whole marker always starts and
  // ends on character boundaries.
  const std::size_t at = answer.rfind(marker);
  if (at == std::string_view::npos) return std::string(answer);
  return corvane::trim(answer.substr(at + marker.size()));
}

namespace {

constexpr std::size_t kFormatLineLimit = 120;

// Whether the text has more than `limit` code points; stops counting at the first one over.
bool longerThan(std::string_view text, std::size_t limit) {
  std::size_t n = 0;
  for (std::size_t pos = 0; pos < text.size(); ++n) {
    if (n == limit) return true;
    corvane::utf8::next(text, pos);
  }
  return false;
}

}  // namespace

bool isFormatLine(std::string_view line) {
  const std::string_view t = corvane::trimView(line);
  if (t.starts_with("BRANCH ")) return true;
  if (t.starts_with("JOB ")) return true;
  if (t.empty()) return false;
  if (longerThan(t, kFormatLineLimit)) return false;
  if (t.starts_with("Okay")) return false;
  if (t.starts_with("The user")) return false;
  return true;
}

std::string dropReasoningPreamble(std::string_view answer) {
  const auto lines = corvane::lineFeedLines(answer);
  std::size_t k = 0;
  while (k < lines.size() && !isFormatLine(lines[k])) ++k;
  if (k == lines.size()) return std::string(answer);
  std::size_t total = 0;
  for (std::size_t i = k; i < lines.size(); ++i) total += lines[i].size() + 1;
  std::string out;
  out.reserve(total);
  for (std::size_t i = k; i < lines.size(); ++i) {
    out += lines[i];
    out += '\n';
  }
  return out;
}

std::string stripThinkFences(std::string_view answer) {
  const std::string& open = thinkOpenMarker();
  const std::string& close = thinkCloseMarker();
  // The text of the current pass is `head` followed by `rest`. The head is what earlier
  // passes left before their block; it holds no open marker, but its last characters may
  // begin one that the rest completes (a marker formed across the join), so that is looked
  // at first. This gives the pass-by-pass result in one walk over the text.
  std::string head;
  std::string_view rest = answer;
  for (;;) {
    std::size_t across = 0;  // characters of the open marker that stand at the end of the head
    for (std::size_t j = std::min(open.size() - 1, head.size()); j > 0; --j) {
      if (std::string_view(head).ends_with(std::string_view(open).substr(0, j)) &&
          rest.starts_with(std::string_view(open).substr(j))) {
        across = j;
        break;
      }
    }
    std::size_t closeAt;
    if (across > 0) {
      closeAt = rest.find(close, open.size() - across);
      if (closeAt == std::string_view::npos) break;
      head.resize(head.size() - across);
    } else {
      const std::size_t openAt = rest.find(open);
      if (openAt == std::string_view::npos) break;
      closeAt = rest.find(close, openAt + open.size());
      if (closeAt == std::string_view::npos) break;
      head += rest.substr(0, openAt);
    }
    rest = rest.substr(closeAt + close.size());
  }
  head += rest;
  return head;
}

std::string stripEmptyThinkPrefix(std::string_view answer) {
  const std::string_view t = corvane::trimView(answer);
  if (!t.starts_with(emptyThinkBlock())) return std::string(answer);
  return corvane::trim(t.substr(emptyThinkBlock().size()));
}

std::string finalAnswer(std::string_view answer) {
  if (corvane::trimView(answer) == thinkCloseMarker()) return {};
  // The close marker is never empty, so the cut cannot refuse it.
  const std::string cut = stripAfterCloseMarker(thinkCloseMarker(), answer).value();
  const std::string fenced = stripThinkFences(cut);
  const std::string unprefixed = stripEmptyThinkPrefix(fenced);
  const std::string kept = dropReasoningPreamble(unprefixed);
  return corvane::trim(kept);
}

}  // namespace nvidia::nim
