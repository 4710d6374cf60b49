/*
 * Cuts text down to a fixed ASCII set and writes texts to files through POSIX calls. The alphabet
 * string is the single source of the set: the lookup table is filled from it on first use, and
 * both sanitizers filter through that table.
 */
#include "mirelant_lib/hygiene.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "corvane/core/text.hpp"
#include "corvane/core/utf8.hpp"

namespace mirelant::lib {

const std::u32string& workingAlphabet() {
  static const std::u32string alphabet = [] {
    std::u32string a;
    for (char32_t c = U'A'; c <= U'Z'; ++c) a += c;
    for (char32_t c = U'a'; c <= U'z'; ++c) a += c;
    for (char32_t c = U'0'; c <= U'9'; ++c) a += c;
    a += U" \n\r\t.,!?;:-_()[]{}<>/\\'\"@#$%^&*+=~`|";
    return a;
  }();
  return alphabet;
}

namespace {

// Membership of the alphabet, looked up rather than searched: the alphabet is ASCII only.
const std::array<bool, 128>& members() {
  // The index is in range only while every alphabet character is below 128; a wider one would
  // write past the array.
  static const std::array<bool, 128> table = [] {
    std::array<bool, 128> t{};
    for (const char32_t c : workingAlphabet()) t[c] = true;
    return t;
  }();
  return table;
}

}  // namespace

std::string sanitizeText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  const auto& keep = members();
  for (std::size_t pos = 0; pos < text.size();) {
    const char32_t cp = corvane::utf8::next(text, pos);
    // The range test guards the 128-entry table. In "aéb" the é decodes to 0xE9 and is dropped
    // whole, which leaves "ab".
    if (cp < 128 && keep[cp]) out += static_cast<char>(cp);
  }
  return out;
}

std::string sanitizeTextT(std::string_view packed) { return sanitizeText(packed); }

std::string trim(std::string_view text) { return corvane::trim(text); }

void writeUtf8File(const std::string& path, std::string_view text) {
  const auto failure = [&](const char* what) {
    return std::runtime_error("cannot " + std::string(what) + " " + path + ": " + std::strerror(errno));
  };
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) throw failure("open");
  std::size_t done = 0;
  // write may take fewer bytes than asked, so each round resumes at `done`.
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      // The text is built before close, which could overwrite errno.
      const auto error = failure("write");
      ::close(fd);
      throw error;
    }
    done += static_cast<std::size_t>(n);
  }
  if (::close(fd) != 0) throw failure("close");
}

}  // namespace mirelant::lib
