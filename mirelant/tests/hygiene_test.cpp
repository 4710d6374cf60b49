/*
 * Checks the working character set, the filter that reduces text to it, trimming, and writing a
 * file. The set is compared with one built independently from code point ranges, and the file test
 * works in its own temporary directory, which it removes at the end.
 */
#include "mirelant_lib/hygiene.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <set>

#include "corvane/core/files.hpp"

namespace mirelant::lib {
namespace {

TEST(Hygiene, WorkingAlphabet) {
  const std::u32string& a = workingAlphabet();
  // The 95 characters from 0x20 to 0x7E plus tab, line feed and carriage return make 98. Together
  // with the set comparison below, this size rules out duplicates.
  ASSERT_EQ(a.size(), 98u);
  EXPECT_EQ(a.substr(0, 3), U"ABC");
  EXPECT_EQ(a.substr(26, 2), U"ab");
  EXPECT_EQ(a.substr(52, 10), U"0123456789");
  EXPECT_EQ(a.substr(62, 5), U" \n\r\t.");
  EXPECT_EQ(a.back(), U'|');
  std::set<char32_t> expected{U'\t', U'\n', U'\r'};
  for (char32_t c = 0x20; c <= 0x7E; ++c) expected.insert(c);
  EXPECT_EQ(std::set<char32_t>(a.begin(), a.end()), expected);
}

TEST(Hygiene, SanitizeText) {
  // Characters outside the set are dropped, not replaced: removing a dash between two spaces
  // leaves both spaces. The row with an embedded NUL passes its length of 10, since the literal
  // would otherwise end at that NUL.
  const struct {
    std::string in;
    std::string out;
  } cases[] = {
      {"", ""},
      {"caf\xC3\xA9", "caf"},
      {"\xE2\x80\x9Cok\xE2\x80\x9D \xE2\x80\x93 done", "ok  done"},
      {"a\r\nb\tc  d", "a\r\nb\tc  d"},
      {std::string("a\x0B" "b\x0C" "c\0d\x7F" "e\x1B", 10), "abcde"},
      {"\xF0\x9F\x98\x80\xD0\x96\xC2\xA0", ""},
      {"x\xFFy", "xy"},
      {"printable ASCII: !\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~", "printable ASCII: !\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(sanitizeText(c.in), c.out) << ::testing::PrintToString(c.in);
    EXPECT_EQ(sanitizeTextT(c.in), c.out);
    // Cleaning a second time must change nothing.
    EXPECT_EQ(sanitizeText(sanitizeText(c.in)), sanitizeText(c.in));
  }
}

// No-break and ideographic spaces are trimmed, but the zero-width space, the next-line control and
// the line and paragraph separators stay.
TEST(Hygiene, Trim) {
  const struct {
    std::string in;
    std::string out;
  } cases[] = {
      {"", ""},
      {" \t\r\n", ""},
      {" \ta  b\r\n", "a  b"},
      {"\xC2\xA0\x0B\x0Cx\xE3\x80\x80", "x"},
      {"\xE2\x80\x8Bx\xC2\x85", "\xE2\x80\x8Bx\xC2\x85"},
      {"\xE2\x80\xA8x\xE2\x80\xA9", "\xE2\x80\xA8x\xE2\x80\xA9"},
  };
  for (const auto& c : cases) EXPECT_EQ(trim(c.in), c.out) << ::testing::PrintToString(c.in);
}

TEST(Hygiene, WriteUtf8File) {
  // mkdtemp replaces the X characters in place, so the name must be a writable string.
  std::string tmpl = (corvane::files::tempDirectory() / "mirelant-write-XXXXXX").string();
  ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
  const std::filesystem::path dir = tmpl;
  const std::string file = (dir / "out.txt").string();
  const struct {
    std::string text;
    std::string bytes;
  } cases[] = {{"a\nb", "a\nb"}, {"a\r\n", "a\r\n"}, {"\xC3\xA9", "\xC3\xA9"}, {"", ""}};
  // Written over a longer file each time, so truncation is part of every case.
  for (const auto& c : cases) {
    writeUtf8File(file, "a longer earlier content");
    writeUtf8File(file, c.text);
    EXPECT_EQ(corvane::files::readFile(file).value(), c.bytes);
  }
  // A missing parent directory is an error and is not created on the way.
  EXPECT_THROW(writeUtf8File((dir / "missing" / "x.txt").string(), "x"), std::runtime_error);
  EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace mirelant::lib
