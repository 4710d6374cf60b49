// corvane-foundation run as a program: one quoted line per answer, exit 0; no words fail.
#include <gtest/gtest.h>

#include "harness.hpp"

namespace corvane::e2e {
namespace {

// The same program is run under its own name and as a copy, which shows that the prefix of the
// error line comes from the name used to start it and is not fixed text.
TEST(FoundationProgram, NoWordsEndWithTheUserErrorLineUnderTheNameItWasStartedBy) {
  World world;
  fs::copy_file(world.bin() / "corvane-foundation", world.bin() / "cf-copy");
  for (const std::string program : {"corvane-foundation", "cf-copy"}) {
    const auto r = world.run(program, {});
    EXPECT_EQ(r.status, 1) << program;
    EXPECT_EQ(r.out, "") << program;
    EXPECT_EQ(r.err, program + ": user error (missing corvane-foundation option)\n") << program;
  }
}

TEST(FoundationProgram, AnswersPrintQuotedOnOneLine) {
  World world;
  // Expected answers are raw strings, so a backslash and n are two printed characters. The bytes
  // C3 A9 are code point 233, printed as \233, and \& keeps the following digit 1 from joining the
  // number. The lone byte FF is not valid UTF-8 and prints as 65533, the replacement character.
  const struct {
    std::vector<std::string> args;
    std::string out;
  } cases[] = {
      {{"--list"},
       R"("[\"foundation\",\"TypeFun\",\"TypeNat\",\"TypeList\",\"Church\",\"Datatype\",\"Graph\",\"Reify\",\"Functions\",\"Traversable\",\"Unfoldable\",\"BoundedState\"]")"},
      {{"cog-foundation-smoke"}, R"("cog-foundation-smoke: ok\npair=pair\nhlist=True\ngraph=False\n")"},
      {{"--list", ""}, R"("--list expects no arguments")"},
      {{"--list", "x"}, R"("--list expects no arguments")"},
      {{"cog-foundation-smoke", "a", "b"}, R"("cog-foundation-smoke expects no arguments")"},
      {{"frob", "a", "b"}, R"("unknown corvane-foundation option: frob")"},
      {{"--list x"}, R"("unknown corvane-foundation option: --list x")"},
      {{"--LIST"}, R"("unknown corvane-foundation option: --LIST")"},
      {{"--list "}, R"("unknown corvane-foundation option: --list ")"},
      {{""}, R"("unknown corvane-foundation option: ")"},
      {{"a\"b\\c\td"}, R"("unknown corvane-foundation option: a\"b\\c\td")"},
      {{"caf\xC3\xA9" "1"}, R"("unknown corvane-foundation option: caf\233\&1")"},
      {{"x\xFFy"}, R"("unknown corvane-foundation option: x\65533y")"},
  };
  for (const auto& c : cases) {
    const auto r = world.run("corvane-foundation", c.args);
    // Unknown options and surplus arguments are answers too, with status 0 and nothing on standard
    // error, unlike a start with no words.
    EXPECT_EQ(r.status, 0) << c.out;
    EXPECT_EQ(r.out, c.out + "\n");
    EXPECT_EQ(r.err, "") << c.out;
  }
}

}  // namespace
}  // namespace corvane::e2e
