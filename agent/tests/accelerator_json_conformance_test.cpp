// The public JSON parsing corpus run through the accelerator's reader. Its dialect departs
// from standard JSON on purpose in a few places; those cases stand in the table below with
// the reason, every other accept case must read and every other reject case must be refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>

#include "accelerator/json_read.hpp"
#include "corvane/core/files.hpp"

namespace accelerator {
namespace {

namespace fs = std::filesystem;

// Case file -> why the dialect decides the other way.
const std::map<std::string, std::string>& departures() {
  // Keys are bare file names and must match the corpus exactly, since the lookup is by equality.
  // An entry turns the expected verdict round whichever way the name points: the n_ files listed
  // here have to be accepted and the y_ files refused. The reason texts are for readers; the test
  // looks at the key alone.
  static const std::map<std::string, std::string> table = {
      {"n_number_-01.json", "leading zeros read as decimal"},
      {"n_number_neg_int_starting_with_zero.json", "leading zeros read as decimal"},
      {"n_number_with_leading_zero.json", "leading zeros read as decimal"},
      {"n_string_unescaped_ctrl_char.json", "raw control characters are part of a string"},
      {"n_string_unescaped_newline.json", "raw control characters are part of a string"},
      {"n_string_unescaped_tab.json", "raw control characters are part of a string"},
      {"n_structure_whitespace_formfeed.json", "form feed is white space"},
      {"y_number.json", "numbers are integers only: a fraction or an exponent is refused"},
      {"y_number_0e+1.json", "numbers are integers only: a fraction or an exponent is refused"},
      {"y_number_0e1.json", "numbers are integers only: a fraction or an exponent is refused"},
      {"y_number_double_close_to_zero.json", "numbers are integers only: a fraction or an exponent is refused"},
      {"y_number_int_with_exp.json", "numbers are integers only: a fraction or an exponent is refused"},
      {"y_number_real_capital_e.json", "numbers are integers only: a fraction or an exponent is refused"},
      {"y_number_real_capital_e_neg_exp.json", "numbers are integers only: a fraction or an exponent is refused"},
      {"y_number_real_capital_e_pos_exp.json", "numbers are integers only: a fraction or an exponent is refused"},
      {"y_number_real_exponent.json", "numbers are integers only: a fraction or an exponent is refused"},
      {"y_number_real_fraction_exponent.json", "numbers are integers only: a fraction or an exponent is refused"},
      {"y_number_real_neg_exp.json", "numbers are integers only: a fraction or an exponent is refused"},
      {"y_number_real_pos_exponent.json", "numbers are integers only: a fraction or an exponent is refused"},
      {"y_number_simple_real.json", "numbers are integers only: a fraction or an exponent is refused"},
      {"y_object_extreme_numbers.json", "numbers are integers only: a fraction or an exponent is refused"},
      {"y_structure_lonely_negative_real.json", "numbers are integers only: a fraction or an exponent is refused"},
  };
  return table;
}

// The first letter of a file name carries the verdict: y must be read, n must be refused, and i
// leaves the choice to the reader.
TEST(AcceleratorJsonConformance, ParsingCorpus) {
  const fs::path dir = fs::path(CORVANE_AGENT_TESTS_DIR).parent_path().parent_path() / "tests" / "fixtures" /
                       "json-test-suite" / "test_parsing";
  // A checkout without the corpus skips the test instead of failing it.
  if (!fs::is_directory(dir)) GTEST_SKIP() << "no JSON parsing corpus at " << dir;
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(dir)) files.push_back(entry.path());
  // directory_iterator promises no order, so sorting keeps failures in the same sequence from run
  // to run.
  std::sort(files.begin(), files.end());
  // Guards against a folder that is present but nearly empty, where the loop would pass without
  // testing much.
  ASSERT_GT(files.size(), 300u);
  for (const auto& path : files) {
    const std::string name = path.filename().string();
    auto bytes = corvane::files::readFile(path);
    ASSERT_TRUE(bytes.ok()) << name;
    const auto result = parseJson(*bytes);  // an i_ case need only not crash
    if (name[0] == 'i') continue;
    bool accept = name[0] == 'y';
    // n_number_-01.json starts out as a refusal and the table turns it into an accept;
    // y_number.json goes the other way.
    if (departures().count(name)) accept = !accept;
    if (accept) {
      EXPECT_TRUE(result.ok()) << name;
    } else {
      EXPECT_FALSE(result.ok()) << name;
      // EXPECT_FALSE lets the loop go on after a mismatch, so error() is asked for only when the
      // result really is a failure.
      if (!result.ok()) {
        EXPECT_EQ(result.error(), "invalid json") << name;
      }
    }
  }
}

}  // namespace
}  // namespace accelerator
