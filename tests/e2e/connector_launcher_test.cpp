// The connector's console launcher, driven through a pipe and through a pseudo-terminal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "harness.hpp"

namespace corvane::e2e {
namespace {

// Checks the launcher's exact text, exit status and stored keys in two settings. The piped tests
// hand the whole typed input to launch(), which runs the program once and returns its output for
// comparison. The terminal tests use LauncherTerminal, which starts the program on a
// pseudo-terminal, sends keys step by step and gathers the screen in one growing string. Order
// matters there: wait for a prompt or reply before typing the next keys, and reap the process
// before judging the restored terminal modes.
const std::string kGreeting =
    "corvane local connector\nType providers, a provider name, status, serve, help, or quit. Tab completes commands.\n";
const std::string kHelp =
    "providers  list BYOK providers\n<provider> set a provider key, for example mirelant or openai\n"
    "status     show connector status\nserve      start http://127.0.0.1:48731\nquit       close the launcher\n";
const std::string kWords =
    "help providers status serve mirelant openai anthropic gemini mistral groq cohere deepseek xai ollama quit exit";
const fs::path kConfig = fs::path("home") / ".config" / "corvane";

RunResult launch(const World& world, const std::string& typed) { return world.run("corvane-local-connector", {}, {}, typed); }

TEST(ConnectorLauncher, GreetsHelpsAndLeaves) {
  World world;
  // Typed text shows in the output because the launcher echoes piped input itself. Spaces around a
  // command are dropped and a blank line just prompts again, but a command with an extra word or
  // other letter case is refused, and the message names the first word alone: "help x" gives
  // "unknown command: help". End of input leaves like quit, after a line break.
  const struct {
    std::string typed, out;
  } cases[] = {
      {"help\nquit\n", kGreeting + "corvane> help\n" + kHelp + "corvane> quit\nbye\n"},
      {"exit\n", kGreeting + "corvane> exit\nbye\n"},
      {"", kGreeting + "corvane> \nbye\n"},
      {"  help  \n\n   \nquit\n", kGreeting + "corvane>   help  \n" + kHelp + "corvane> \ncorvane>    \ncorvane> quit\nbye\n"},
      {"help x\nstatus x\nquit x\nHelp\nhelp?\nopenai x\nQUIT\n",
       kGreeting +
           "corvane> help x\nunknown command: help\ncorvane> status x\nunknown command: status\ncorvane> quit x\nunknown "
           "command: quit\ncorvane> Help\nunknown command: Help\ncorvane> help?\nunknown command: help?\ncorvane> openai "
           "x\nunknown command: openai\ncorvane> QUIT\nunknown command: QUIT\ncorvane> \nbye\n"},
  };
  for (const auto& c : cases) {
    const auto r = launch(world, c.typed);
    EXPECT_EQ(r.status, 0) << c.typed;
    EXPECT_EQ(r.out, c.out) << c.typed;
    EXPECT_EQ(r.err, "") << c.typed;
  }
}

TEST(ConnectorLauncher, EditingTable) {
  World world;
  const std::string p = "corvane> ";
  const std::string bye = "\nbye\n";  // end of input at the last prompt
  // Tab with several matches prints them and redraws the prompt with the text so far; a single
  // longer match is filled in, so gr becomes groq; no match prints nothing. Each erase shows as
  // back, space, back, and an erase on an empty line shows nothing. The two bytes of \xC3\xA9 go
  // with one erase, so two erases clear that row. CR and LF each end a line, hence the extra empty
  // prompt after \r\n. The literal is split after \x1b because a following b would be read as
  // another hex digit.
  const struct {
    std::string typed;
    std::string shown;  // everything after the greeting and the first prompt
  } cases[] = {
      {"\t\nquit\n", "\n" + kWords + "\n" + p + "\n" + p + "quit\nbye\n"},
      {"s\t\x7f\n", "s\nstatus serve\n" + p + "s\b \b\n" + p + bye},
      {"serve\t\x7f\x7f\x7f\x7f\x7fquit\n", "serve\nserve\n" + p + "serve\b \b\b \b\b \b\b \b\b \bquit\nbye\n"},
      {"g\t\x7fgr\t\n", "g\ngemini groq\n" + p + "g\b \bgroq\ngroq API key: \n"},
      {"S\t\x08help \t\n", "S\b \bhelp \n" + kHelp + p + bye},
      {"x\t\x08 y\n", "xai\b \b y\nunknown command: xa\n" + p + bye},
      {"\x08\x7f\n", "\n" + p + bye},
      {"ab\x08\x08\x08\n", "ab\b \b\b \b\n" + p + bye},
      {"quit\r\nexit\n", "quit\nbye\n"},
      {"\r\nquit\n", "\n" + p + "\n" + p + "quit\nbye\n"},
      {"a\x1b" "b\n", "a\x1b" "b\nunknown command: a\x1b" "b\n" + p + bye},
      {"abc", "abc" + bye},
      {"\xC3\xA9x\x7f\x7f\n", "\xC3\xA9x\b \b\b \b\n" + p + bye},
  };
  for (const auto& c : cases) {
    const auto r = launch(world, c.typed);
    // The prefix must be asserted first: substr throws when its start lies beyond the end of a
    // short output.
    ASSERT_EQ(r.out.rfind(kGreeting + p, 0), 0u) << r.out;
    EXPECT_EQ(r.out.substr(kGreeting.size() + p.size()), c.shown) << ::testing::PrintToString(c.typed);
  }
}

TEST(ConnectorLauncher, StatusAndProviders) {
  World world;
  // The expected status text comes from the health command in the same world, so the test does not
  // depend on the wording of the health report.
  const auto health = world.run("corvane-local-connector", {"health"});
  const auto r = launch(world, "status\nproviders\n");
  EXPECT_EQ(r.out, kGreeting + "corvane> status\n" + health.out + "\ncorvane> providers\nmirelant *  not configured\n" +
                       "openai  not configured\nanthropic  not configured\ngemini  not configured\nmistral  not configured\n" +
                       "groq  not configured\ncohere  not configured\ndeepseek  not configured\nxai  not configured\n" +
                       "ollama  not configured\ncorvane> \nbye\n");
}

TEST(ConnectorLauncher, KeyEntryThroughAPipe) {
  World world;
  // The key prompt repeats the name as typed, while the confirmation, the file name and the active
  // provider use lower case. The key keeps its surrounding spaces and gains one line feed.
  const auto stored = launch(world, "OpenAI\n  sk-1  \n");
  EXPECT_EQ(stored.status, 0) << stored.err;
  EXPECT_EQ(stored.out, kGreeting + "corvane> OpenAI\nOpenAI API key: \nopenai API key configured for corvane local connector\n" +
                            "corvane> \nbye\n");
  EXPECT_EQ(world.read(kConfig / "providers" / "openai.key"), "  sk-1  \n");
  EXPECT_EQ(world.read(kConfig / "active-provider.txt"), "openai\n");

  const auto blank = launch(world, "mirelant\n \t\nproviders\n");
  const std::string unchanged = kGreeting + "corvane> mirelant\nmirelant API key: \nmirelant key unchanged.\ncorvane> providers\n";
  EXPECT_EQ(blank.out.substr(0, unchanged.size()), unchanged);
  EXPECT_FALSE(world.pathExists(kConfig / "providers" / "mirelant.key"));

  const auto piped = launch(world, "mirelant\nSECRET-KEY-1\n");
  EXPECT_EQ(piped.status, 0);
  EXPECT_EQ(piped.out.find("SECRET-KEY-1"), std::string::npos) << piped.out;
  EXPECT_EQ(world.read(kConfig / "nvidia-api-key.local.txt"), "SECRET-KEY-1\n");

  // End of input at the key prompt is an error, unlike at the command prompt: status 1, no bye,
  // and no key file.
  const auto cut = launch(world, "groq\n");
  EXPECT_EQ(cut.status, 1);
  EXPECT_EQ(cut.out, kGreeting + "corvane> groq\ngroq API key: \n");
  EXPECT_EQ(cut.err, "corvane-local-connector: end of input while reading the key\n");
  EXPECT_FALSE(world.pathExists(kConfig / "providers" / "groq.key"));

  // A key with no line end after it is the line.
  launch(world, "deepseek\nk-no-end");
  EXPECT_EQ(world.read(kConfig / "providers" / "deepseek.key"), "k-no-end\n");
}

// The launcher on a pseudo-terminal: what the screen shows, and the terminal modes after it.
class LauncherTerminal {
 public:
  // The strings are built before the fork, so the child has little left to do before it becomes
  // the launcher. setsid and TIOCSCTTY give the child the slave as its controlling terminal, which
  // an interrupt key needs in order to reach it as a signal. The parent keeps its own slave
  // descriptor open so that the modes can still be read once the child has gone.
  explicit LauncherTerminal(const World& world) {
    EXPECT_EQ(::openpty(&master_, &slave_, nullptr, nullptr, nullptr), 0);
    const std::string program = (world.bin() / "corvane-local-connector").string();
    const std::string home = world.home().string(), xdg = (world.home() / ".config").string();
    std::fflush(nullptr);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(master_);
      ::setsid();
      ::ioctl(slave_, TIOCSCTTY, 0);
      ::dup2(slave_, 0);
      ::dup2(slave_, 1);
      ::dup2(slave_, 2);
      ::close(slave_);
      ::setenv("HOME", home.c_str(), 1);
      ::setenv("XDG_CONFIG_HOME", xdg.c_str(), 1);
      ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
  }
  ~LauncherTerminal() {
    // wait() sets pid_ to -1, and kill with -1 would signal every process the user may signal, so
    // the check must stay.
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    ::close(master_);
    ::close(slave_);
  }
  void type(const std::string& keys) { ASSERT_EQ(::write(master_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size())); }
  // Reads the screen until `needle` shows (a guard of 20 s against a hang, not a measurement).
  bool waitFor(const std::string& needle) {
    char buf[4096];
    // The search covers everything gathered since the start, so text that has already been read
    // matches at once. Wait for something new at each step; a second wait for the prompt would not
    // prove that a new prompt came.
    while (screen_.find(needle) == std::string::npos) {
      pollfd p{master_, POLLIN, 0};
      if (::poll(&p, 1, 20000) <= 0) return false;
      const ssize_t n = ::read(master_, buf, sizeof buf);
      if (n <= 0) return false;
      screen_.append(buf, static_cast<std::size_t>(n));
    }
    return true;
  }
  // Returns the raw waitpid status, to be taken apart with WIFEXITED or WIFSIGNALED.
  int wait() {
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    return status;
  }
  void signal(int s) { ::kill(pid_, s); }
  bool echoAndLinesAreBack() const {
    // Zeroed first, so a failed tcgetattr reads as modes that did not come back.
    termios t{};
    ::tcgetattr(slave_, &t);
    return (t.c_lflag & ECHO) && (t.c_lflag & ICANON);
  }
  const std::string& screen() const { return screen_; }

 private:
  int master_ = -1, slave_ = -1;
  pid_t pid_ = -1;
  std::string screen_;
};

TEST(ConnectorLauncherTerminal, EchoOnceHiddenKeyAndTheModesComeBack) {
  World world;
  LauncherTerminal t(world);
  ASSERT_TRUE(t.waitFor("corvane> ")) << t.screen();
  t.type("hx\x7f");
  ASSERT_TRUE(t.waitFor("hx\b \b")) << t.screen();
  t.type("elp\r");
  ASSERT_TRUE(t.waitFor("quit       close the launcher")) << t.screen();
  // If the terminal echoed as well as the launcher, the keys would appear twice and this run of
  // text would not be found. The line end is \r\n here because the terminal adds the carriage
  // return.
  EXPECT_NE(t.screen().find("corvane> hx\b \belp\r\n"), std::string::npos) << t.screen();
  t.type("mirelant\r");
  ASSERT_TRUE(t.waitFor("mirelant API key: ")) << t.screen();
  t.type("TYPED-SECRET\r");
  ASSERT_TRUE(t.waitFor("mirelant API key configured")) << t.screen();
  t.type("quit\r");
  ASSERT_TRUE(t.waitFor("bye")) << t.screen();
  const int status = t.wait();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(t.screen().find("TYPED-SECRET"), std::string::npos) << t.screen();
  EXPECT_EQ(world.read(kConfig / "providers" / "mirelant.key"), "TYPED-SECRET\n");
  EXPECT_TRUE(t.echoAndLinesAreBack());
}

TEST(ConnectorLauncherTerminal, ModesComeBackAfterAFailureAndSignals) {
  enum class End { Failure, Terminate, InterruptKeyEntry };
  for (const End end : {End::Failure, End::Terminate, End::InterruptKeyEntry}) {
    World world;
    // A plain file under this name keeps the providers folder from being made, so storing the key
    // fails. Each round has its own World, so the obstacle does not reach the signal rounds.
    if (end == End::Failure) world.write(kConfig / "providers", "a file where the folder must be\n");
    LauncherTerminal t(world);
    ASSERT_TRUE(t.waitFor("corvane> ")) << t.screen();
    int status = 0;
    if (end == End::Terminate) {
      t.signal(SIGTERM);
      status = t.wait();
      // The process must end by the signal itself; restoring the modes and then exiting with a
      // status would not pass.
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
    } else {
      t.type("mirelant\r");
      ASSERT_TRUE(t.waitFor("mirelant API key: ")) << t.screen();
      if (end == End::Failure) {
        t.type("k\r");
        ASSERT_TRUE(t.waitFor("corvane-local-connector: ")) << t.screen();
        status = t.wait();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1);
      } else {
        // Byte 3 is Ctrl-C, sent while the key is being read, when echo has to be off.
        t.type("\x03");
        status = t.wait();
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT);
      }
    }
    EXPECT_TRUE(t.echoAndLinesAreBack()) << static_cast<int>(end);
  }
}

}  // namespace
}  // namespace corvane::e2e
