// Program resolution and the memory write-back, run in this process against the stand-ins of a
// temporary world (the resolver, and the scripted program in the place of the frobbits one).
#include <stdlib.h>

#include <gtest/gtest.h>

#include "corvane/core/process.hpp"
#include "frobbit/pallex_client.hpp"
#include "harness.hpp"

namespace corvane::e2e {
namespace {

void writeFullConfig(const World& world) {
  world.writeConfig({{"runtime", (world.standins() / "resolver").string()},
                     {"authority", "auth.map"},
                     {"consumer", "corvane agent"},
                     {"pallex-authority", "pallex.map"}});
}

TEST(SiblingResolution, MissingEntriesStartNothing) {
  World world;
  // Two entries are left out, consumer= and pallex-authority=, so both groups of resolvers fail,
  // each with the message that names its own entries.
  world.writeConfig({{"runtime", (world.standins() / "resolver").string()}, {"authority", "a"}});
  InWorld in(world);
  EXPECT_EQ(frobbit::resolveVeyrinProgram().error(), "frobbit.config missing authority=, runtime=, or consumer= entries");
  EXPECT_EQ(frobbit::resolveFrobbitsProgram().error(), "frobbit.config missing authority=, runtime=, or consumer= entries");
  EXPECT_EQ(frobbit::resolvePallexProgram().error(), "frobbit.config missing pallex-authority= or runtime= entries");
  EXPECT_EQ(frobbit::resolveQuarnProgram().error(), "frobbit.config missing pallex-authority= or runtime= entries");
  EXPECT_EQ(frobbit::submitJsonViaVeyrin("v.config", "a", "b"),
            "veyrin-submit failed: frobbit.config missing authority=, runtime=, or consumer= entries");
  EXPECT_TRUE(world.calls().empty());
}

TEST(SiblingResolution, WithoutConfigurationTheSearchTextPassesOn) {
  World world;
  fs::remove(world.root() / "frobbit.config");
  InWorld in(world);
  EXPECT_EQ(frobbit::resolvePallexProgram().error(), "frobbit.config not found near executable or working directory");
  EXPECT_EQ(frobbit::submitJsonViaVeyrin("v", "a", "b"),
            "veyrin-submit failed: frobbit.config not found near executable or working directory");
}

TEST(SiblingResolution, VectorsAndAnswersOfTheResolver) {
  World world;
  writeFullConfig(world);
  world.mapProgram("pallex", (world.standins() / "pallex").string());
  world.mapProgram("quarn", (world.standins() / "quarn").string());
  world.mapProgram("veyrin", (world.standins() / "scripted").string());
  InWorld in(world);
  const std::string resolver = (world.standins() / "resolver").string();
  EXPECT_EQ(frobbit::resolvePallexProgram().value(), (world.standins() / "pallex").string());
  EXPECT_EQ(frobbit::resolveQuarnProgram().value(), (world.standins() / "quarn").string());
  EXPECT_EQ(frobbit::resolveVeyrinProgram().value(), (world.standins() / "scripted").string());
  const auto calls = world.calls();
  // An ASSERT, since the checks below index into the vector and must not run on a shorter one.
  ASSERT_EQ(calls.size(), 3u);
  // Authorities are taken against the configuration directory ("." here, so they stay relative);
  // a consumer with blanks arrives as one argument.
  EXPECT_EQ(calls[0], "resolver\tresolve-program-path\tpallex.map\tpallex\tpallex");
  EXPECT_EQ(calls[1], "resolver\tresolve-program-path\tpallex.map\tpallex\tquarn");
  // Veyrin is looked up through authority= on behalf of the configured consumer, while Pallex and
  // Quarn above go through pallex-authority= with the consumer pallex.
  EXPECT_EQ(calls[2], "resolver\tresolve-program-path\tauth.map\tcorvane agent\tveyrin");
}

TEST(SiblingResolution, OddAnswersOfTheResolver) {
  World world;
  writeFullConfig(world);
  // An empty file is enough for the last case below, since resolving a program does not run it. It
  // also makes "tools" a directory, which another case needs.
  world.write("tools/veyrin", "");
  InWorld in(world);
  const struct {
    std::string out, err;
    int code;
    std::string result;
    bool ok;
  } cases[] = {
      {"O\n", "E\n", 1, "resolve-program-path failed for veyrin: EO", false},
      {"", "", 3, "resolve-program-path failed for veyrin: ", false},
      {"\ntools/veyrin\n", "", 0, "resolved veyrin program missing: ", false},
      {"\"tools/veyrin\"\n", "", 0, "resolved veyrin program missing: \"tools/veyrin\"", false},
      {"tools\n", "", 0, "resolved veyrin program missing: tools", false},
      {"tools/absent\n", "", 0, "resolved veyrin program missing: tools/absent", false},
      {"  tools/veyrin \r\nsecond line\r\n", "", 0, "tools/veyrin", true},
  };
  // On a failed exit the message carries standard error before standard output, without their line
  // feeds: "O" and "E" give "EO". On exit 0 the first line alone counts, trimmed of blanks and the
  // carriage return, so a leading empty line yields an empty path. Quotes are kept as part of the
  // name, and a directory is no program.
  for (const auto& c : cases) {
    // The reply takes the exit code before the error text, the other way round from the fields of
    // the case.
    world.queueReply("resolver", c.out, c.code, c.err);
    const auto r = frobbit::resolveVeyrinProgram();
    ASSERT_EQ(r.ok(), c.ok) << c.out;
    EXPECT_EQ(c.ok ? r.value() : r.error(), c.result) << c.out;
  }
}

TEST(SiblingResolution, RelativeEntriesAreTakenAgainstTheConfigurationDirectory) {
  World world;
  // The working directory will be work/here, two levels below the configuration, so this runtime
  // path can be started only if it is taken against the configuration's directory.
  world.writeConfig({{"runtime", "app/standins/resolver"}, {"pallex-authority", "maps/pallex.map"}});
  world.write("maps/pallex.map", "pallex=../../app/standins/pallex\n");
  InWorld in(world, world.root() / "work" / "here");
  EXPECT_EQ(frobbit::resolvePallexProgram().value(), "../../app/standins/pallex");  // as printed, relative
  // The authority gains the way back up to the configuration: maps/pallex.map becomes
  // ../../maps/pallex.map.
  EXPECT_EQ(world.calls().at(0), "resolver\tresolve-program-path\t../../maps/pallex.map\tpallex\tpallex");
}

TEST(SiblingResolution, AResolverThatCannotStartEndsTheCommand) {
  World world;
  world.writeConfig({{"runtime", "no-such-resolver"}, {"pallex-authority", "p"}});
  InWorld in(world);
  // A resolver that runs and fails gives an error result, as in the cases above; one that cannot
  // be started at all throws instead.
  EXPECT_THROW((void)frobbit::resolvePallexProgram(), std::runtime_error);
}

TEST(SiblingResolution, ABareRuntimeNameIsAFileBesideTheConfigurationNeverOneOnThePath) {
  World world;
  // Without a "true" on the search path the throw below would prove nothing, as a lookup there
  // would fail as well.
  ASSERT_TRUE(corvane::process::findOnPath("true").has_value());
  world.writeConfig({{"runtime", "true"}, {"pallex-authority", "p"}});
  InWorld in(world);
  // The "true" of the search path would answer with an empty path instead.
  EXPECT_THROW((void)frobbit::resolvePallexProgram(), std::runtime_error);
}

TEST(MemoryWriteBack, SuccessNeedsExitZeroAndTheOkLineOnStandardOutput) {
  World world;
  writeFullConfig(world);
  world.mapProgram("frobbits", (world.standins() / "scripted").string());
  InWorld in(world);
  const struct {
    std::string out, err;
    int code;
    bool ok;
    std::string message;
  } cases[] = {
      {"stored; memory-write-repair: ok (1 row)\n", "", 0, true, ""},
      {"", "memory-write-repair: ok\n", 0, false, "memory-write-repair: ok"},
      {"memory-write-repair failed: r\n", "", 0, false, "memory-write-repair failed: r"},
      {"", "", 3, false, ""},
      {"memory-write-repair: ok\n", " warn ", 2, false, "warn memory-write-repair: ok"},
  };
  // The ok text may stand inside a longer line, as in the first case, but it has to be on standard
  // output and come with exit 0. A failure message is standard error followed by standard output,
  // trimmed at the outer ends only: " warn " keeps its inner blank and gives "warn
  // memory-write-repair: ok". A silent failure leaves the message empty.
  for (const auto& c : cases) {
    world.queueReply("scripted", c.out, c.code, c.err);
    const auto r = frobbit::writeCompileConfirmedRepair("TypeMismatch", "compile-confirmed", "ev-1", "", "a\nb");
    ASSERT_EQ(r.ok(), c.ok) << c.out << c.err;
    if (!c.ok) {
      EXPECT_EQ(r.error(), c.message);
    }
  }
  const auto calls = world.calls();
  // Five cases with two calls each make ten.
  ASSERT_EQ(calls.size(), 10u);  // a resolver and a frobbits run for each case
  // The log keeps a call on one line: the empty fourth argument shows as two tabs in a row, and
  // the line feed in the last one as a backslash and an n.
  EXPECT_EQ(calls[1], "scripted\tmemory-write-repair\tTypeMismatch\tcompile-confirmed\tev-1\t\ta\\nb");
}

TEST(MemoryWriteBack, AnUnresolvableProgramStartsNothing) {
  World world;
  writeFullConfig(world);
  // No frobbits entry is mapped, so the resolver itself runs and fails.
  InWorld in(world);
  const auto r = frobbit::writeCompileConfirmedRepair("c", "compile-confirmed", "e", "x", "y");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), "resolve-program-path failed for frobbits: resolver: cannot read the program map " +
                           (world.standinWorld() / "programs.map").string());
  // The single call is the resolver's; the write-back went no further.
  ASSERT_EQ(world.calls().size(), 1u);
}

}  // namespace
}  // namespace corvane::e2e
