// The chat call against the hosted-model stand-in on 127.0.0.1.
#include "nvidia/nim_chat.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "background.hpp"
#include "corvane/core/files.hpp"
#include "corvane/core/process.hpp"
#include "corvane/json/json.hpp"
#include "nvidia/nim_cleanup.hpp"
#include "nvidia/nim_encode.hpp"

namespace nvidia::nim {
namespace {

namespace fs = std::filesystem;
using corvane::json::Value;

const std::vector<Message> kMessages = {{Role::System, "Follow the format."}, {Role::User, "hello"}};

// A world for the stand-in: its reply queue and request log, and the servers started in it.
class NimChat : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (corvane::files::tempDirectory() / "mirelant-chat-XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    world = fs::canonical(tmpl);
    ::setenv("no_proxy", "127.0.0.1,localhost", 1);
    ::unsetenv("MIRELANT_CA_FILE");
  }
  void TearDown() override {
    // The servers go before their world is deleted, because their port files, logs and reply queue
    // live in it.
    servers.clear();
    ::unsetenv("MIRELANT_CA_FILE");
    fs::remove_all(world);
  }

  // Starts a stand-in logging to <world>/<name>.log; returns its base URL.
  std::string start(const std::string& name, std::vector<std::string> extra = {}, const std::string& scheme = "http") {
    std::vector<std::string> argv = {std::string(CORVANE_STANDIN_DIR) + "/nim", "--port-file",
                                     (world / (name + ".port")).string(), "--idle-seconds", "20"};
    // Extra arguments go last; the HTTPS test uses them to pass the certificate and key.
    argv.insert(argv.end(), extra.begin(), extra.end());
    auto server = corvane::standin::Background::start(
        argv, {{"CORVANE_STANDIN_WORLD", world.string()}, {"CORVANE_NIM_LOG", (world / (name + ".log")).string()}},
        world / (name + ".port"));
    if (!server) {
      // A helper that returns a string cannot use a fatal assertion, so the failure is recorded
      // and an empty URL is returned.
      ADD_FAILURE() << server.error();
      return "";
    }
    // The port comes from the started server, so no fixed port is needed. The scheme only shapes
    // this URL and does not itself switch the server to TLS.
    const std::string base = scheme + "://127.0.0.1:" + std::to_string(server->port()) + "/v1";
    servers.push_back(std::move(server).value());
    return base;
  }

  // Queues a reply: directive lines, then the body.
  void queue(const std::string& directives, const std::string& body) {
    // The counter is static, so it keeps rising across tests in one process. Padding to six digits
    // makes the name order equal the queue order: 000002 sorts before 000010.
    static int counter = 0;
    const fs::path dir = world / "nim" / "replies";
    fs::create_directories(dir);
    char name[16];
    std::snprintf(name, sizeof name, "%06d", ++counter);
    ASSERT_TRUE(corvane::files::writeFileAtomic(dir / name, directives + "\n\n" + body).ok());
    // Keeps the replies folder down to reply files; removing a name that does not exist is not an
    // error.
    fs::remove(dir / (std::string(name) + ".lock"));
  }

  // Gives the logged requests in order, one JSON value per line. A log that cannot be read counts
  // as empty, so tests that expect no request also work when the server never wrote one.
  std::vector<Value> requests(const std::string& name = "a") const {
    std::vector<Value> out;
    for (const auto& line : corvane::files::readLines(world / (name + ".log")).valueOr({}))
      out.push_back(corvane::json::parse(line).value());
    return out;
  }

  fs::path world;
  std::vector<corvane::standin::Background> servers;
};

// Wraps the content in the smallest reply the chat call can read: one choice with one assistant
// message. Going through the JSON writer escapes quotes and line feeds in the content.
std::string answerBody(const std::string& content) {
  return corvane::json::dump(Value{{"choices", Value::array({{{"message", {{"role", "assistant"}, {"content", content}}}}})}});
}

TEST_F(NimChat, OnePostWithExactlyTheseHeadersAndTheBody) {
  const std::string base = start("a");
  // Spells out the settings that plain chat must use by default: the default token limit,
  // temperature 0.2, top_p 0.95 and thinking off.
  const std::string expectedBody = toEncoding(ChatRequest{"m", kMessages, defaultMaxTokens, 0.2, 0.95, false});
  // Trailing slashes on the base URL must not reach the request path, so all three calls log the
  // same one.
  for (const std::string suffix : {"", "/", "///"}) {
    const auto r = chat("nvapi-key", base + suffix, "m", kMessages);
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_EQ(*r, "answer: hello");
  }
  const auto logged = requests();
  ASSERT_EQ(logged.size(), 3u);
  // Cuts out host and port by dropping 7 characters of scheme and 3 of "/v1". With a four-digit
  // port the base has 24 characters, and 14 are taken from position 7.
  const std::string host = base.substr(std::string("http://").size(), base.size() - 10);
  // The headers are compared as an ordered array of pairs, so an extra, missing or reordered
  // header fails the test. Content-Length counts the bytes of the expected body.
  const Value headers = Value::array({Value::array({"Host", host}), Value::array({"Accept-Encoding", "gzip"}),
                                      Value::array({"Authorization", "Bearer nvapi-key"}),
                                      Value::array({"Content-Type", "application/json"}),
                                      Value::array({"Content-Length", std::to_string(expectedBody.size())})});
  for (const auto& req : logged) {
    EXPECT_EQ(req["method"], "POST");
    EXPECT_EQ(req["path"], "/v1/chat/completions");
    EXPECT_EQ(req["headers"], headers) << req["headers"].dump();
    EXPECT_EQ(req["body"], expectedBody);
  }
  ASSERT_TRUE(chatWithThinking(true, "", base, "m", kMessages).ok());
  const auto thinking = requests().back();
  EXPECT_NE(thinking["body"].get<std::string>().find(R"("enable_thinking":true)"), std::string::npos);
  // An empty key is still sent, leaving the scheme word and its space; the index relies on the
  // header order checked above.
  EXPECT_EQ(thinking["headers"][2], Value::array({"Authorization", "Bearer "}));
}

// Each row queues one reply and makes one call. Statuses from 200 to 299 are decoded as answers,
// and others become an error with the status and the body. Null content gives an empty answer, not
// a failure.
TEST_F(NimChat, ScriptedReplies) {
  const std::string base = start("a");
  // Longer than the excerpt limit: of these 5000 characters the error text keeps the first 4000.
  const std::string bigError(5000, 'e');
  const std::string empty = R"({"choices":[]})";
  const std::string trailing = answerBody("ok") + " x";
  // In the row with a two-byte character, the error text holds four bytes: each body byte is read
  // as one character and then written as UTF-8, so C3 A9 becomes C3 83 C2 A9.
  const struct {
    std::string directives;
    std::string body;
    std::string result;  // the answer, or the error text after "!"
  } cases[] = {
      {"status: 200", answerBody(" x "), "x"},
      {"status: 299", answerBody("y"), "y"},
      {"status: 300", "b", "!HTTP 300\nb"},
      {"status: 500", "", "!HTTP 500\n"},
      {"status: 503", bigError, "!HTTP 503\n" + bigError.substr(0, 4000)},
      {"status: 500", "\xC3\xA9", "!HTTP 500\n\xC3\x83\xC2\xA9"},
      {"status: 200", empty, "!JSON decode failed: Error in $: response contained no choices\n" + empty},
      {"status: 200", trailing, "!JSON decode failed: Trailing garbage\n" + trailing},
      {"status: 200\ngzip: yes", answerBody("zipped"), "zipped"},
      {"status: 200", answerBody(thinkOpenMarker() + "r" + thinkCloseMarker() + "\nBRANCH 1: alpha"), "BRANCH 1: alpha"},
      {"status: 200", R"({"choices":[{"message":{"content":null}}]})", ""},
      {"status: 200", R"({"choices":[{"message":{}}, 1]})",
       "!JSON decode failed: Error in $.choices[1]: parsing KeyMap failed, expected Object, but encountered Number\n"
       R"({"choices":[{"message":{}}, 1]})"},
  };
  for (const auto& c : cases) {
    queue(c.directives, c.body);
    const auto r = chat("k", base, "m", kMessages);
    if (c.result.starts_with("!")) {
      // The dereference in the message runs only when the assertion fails, that is when an answer
      // exists.
      ASSERT_FALSE(r.ok()) << c.directives << ": " << *r;
      EXPECT_EQ(r.error(), c.result.substr(1)) << c.directives;
    } else {
      ASSERT_TRUE(r.ok()) << c.directives << ": " << r.error();
      EXPECT_EQ(*r, c.result);
    }
  }
  // A body that is no JSON at all gives the reader's own message; so does an empty 204.
  for (const auto& [directives, body] : {std::pair<std::string, std::string>{"status: 200", "oops"}, {"status: 204", ""}}) {
    queue(directives, body);
    const auto r = chat("k", base, "m", kMessages);
    ASSERT_FALSE(r.ok());
    EXPECT_TRUE(r.error().starts_with("JSON decode failed: ")) << r.error();
    // Rules out the message kept for valid JSON followed by more text.
    EXPECT_NE(r.error(), "JSON decode failed: Trailing garbage\n" + body);
    EXPECT_TRUE(r.error().ends_with("\n" + body)) << r.error();
  }
}

// Follows redirects through the request log, which shows both the method used after each status
// and whether another server was contacted.
TEST_F(NimChat, RedirectsStayWithinTheOrigin) {
  const std::string base = start("a");
  // The first reply redirects and the second answers the follow-up, so the log must hold two
  // entries, the second a GET.
  queue("status: 302\nlocation: /v1/moved", "");
  queue("status: 200", answerBody("moved"));
  auto r = chat("k", base, "m", kMessages);
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_EQ(*r, "moved");
  auto logged = requests();
  ASSERT_EQ(logged.size(), 2u);
  EXPECT_EQ(logged[1]["path"], "/v1/moved");
  EXPECT_EQ(logged[1]["method"], "GET");
  // A 307 repeats the POST with its body.
  queue("status: 307\nlocation: " + base + "/again", "");
  ASSERT_TRUE(chat("k", base, "m", kMessages).ok());
  logged = requests();
  // The log is never reset: two entries come from the 302 exchange and two from this one, so the
  // last pair has indexes 2 and 3.
  ASSERT_EQ(logged.size(), 4u);
  EXPECT_EQ(logged[3]["method"], "POST");
  EXPECT_EQ(logged[3]["path"], "/v1/again");
  EXPECT_EQ(logged[3]["body"], logged[2]["body"]);

  // Another port is another origin: the redirect is answered, and the key never goes there.
  const std::string other = start("b");
  queue("status: 302\nlocation: " + other + "/chat/completions", "gone");
  r = chat("k", base, "m", kMessages);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), "HTTP 302\ngone");
  // The second server's own log proves that the redirect target was never asked.
  EXPECT_TRUE(requests("b").empty());
  // So is another scheme on the same host and port.
  queue("status: 301\nlocation: https" + base.substr(4) + "/x", "");
  r = chat("k", base, "m", kMessages);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), "HTTP 301\n");

  // Ten redirects in a row are followed; the eleventh is a raised failure.
  for (int i = 0; i < 10; ++i) queue("status: 302\nlocation: /v1/r" + std::to_string(i), "");
  queue("status: 200", answerBody("after ten"));
  // This call uses eleven queued replies, ten redirects and then the answer, which leaves the
  // queue empty for the next case.
  r = chat("k", base, "m", kMessages);
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_EQ(*r, "after ten");
  for (int i = 0; i < 11; ++i) queue("status: 302\nlocation: /v1/r" + std::to_string(i), "");
  // Passing the redirect limit raises an exception, unlike a redirect to another origin, which
  // comes back as an ordinary HTTP error result.
  EXPECT_THROW((void)chat("k", base, "m", kMessages), TransportFailure);
}

TEST_F(NimChat, RefusedBeforeAnyConnection) {
  const std::string base = start("a");
  // Plain http is refused for a host that is not local, although the other tests use it on the
  // loopback address. The remaining entries have an unsupported scheme or no usable host.
  for (const std::string bad : {"http://192.0.2.1/v1", "ftp://127.0.0.1/v1", "///", "", "not a url"}) {
    EXPECT_THROW((void)chat("k", bad, "m", kMessages), TransportFailure) << bad;
  }
  // A key that would add header lines is refused, and no message shows it.
  for (const std::string key : {"abc\r\nX-Injected: 1", "k\xC4\x8A"}) {
    // The second key has no line feed byte. Its last character is U+010A, whose low byte is 0A, so
    // narrowing characters to single bytes would turn it into a line feed.
    try {
      (void)chat(key, base, "m", kMessages);
      ADD_FAILURE() << "no failure for a key with a line break";
    } catch (const TransportFailure& e) {
      EXPECT_EQ(std::string(e.what()).find("abc"), std::string::npos);
    }
  }
  // The refused keys were used with a working server, so an empty log shows that the check comes
  // before sending.
  EXPECT_TRUE(requests().empty());
}

// Tests both sides of the limit: one byte over raises, while a body of exactly the limit is read
// and reported as a normal HTTP error.
TEST_F(NimChat, AnswersAbove16MiBAreRefused) {
  const std::string base = start("a");
  // Compressed it is small; the limit holds for the decompressed body.
  queue("status: 200\ngzip: yes", std::string(maxBodyBytes + 1, 'a'));
  EXPECT_THROW((void)chat("k", base, "m", kMessages), TransportFailure);
  queue("status: 500", std::string(maxBodyBytes, 'a'));
  const auto r = chat("k", base, "m", kMessages);
  ASSERT_FALSE(r.ok());
  // The error holds the status line and a fixed-length excerpt, not the whole 16 MiB body.
  EXPECT_EQ(r.error().size(), std::string("HTTP 500\n").size() + excerptLength);
}

TEST_F(NimChat, HttpsWithTheTestsOwnCertificate) {
  const auto openssl = corvane::process::findOnPath("openssl");
  if (!openssl) GTEST_SKIP() << "openssl is not installed: no certificate can be made";
  const std::string cert = (world / "cert.pem").string();
  const std::string key = (world / "key.pem").string();
  corvane::process::Spec spec;
  // Makes a self-signed certificate with an unencrypted key, so no passphrase is asked for. The
  // address is also given as a subject alternative name, which TLS clients match against the host
  // in the URL.
  spec.argv = {openssl->string(), "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert,
               "-days", "1", "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"};
  const auto made = corvane::process::run(spec);
  ASSERT_TRUE(made.ok() && made->succeeded()) << (made.ok() ? made->err : made.error());
  const std::string base = start("a", {"--cert", cert, "--key", key}, "https");
  // Not trusted by the system: a TLS failure, raised.
  try {
    (void)chat("k", base, "m", kMessages);
    ADD_FAILURE() << "an untrusted certificate was accepted";
  } catch (const TransportFailure& e) {
    EXPECT_NE(std::string(e.what()).find("certificate"), std::string::npos) << e.what();
  }
  // The handshake fails before any HTTP data is sent, so the request and its key never reach the
  // log.
  EXPECT_TRUE(requests().empty());
  ::setenv("MIRELANT_CA_FILE", cert.c_str(), 1);
  // The same process now succeeds with the CA file set, so the setting must be read after the
  // first call and not kept from it.
  const auto r = chat("k", base, "m", kMessages);
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_EQ(*r, "answer: hello");
  EXPECT_EQ(requests().size(), 1u);
}

// Runs without the fixture and changes the process environment, so it unsets the variable at the
// start and again when done.
TEST(NimSettings, BaseUrlSetting) {
  ::unsetenv("MIRELANT_BASE_URL");
  const std::string hosted = defaultBaseUrl();
  EXPECT_TRUE(hosted.starts_with("https://")) << hosted;
  EXPECT_TRUE(hosted.ends_with("/v1")) << hosted;
  ::setenv("MIRELANT_BASE_URL", "", 1);
  // An empty variable counts as unset and gives the hosted address again.
  EXPECT_EQ(defaultBaseUrl(), hosted);
  ::setenv("MIRELANT_BASE_URL", "http://127.0.0.1:9/v1", 1);
  EXPECT_EQ(defaultBaseUrl(), "http://127.0.0.1:9/v1");
  ::unsetenv("MIRELANT_BASE_URL");
  EXPECT_NE(defaultModel().find('/'), std::string::npos);
}

}  // namespace
}  // namespace nvidia::nim
