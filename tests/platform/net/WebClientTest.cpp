/*
 * Drives the web client against a real HTTPS server on the loopback address and checks results,
 * callbacks and what reached the server. The fixture starts a server and a client that trusts its
 * certificate for each test, while the certificate itself is shared by the whole program. Requests
 * advance as the test thread polls, so the tests post, poll until a condition holds and then look
 * at the result. Small decoders written here check the form encoding independently of the client's
 * encoder.
 */
#include "platform/net/WebClient.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

#include "platform/core/Log.h"
#include "platform/core/ProcessState.h"
#include "tests/platform/net/TestHttpsServer.h"
#include "testsupport/tempdir/TempDir.h"
#include "testsupport/tls/TestTls.h"

using platform::WebClient;
using platform::WebForm;
using platform::WebRequest;
using platform::WebRequestResult;

namespace {

// One certificate for the whole program: key generation is the slow part of a server's start.
class Certificate {
public:
    static const Certificate& Get() {
        // A function-local static is built on first use and lives until the program ends, so the
        // certificate files outlast the fixtures that pass their paths on.
        static Certificate certificate;
        return certificate;
    }
    std::string cert, key, error;
    bool made = false;

private:
    Certificate() {
        cert = _dir.File("server.crt");
        key = _dir.File("server.key");
        // A constructor can't use ASSERT, so the outcome is stored here and SetUp() checks it,
        // with the error text as the message.
        made = platform::testing::MakeSelfSignedCertificate(cert, key, &error);
    }
    // The initializer runs before the constructor body even though it is declared last, so _dir is
    // ready when the two file paths are taken from it.
    testsupport::TempDir _dir{"net"};
};

// Polls the way the frame loop does until the predicate holds; false when the guard ran out.
bool PollUntil(WebClient& client, const std::function<bool()>& done,
               std::chrono::seconds guard = std::chrono::seconds(10)) {
    const auto deadline = std::chrono::steady_clock::now() + guard;
    // The predicate is tested before the first Poll(), so a condition that already holds returns
    // true without polling. The sleep keeps the wait from spinning; the steady clock keeps the
    // guard independent of changes to the system time.
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        client.Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

bool PollUntilDone(WebClient& client, const std::shared_ptr<WebRequest>& request) {
    return PollUntil(client, [&] { return request->IsDone(); });
}

// Gives 0 to 15 for a hex digit of either case and -1 for other characters, which PercentDecode
// takes as a failure.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Strict percent-decoding: anything but unreserved characters and %XX fails.
bool PercentDecode(const std::string& text, std::string& out) {
    out.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '%') {
            // Both digits must be inside the text: "%4" has size 2, so 0 + 2 >= 2 fails it, while
            // "%41" has size 3 and passes, giving 4 * 16 + 1 = 65, 'A'.
            if (i + 2 >= text.size()) return false;
            const int high = HexValue(text[i + 1]), low = HexValue(text[i + 2]);
            if (high < 0 || low < 0) return false;
            out += static_cast<char>(high * 16 + low);
            i += 2;
        } else if (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += c;
        } else {
            return false;
        }
    }
    return true;
}

// Splits at '&' and then at the first '=', decoding each side afterwards, so an escaped "%26" or
// "%3D" can't be taken for a separator. A bad pair records a test failure and returns the fields
// decoded so far.
std::vector<WebForm::Field> DecodeForm(const std::string& body) {
    std::vector<WebForm::Field> fields;
    size_t start = 0;
    // The comparison includes the end so that an empty pair after a trailing '&' is examined and
    // reported. "a=1&" has size 4: after the first pair start is 4, the pair is empty and has no
    // '='. An empty body fails in the same way.
    while (start <= body.size()) {
        // With no further '&' find() gives npos, which min() turns into the body's end; start then
        // becomes size + 1 and ends the loop.
        const size_t end = std::min(body.find('&', start), body.size());
        const std::string pair = body.substr(start, end - start);
        const size_t equals = pair.find('=');
        WebForm::Field field;
        if (equals == std::string::npos || !PercentDecode(pair.substr(0, equals), field.first) ||
            !PercentDecode(pair.substr(equals + 1), field.second)) {
            ADD_FAILURE() << "badly encoded pair: " << pair.substr(0, 200);
            return fields;
        }
        fields.push_back(std::move(field));
        start = end + 1;
    }
    return fields;
}

// A loopback port nobody listens on.
int ClosedPort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    // Zero-initialized, the address asks for port 0, which lets the system choose a free one.
    // getsockname() reads back the choice, and closing the socket without listen() leaves a port
    // that refuses connections.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        ADD_FAILURE() << "bind: " << std::strerror(errno);
    socklen_t length = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    close(fd);
    return ntohs(address.sin_port);
}

class WebClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The server member was already constructed with these paths, before SetUp() runs.
        // Checking the certificate first gives the real cause when the server isn't running
        // because its files couldn't be made.
        ASSERT_TRUE(Certificate::Get().made) << Certificate::Get().error;
        ASSERT_TRUE(server.Running());
        // The self-signed certificate acts as its own authority, so the same file serves the
        // server as its identity and the client as its trust bundle.
        ASSERT_TRUE(client->SetCaBundlePath(Certificate::Get().cert));
    }

    TestHttpsServer server{Certificate::Get().cert, Certificate::Get().key};
    // Declared after the server so it goes first and closes its connections.
    std::unique_ptr<WebClient> client = std::make_unique<WebClient>();
};

}  // namespace

TEST_F(WebClientTest, FormFieldsArriveInOrderUrlEncodedWithAKnownLengthAndNoExpect) {
    // The values cover a space, the separators '&' and '=', a literal '+' and '%', and multi-byte
    // UTF-8, which are the places where a wrong encoding would split or change a field.
    WebForm form{{"clientApiVersion", "1.2"}, {"name", "Ada Lovelace"}, {"a&b", "x=y&z"},
                 {"lang", "ünïcødé ✓ 日本"},  {"math", "1+1=2 100%"},   {"empty", ""}};
    form.AddField("gameId", int64_t{-42});
    // Large enough that libcurl would ask for 100-continue unless told not to.
    form.AddField("progress", std::string(2 * 1024 * 1024, 'q'));

    auto request = client->Post(server.Url("/echo"), form, 10);
    ASSERT_TRUE(PollUntilDone(*client, request));
    EXPECT_EQ(200, request->Result().status);
    EXPECT_EQ("received", request->Result().body);
    EXPECT_TRUE(request->Result().error.empty()) << request->Result().error;
    EXPECT_TRUE(request->Result().ok());

    const TestHttpsServer::Seen seen = server.LastSeen();
    ASSERT_EQ(1, seen.count);
    EXPECT_EQ("application/x-www-form-urlencoded", seen.contentType);
    EXPECT_EQ(std::to_string(seen.body.size()), seen.contentLength);
    EXPECT_FALSE(seen.expectHeader);
    // Three views of the same bytes: the body equals the form's own encoding, decodes back to the
    // fields in order, and starts with a literal written by hand. The literal pins the style, a
    // space as "%20" and 'ü' as its two UTF-8 bytes "%C3%BC".
    EXPECT_EQ(form.Encode(), seen.body);
    EXPECT_EQ(form.Fields(), DecodeForm(seen.body));
    EXPECT_EQ(0u, seen.body.find("clientApiVersion=1.2&name=Ada%20Lovelace&a%26b=x%3Dy%26z&lang=%C3%BC"));
}

TEST_F(WebClientTest, AnEmptyFormIsPostedWithLengthZero) {
    auto request = client->Post(server.Url("/echo"), WebForm{}, 10);
    ASSERT_TRUE(PollUntilDone(*client, request));
    EXPECT_TRUE(request->Result().ok()) << request->Result().error;
    EXPECT_EQ("0", server.LastSeen().contentLength);
    // The raw body is compared because DecodeForm() reports an empty body as a badly encoded pair.
    EXPECT_EQ("", server.LastSeen().body);
}

TEST_F(WebClientTest, AServerErrorGivesItsStatusAndBodyWithoutTransportError) {
    auto request = client->Post(server.Url("/fail"), WebForm{{"a", "1"}}, 10);
    ASSERT_TRUE(PollUntilDone(*client, request));
    EXPECT_EQ(500, request->Result().status);
    EXPECT_EQ("server exploded", request->Result().body);
    // An HTTP error is still a completed exchange: the error text stays empty and ok() is false
    // because of the status alone.
    EXPECT_EQ("", request->Result().error);
    EXPECT_FALSE(request->Result().ok());
    EXPECT_TRUE(request->Result().requestSent);
}

TEST_F(WebClientTest, AnAnswerSlowerThanTheTimeOutGivesATransportError) {
    const auto started = std::chrono::steady_clock::now();
    // The request's limit is one second and the server holds the answer for up to ten, so the
    // elapsed time below five shows that the client ended the wait and not the server.
    auto request = client->Post(server.Url("/slow"), WebForm{{"a", "1"}}, 1);
    ASSERT_TRUE(PollUntilDone(*client, request));
    const auto elapsed = std::chrono::steady_clock::now() - started;
    // The handler had been entered, so the time ran out while waiting for the answer and not while
    // connecting.
    EXPECT_EQ(1, server.SlowArrived());
    EXPECT_EQ(0, request->Result().status);
    EXPECT_NE(std::string::npos, request->Result().error.find("timed out")) << request->Result().error;
    EXPECT_TRUE(request->Result().requestSent);  // the server may have acted on it
    EXPECT_FALSE(request->Result().ok());
    EXPECT_LT(elapsed, std::chrono::seconds(5));
}

TEST_F(WebClientTest, TransportFailuresGiveAnErrorTextAndStatusZero) {
    const std::string urls[] = {
        "https://127.0.0.1:" + std::to_string(ClosedPort()) + "/echo",  // connection refused
        "file:///etc/hostname",                                         // not a web protocol
        "https://",                                                     // malformed
    };
    for (const std::string& url : urls) {
        SCOPED_TRACE(url);
        int calls = 0;
        WebRequestResult seen;
        auto request = client->Post(url, WebForm{{"a", "1"}}, 5, [&](const WebRequestResult& result) {
            ++calls;
            seen = result;
        });
        ASSERT_TRUE(PollUntilDone(*client, request));
        EXPECT_EQ(0, request->Result().status);
        EXPECT_FALSE(request->Result().error.empty());
        EXPECT_FALSE(request->Result().ok());
        // None of the three gets as far as a connection over which a request could go out, unlike
        // the time-out test, where the flag is true.
        EXPECT_FALSE(request->Result().requestSent);
        // The callback has already run by the time the polling loop sees the request done, so its
        // count and its copy of the result can be read without further polls.
        EXPECT_EQ(1, calls);
        EXPECT_EQ(request->Result().error, seen.error);
    }
}

TEST_F(WebClientTest, WithoutTheCaSettingTheSelfSignedServerIsRejected) {
    // A second client without a bundle path, since SetUp() has already given the fixture's client
    // one.
    WebClient plain;
    auto request = plain.Post(server.Url("/echo"), WebForm{{"a", "1"}}, 10);
    ASSERT_TRUE(PollUntilDone(plain, request));
    EXPECT_EQ(0, request->Result().status);
    EXPECT_FALSE(request->Result().error.empty());
    EXPECT_FALSE(request->Result().requestSent);
    // The handshake is refused before the request is sent, so the server's handler has recorded
    // nothing.
    EXPECT_EQ(0, server.LastSeen().count);

    // The setting can be taken back.
    ASSERT_TRUE(client->SetCaBundlePath(""));
    auto again = client->Post(server.Url("/echo"), WebForm{{"a", "1"}}, 10);
    ASSERT_TRUE(PollUntilDone(*client, again));
    EXPECT_FALSE(again->Result().error.empty());
    EXPECT_EQ(0, server.LastSeen().count);
}

TEST_F(WebClientTest, AnUnreadableCaBundleIsRefusedAndTheSettingKept) {
    // Set up before the refused call so that the error it logs is captured.
    platform::LogCapture log;
    EXPECT_FALSE(client->SetCaBundlePath("/nonexistent/ca.pem"));
    EXPECT_TRUE(log.Contains(platform::LogChannel::Error, "/nonexistent/ca.pem"));
    EXPECT_EQ(Certificate::Get().cert, client->CaBundlePath());
    EXPECT_FALSE(client->SetCaBundlePath(Certificate::Get().key));  // a key, not a certificate
    EXPECT_FALSE(client->SetCaBundlePath("/tmp"));                  // a folder

    // A real request shows that the earlier bundle is still in effect after three refusals, beyond
    // the path that CaBundlePath() reports.
    auto request = client->Post(server.Url("/echo"), WebForm{{"a", "1"}}, 10);
    ASSERT_TRUE(PollUntilDone(*client, request));
    EXPECT_TRUE(request->Result().ok()) << request->Result().error;
}

TEST_F(WebClientTest, TheCallbackRunsOnceInsidePollOnThePollingThread) {
    int calls = 0;
    std::thread::id callbackThread;
    // Declared outside the callback so that the request posted in there stays reachable after the
    // callback returns.
    std::shared_ptr<WebRequest> second;
    auto request = client->Post(server.Url("/echo"), WebForm{{"a", "1"}}, 10, [&](const WebRequestResult& result) {
        ++calls;
        callbackThread = std::this_thread::get_id();
        EXPECT_EQ("received", result.body);
        // Posting from a callback is allowed.
        second = client->Post(server.Url("/fail"), WebForm{}, 10);
    });
    std::shared_ptr<platform::CustomWait> wait = request;
    // Nothing has polled yet, so the request must still be pending here, however fast the server
    // answers.
    EXPECT_FALSE(request->IsDone());
    EXPECT_TRUE(wait->KeepWaiting());
    EXPECT_EQ(1u, client->PendingCount());
    EXPECT_EQ(server.Url("/echo"), request->Url());

    // Waits for the callback itself, so the checks that follow concern the state right after the
    // Poll() that ran it.
    ASSERT_TRUE(PollUntil(*client, [&] { return calls > 0; }));
    EXPECT_EQ(1, calls);
    EXPECT_EQ(std::this_thread::get_id(), callbackThread);
    EXPECT_TRUE(request->IsDone());
    EXPECT_FALSE(wait->KeepWaiting());
    ASSERT_NE(nullptr, second);
    ASSERT_TRUE(PollUntilDone(*client, second));
    EXPECT_EQ(500, second->Result().status);
    EXPECT_EQ(0u, client->PendingCount());
    // One more poll with nothing pending shows that a finished request isn't reported again.
    client->Poll();
    EXPECT_EQ(1, calls);
}

TEST_F(WebClientTest, AbortingOrDestroyingTheClientEndsRequestsInFlightWithoutCallbacks) {
    int calls = 0;
    auto count = [&](const WebRequestResult&) { ++calls; };
    auto aborted = client->Post(server.Url("/slow"), WebForm{{"a", "1"}}, 0, count);
    auto abandoned = client->Post(server.Url("/slow"), WebForm{{"a", "2"}}, 0, count);
    // Waiting until both handlers have been entered makes sure the requests are truly in flight;
    // ending them earlier could pass without testing that.
    ASSERT_TRUE(PollUntil(*client, [&] { return server.SlowArrived() == 2; }));

    // No Poll() comes between the abort and the checks, so Abort() has to settle the result
    // itself, and for this request alone: one stays pending.
    client->Abort(aborted);
    EXPECT_TRUE(aborted->IsDone());
    EXPECT_EQ(WebClient::AbortedError, aborted->Result().error);
    EXPECT_EQ(1u, client->PendingCount());

    // The test's shared pointer keeps the request alive beyond its client, so its final state can
    // still be read.
    client.reset();
    EXPECT_TRUE(abandoned->IsDone());
    EXPECT_EQ(WebClient::AbortedError, abandoned->Result().error);
    EXPECT_EQ(0, abandoned->Result().status);
    EXPECT_EQ(0, calls);
}

// A request the default client still has in flight when the process state is reset (as between
// tests) would answer into the fresh start: it is ended without its callback.
TEST_F(WebClientTest, AFreshStartEndsTheDefaultClientsRequestsInFlight) {
    WebClient& shared = WebClient::Default();
    // SetUp() configured the fixture's own client; the default one needs the bundle path as well
    // before it accepts this server.
    ASSERT_TRUE(shared.SetCaBundlePath(Certificate::Get().cert));
    int calls = 0;
    auto pending = shared.Post(server.Url("/slow"), WebForm{{"a", "1"}}, 0, [&](const WebRequestResult&) { ++calls; });
    ASSERT_TRUE(PollUntil(shared, [&] { return server.SlowArrived() == 1; }));

    platform::ProcessState::ResetAll();
    EXPECT_TRUE(pending->IsDone());
    EXPECT_EQ(WebClient::AbortedError, pending->Result().error);
    EXPECT_EQ(0u, shared.PendingCount());
    // Polling after the reset would deliver a callback that had merely been queued, so the count
    // of zero covers that case too.
    shared.Poll();
    EXPECT_EQ(0, calls);
    EXPECT_EQ("", shared.CaBundlePath());
}
