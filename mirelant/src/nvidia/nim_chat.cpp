/*
 * Sends a chat request through libcurl, which is reached by a table of function pointers filled at
 * run time. chatWithThinking checks the URL and the key before it opens a handle, then runs the
 * request and follows redirects itself, so that each target can be compared with the first origin.
 * Transport trouble leaves as an exception; a bad status or an undecodable body becomes an error
 * result, and a decoded text passes through finalAnswer.
 */
#include "nvidia/nim_chat.hpp"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <dlfcn.h>

#include <cstdlib>
#include <memory>
#include <type_traits>

#include "corvane/json/json.hpp"
#include "nvidia/nim_cleanup.hpp"
#include "nvidia/nim_encode.hpp"

namespace nvidia::nim {

const std::string& defaultModel() {
  static const std::string model = "nvidia/nvidia-nemotron-nano-9b-v2";
  return model;
}

std::string defaultBaseUrl() {
  if (const char* url = std::getenv("MIRELANT_BASE_URL"); url && *url) return url;
  return "https://integrate.api.nvidia.com/v1";
}

namespace {

// libcurl, with the dozens of libraries it depends on, is loaded on the first call rather
// than at start-up, so that the commands that make no call answer at once.
struct Curl {
  CURLcode (*global_init)(long);
  CURL* (*easy_init)();
  // Variadic, so the compiler converts nothing to the type an option expects: numbers must be
  // passed as long or curl_off_t, as the option demands.
  CURLcode (*easy_setopt)(CURL*, CURLoption, ...);
  CURLcode (*easy_perform)(CURL*);
  CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...);
  void (*easy_cleanup)(CURL*);
  const char* (*easy_strerror)(CURLcode);
  curl_slist* (*slist_append)(curl_slist*, const char*);
  void (*slist_free_all)(curl_slist*);
  CURLU* (*url)();
  CURLUcode (*url_set)(CURLU*, CURLUPart, const char*, unsigned int);
  CURLUcode (*url_get)(const CURLU*, CURLUPart, char**, unsigned int);
  void (*url_cleanup)(CURLU*);
  void (*free)(void*);
};

const Curl& curl() {
  // If loading throws, the static stays uninitialised and the next call tries again. The library
  // is not closed afterwards, so the pointers stay valid.
  static const Curl api = [] {
    void* lib = ::dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    if (!lib) lib = ::dlopen("libcurl.so", RTLD_NOW | RTLD_LOCAL);
    if (!lib) throw TransportFailure(std::string("cannot load libcurl: ") + ::dlerror());
    const auto symbol = [lib](auto& slot, const char* name) {
      void* p = ::dlsym(lib, name);
      if (!p) throw TransportFailure(std::string("libcurl lacks ") + name);
      // The type comes from the field alone and nothing checks it against the library, so each
      // field must match libcurl's declaration.
      slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(p);
    };
    Curl c{};
    symbol(c.global_init, "curl_global_init");
    symbol(c.easy_init, "curl_easy_init");
    symbol(c.easy_setopt, "curl_easy_setopt");
    symbol(c.easy_perform, "curl_easy_perform");
    symbol(c.easy_getinfo, "curl_easy_getinfo");
    symbol(c.easy_cleanup, "curl_easy_cleanup");
    symbol(c.easy_strerror, "curl_easy_strerror");
    symbol(c.slist_append, "curl_slist_append");
    symbol(c.slist_free_all, "curl_slist_free_all");
    symbol(c.url, "curl_url");
    symbol(c.url_set, "curl_url_set");
    symbol(c.url_get, "curl_url_get");
    symbol(c.url_cleanup, "curl_url_cleanup");
    symbol(c.free, "curl_free");
    // Must run before the first easy handle is made; here it runs once, after every symbol was
    // found.
    c.global_init(CURL_GLOBAL_DEFAULT);
    return c;
  }();
  return api;
}

// What a redirect target must share with the request; the defaulted comparison needs all three
// fields to be equal.
struct Origin {
  std::string scheme;
  std::string host;
  std::string port;
  bool operator==(const Origin&) const = default;
};

std::string lowerAscii(std::string s) {
  for (auto& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

Origin originOf(const std::string& url) {
  const Curl& c = curl();
  std::unique_ptr<CURLU, void (*)(CURLU*)> u(c.url(), c.url_cleanup);
  // With flags 0, a URL without a scheme is refused instead of having one guessed.
  if (!u || c.url_set(u.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK)
    throw TransportFailure("invalid NIM URL: " + url);
  const auto part = [&](CURLUPart which, unsigned flags) {
    char* text = nullptr;
    if (c.url_get(u.get(), which, &text, flags) != CURLUE_OK || !text)
      throw TransportFailure("invalid NIM URL: " + url);
    // The text is allocated by libcurl, so it is copied and then given back through curl_free.
    std::string s = text;
    c.free(text);
    return s;
  };
  return Origin{lowerAscii(part(CURLUPART_SCHEME, 0)), lowerAscii(part(CURLUPART_HOST, 0)),
                part(CURLUPART_PORT, CURLU_DEFAULT_PORT)};
}

bool isLoopbackHost(const std::string& host) {
  if (host == "localhost" || host == "[::1]") return true;
  in_addr v4{};
  return ::inet_pton(AF_INET, host.c_str(), &v4) == 1 && (ntohl(v4.s_addr) >> 24) == 127;
}

struct Sink {
  std::string body;
  bool overflow = false;
};

std::size_t collect(char* data, std::size_t size, std::size_t count, void* user) {
  auto* sink = static_cast<Sink*>(user);
  const std::size_t n = size * count;
  // A body of exactly 16777216 bytes is accepted. One byte more returns 0, a short count that
  // makes libcurl abort the transfer, and the flag records why.
  if (sink->body.size() + n > maxBodyBytes) {
    sink->overflow = true;
    return 0;
  }
  sink->body.append(data, n);
  return n;
}

// The cut counts bytes, each of which showLazy turns into one character, so 4000 bytes may take up
// to 8000 in the error text.
std::string excerpt(std::string_view body) { return showLazy(body.substr(0, std::min(body.size(), excerptLength))); }

}  // namespace

bool isSendableKey(std::string_view key) {
  for (const char ch : key) {
    // Unsigned, so that bytes from 0x80 up fail the upper bound. An empty key passes this test.
    const auto b = static_cast<unsigned char>(ch);
    if (b < 0x20 || b > 0x7E) return false;
  }
  return true;
}

ChatResult chatWithThinking(bool thinking, std::string_view apiKey, std::string_view baseUrl, std::string_view model,
                            const std::vector<Message>& messages) {
  // Trimming first keeps a base URL that ends in "/" from producing a double slash.
  std::string url = trimRightSlash(baseUrl) + "/chat/completions";
  const Origin origin = originOf(url);
  if (origin.scheme != "https" && origin.scheme != "http")
    throw TransportFailure("unsupported NIM URL scheme: " + origin.scheme);
  const bool plain = origin.scheme == "http";
  if (plain && !isLoopbackHost(origin.host))
    throw TransportFailure("refusing to send the NIM API key over plain http to " + origin.host);
  if (!isSendableKey(apiKey)) throw TransportFailure("the NIM API key holds characters a header cannot carry");

  // The values follow ChatRequest's field order: 0.2 is chatTemperature and 0.95 is chatTopP. Both
  // are doubles, so a swap would still compile.
  const std::string body =
      toEncoding(ChatRequest{std::string(model), messages, defaultMaxTokens, 0.2, 0.95, thinking});

  const Curl& c = curl();
  std::unique_ptr<CURL, void (*)(CURL*)> handle(c.easy_init(), c.easy_cleanup);
  if (!handle) throw TransportFailure("cannot start an HTTP client");
  CURL* h = handle.get();
  curl_slist* headerList = nullptr;
  // slist_append copies each line, so the temporary strings may go. A name with nothing after its
  // colon makes libcurl leave that header out.
  for (const std::string& line : {"Authorization: Bearer " + std::string(apiKey), std::string("Content-Type: application/json"),
                                  // curl's own Accept and Expect headers are not sent.
                                  std::string("Accept:"), std::string("Expect:")})
    headerList = c.slist_append(headerList, line.c_str());
  std::unique_ptr<curl_slist, void (*)(curl_slist*)> headers(headerList, c.slist_free_all);
  char errorText[CURL_ERROR_SIZE] = {0};
  Sink sink;
  c.easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  // Left to the loop below, which tests the target's origin before the key is sent again.
  c.easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
  // The limit holds for each easy_perform, so a chain of redirects may take longer in total.
  c.easy_setopt(h, CURLOPT_TIMEOUT, responseTimeoutSeconds);
  c.easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  c.easy_setopt(h, CURLOPT_ACCEPT_ENCODING, "gzip");
  c.easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
  c.easy_setopt(h, CURLOPT_WRITEFUNCTION, collect);
  c.easy_setopt(h, CURLOPT_WRITEDATA, &sink);
  c.easy_setopt(h, CURLOPT_ERRORBUFFER, errorText);
  // Without this, a proxy variable in the environment could route the plain-text key off the
  // machine.
  if (plain) c.easy_setopt(h, CURLOPT_NOPROXY, "*");
  if (const char* ca = std::getenv("MIRELANT_CA_FILE"); ca && *ca) {
    c.easy_setopt(h, CURLOPT_CAINFO, ca);
    // Clears the default certificate folder, which would otherwise stay trusted beside the given
    // file.
    c.easy_setopt(h, CURLOPT_CAPATH, nullptr);
  }
  // libcurl keeps only the pointer to the body, so `body` must outlive the last easy_perform.
  const auto post = [&] {
    c.easy_setopt(h, CURLOPT_POSTFIELDS, body.c_str());
    c.easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
  };
  post();

  long status = 0;
  for (long redirects = 0;;) {
    c.easy_setopt(h, CURLOPT_URL, url.c_str());
    // A redirect's own body went into the same sink and would otherwise stand in front of the
    // final answer.
    sink.body.clear();
    errorText[0] = 0;
    const CURLcode rc = c.easy_perform(h);
    // Tested before rc, because the aborted transfer also reports an error, whose text would hide
    // the real cause.
    if (sink.overflow) throw TransportFailure("the NIM answer is larger than 16 MiB");
    if (rc != CURLE_OK) {
      std::string text = "NIM request failed: ";
      text += c.easy_strerror(rc);
      if (errorText[0]) text += std::string(" (") + errorText + ")";
      throw TransportFailure(text);
    }
    c.easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    if (status < 300 || status >= 400) break;
    // The URL belongs to the handle: it is copied into `url` before the next request and not freed
    // here.
    char* next = nullptr;
    c.easy_getinfo(h, CURLINFO_REDIRECT_URL, &next);
    // A redirect elsewhere would carry the key to another place: it is answered, not followed.
    if (!next || !(originOf(next) == origin)) break;
    // Ten redirects are followed and the eleventh raises, so at most eleven requests go out.
    if (++redirects > maxRedirects) throw TransportFailure("too many redirects from the NIM endpoint");
    url = next;
    // After 302 or 303 the target is fetched with GET and no body; other followed statuses, such
    // as 307, send the body again.
    if (status == 302 || status == 303) {
      c.easy_setopt(h, CURLOPT_HTTPGET, 1L);
    } else {
      post();
    }
  }

  // A redirect that was not followed ends here too: a 302 to another host is returned as "HTTP
  // 302" with its excerpt.
  if (status >= 300) return corvane::fail("HTTP " + std::to_string(status) + "\n" + excerpt(sink.body));
  const auto value = corvane::json::parse(sink.body);
  if (!value) {
    // Asked only once parsing has failed, to choose the message; otherwise the parser's own error
    // is used.
    const std::string message = corvane::json::holdsTrailingGarbage(sink.body) ? "Trailing garbage" : value.error();
    return corvane::fail("JSON decode failed: " + message + "\n" + excerpt(sink.body));
  }
  const auto decoded = parseJSON(*value);
  if (!decoded) return corvane::fail("JSON decode failed: " + decoded.error() + "\n" + excerpt(sink.body));
  return finalAnswer(decoded->text);
}

ChatResult chat(std::string_view apiKey, std::string_view baseUrl, std::string_view model,
                const std::vector<Message>& messages) {
  return chatWithThinking(false, apiKey, baseUrl, model, messages);
}

}  // namespace nvidia::nim
