// ctest-labels: threads
#include "services/HttpClient.h"
#include "tests/services/LoopbackHttpsServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace ravo {
namespace {

using test::LoopbackHttpsServer;
using test::ServerReply;

// Trusts the CA that signed the loopback server's trusted certificate. The 5 s connect and 10 s
// total timeouts make a broken case end rather than hang.
HttpOptions TrustingTestCa() {
    HttpOptions options;
    options.caFile = LoopbackHttpsServer::TrustedCaFile();
    options.connectTimeoutMs = 5000;
    options.totalTimeoutMs = 10000;
    return options;
}

// One row of the table below: the server's certificate and reply, how the request is made, and
// what the answer and the server's request log must show afterwards.
struct RequestCase {
    const char* name;
    LoopbackHttpsServer::Certificate certificate;
    ServerReply reply;
    const char* verb;
    bool plainHttp;   // ask over http:// instead
    bool serverDown;  // the server has stopped before the request
    HttpFailure failure;
    // The expected status is 0 where the answer carries none, including AnswerTooLong, even though
    // that server replied 200.
    long status;
    size_t bodySize;
    // False when the request fails before the server's handler runs: an untrusted certificate, a
    // stopped server, or a URL or verb the client refuses.
    bool serverSeesRequest;
};

// A 200 reply whose JSON body is 12 bytes long, the bodySize the cases using it expect.
const ServerReply kSmallAnswer{200, "{\"name\":\"x\"}", false};

class HttpClientCases : public ::testing::TestWithParam<RequestCase> {};

TEST_P(HttpClientCases, AnswerOrFailure) {
    const RequestCase& c = GetParam();
    LoopbackHttpsServer server(c.certificate);
    ASSERT_TRUE(server.Running());
    server.SetDefaultReply(c.reply);
    // Stopped before the request, so the URL below still names the bound port but nothing listens
    // there.
    if (c.serverDown)
        server.Stop();
    std::string url = server.BaseUrl() + "updates";
    // Replaces the five characters of "https" with "http" and keeps the host, port and path.
    if (c.plainHttp)
        url.replace(0, 5, "http");
    HttpCancel cancel;
    const std::string body = "app_key=A_1_B_C_1&version=102";
    const HttpAnswer answer = HttpRequest(c.verb, url, body, cancel, TrustingTestCa());

    EXPECT_EQ(answer.failure, c.failure) << answer.error;
    // Holds for every case: an answer is Ok exactly when its error text is empty.
    EXPECT_EQ(answer.Ok(), answer.error.empty());
    EXPECT_EQ(answer.status, c.status);
    EXPECT_EQ(answer.body.size(), c.bodySize);
    // The default answerLimit bounds every kept body, error replies included.
    EXPECT_LE(answer.body.size(), HttpOptions().answerLimit);
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), c.serverSeesRequest ? 1u : 0u);
    // Checked only when the server logged the request. LowerCaseVerb must still arrive as POST.
    if (c.serverSeesRequest) {
        // The exact form body: no terminating NUL, a length that counts only its bytes.
        EXPECT_EQ(requests[0].method, "POST");
        EXPECT_EQ(requests[0].body, body);
        EXPECT_EQ(requests[0].contentLength, std::to_string(body.size()));
        EXPECT_EQ(requests[0].contentType, kFormContentType);
        EXPECT_EQ(requests[0].accept, kUpdateAccept);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Requests, HttpClientCases,
    ::testing::Values(
        RequestCase{"TrustedAnswer", LoopbackHttpsServer::Certificate::Trusted, kSmallAnswer,
                    "POST", false, false, HttpFailure::None, 200, 12, true},
        RequestCase{"LowerCaseVerb", LoopbackHttpsServer::Certificate::Trusted, kSmallAnswer,
                    "post", false, false, HttpFailure::None, 200, 12, true},
        RequestCase{"EmptyAnswer",
                    LoopbackHttpsServer::Certificate::Trusted,
                    {200, "", false},
                    "POST",
                    false,
                    false,
                    HttpFailure::None,
                    200,
                    0,
                    true},
        RequestCase{"UntrustedCertificate", LoopbackHttpsServer::Certificate::Untrusted,
                    kSmallAnswer, "POST", false, false, HttpFailure::Certificate, 0, 0, false},
        RequestCase{"ServerError",
                    LoopbackHttpsServer::Certificate::Trusted,
                    {500, "{\"name\":\"x\",\"version\":\"999\"}", false},
                    "POST",
                    false,
                    false,
                    HttpFailure::Status,
                    500,
                    28,
                    true},
        RequestCase{"NotFound",
                    LoopbackHttpsServer::Certificate::Trusted,
                    {404, "", false},
                    "POST",
                    false,
                    false,
                    HttpFailure::Status,
                    404,
                    0,
                    true},
        RequestCase{"AnswerTooLong",
                    LoopbackHttpsServer::Certificate::Trusted,
                    {200, std::string(200 * 1024, 'x'), false},
                    "POST",
                    false,
                    false,
                    HttpFailure::TooLarge,
                    0,
                    0,
                    true},
        RequestCase{"ServerDown", LoopbackHttpsServer::Certificate::Trusted, kSmallAnswer, "POST",
                    false, true, HttpFailure::Unreachable, 0, 0, false},
        RequestCase{"PlainHttpRefused", LoopbackHttpsServer::Certificate::Trusted, kSmallAnswer,
                    "POST", true, false, HttpFailure::BadRequest, 0, 0, false},
        RequestCase{"OtherVerbRefused", LoopbackHttpsServer::Certificate::Trusted, kSmallAnswer,
                    "PUT", false, false, HttpFailure::BadRequest, 0, 0, false}),
    [](const ::testing::TestParamInfo<RequestCase>& param) {
        // The row's name becomes the test's suffix, so each name must be unique and made of
        // letters, digits and underscores.
        return std::string(param.param.name);
    });

// The answer limit is inclusive. With answerLimit 1000, a 1000-byte body is kept, and a 1001-byte
// body fails with an empty body.
TEST(HttpClient, AnswerExactlyAtTheLimitIsKept) {
    LoopbackHttpsServer server;
    ASSERT_TRUE(server.Running());
    HttpOptions options = TrustingTestCa();
    options.answerLimit = 1000;
    for (const size_t size : {size_t{1000}, size_t{1001}}) {
        server.SetDefaultReply({200, std::string(size, 'a'), false});
        HttpCancel cancel;
        const HttpAnswer answer =
            HttpRequest("POST", server.BaseUrl() + "updates", "a=1", cancel, options);
        EXPECT_EQ(answer.Ok(), size == 1000) << size << ": " << answer.error;
        EXPECT_EQ(answer.body.size(), size == 1000 ? 1000u : 0u);
    }
}

// The server holds the request without replying. Cancelling from this thread must end HttpRequest
// on the other thread within 500 ms, far below the 10 s total timeout.
TEST(HttpClient, CancelEndsAHeldRequestPromptly) {
    LoopbackHttpsServer server;
    ASSERT_TRUE(server.Running());
    server.SetDefaultReply({200, "", true});
    HttpCancel cancel;
    HttpAnswer answer;
    std::chrono::steady_clock::time_point ended;
    // answer and ended are written only on this thread and read after join, which orders the
    // writes before the reads.
    std::thread requester([&] {
        answer = HttpRequest("POST", server.BaseUrl() + "updates", "a=1", cancel, TrustingTestCa());
        ended = std::chrono::steady_clock::now();
    });
    // Cancel only once the server holds the request, so the transfer really is waiting.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (server.Requests().empty() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_FALSE(server.Requests().empty());
    const auto cancelled = std::chrono::steady_clock::now();
    cancel.Cancel();
    requester.join();
    EXPECT_EQ(answer.failure, HttpFailure::Cancelled);
    // Measures from the Cancel call to the moment HttpRequest returned on the requester thread.
    EXPECT_LT(ended - cancelled, std::chrono::milliseconds(500));
}

// A cancel set before the call ends the request as Cancelled before any connection, so the server
// logs nothing.
TEST(HttpClient, CancelledBeforeStartSendsNothing) {
    LoopbackHttpsServer server;
    ASSERT_TRUE(server.Running());
    HttpCancel cancel;
    cancel.Cancel();
    const HttpAnswer answer =
        HttpRequest("POST", server.BaseUrl() + "updates", "a=1", cancel, TrustingTestCa());
    EXPECT_EQ(answer.failure, HttpFailure::Cancelled);
    EXPECT_TRUE(server.Requests().empty());
}

}  // namespace
}  // namespace ravo
