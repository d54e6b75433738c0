#include "tests/services/LoopbackHttpsServer.h"

#include <httplib.h>

#include <chrono>

namespace ravo::test {

namespace {

// Held requests end on their own after this, so a test that forgets one cannot hang.
constexpr std::chrono::seconds kHoldLimit{20};

// The name is appended as is, so RAVO_TEST_CERTS has to end with a path separator.
std::string Cert(const char* name) {
    return std::string(RAVO_TEST_CERTS) + name;
}

}  // namespace

LoopbackHttpsServer::LoopbackHttpsServer(Certificate certificate) {
    const bool trusted = certificate == Certificate::Trusted;
    m_server = std::make_unique<httplib::SSLServer>(
        Cert(trusted ? "server.pem" : "untrusted.pem").c_str(),
        Cert(trusted ? "server.key" : "untrusted.key").c_str());
    // Returning here leaves m_port at 0 and no thread, so Stop in the destructor only calls stop
    // and skips the join.
    if (!m_server->is_valid())
        return;
    m_server->Post(
        "/api/updates", [this](const httplib::Request& request, httplib::Response& response) {
            ReceivedRequest received{request.method,
                                     request.path,
                                     request.body,
                                     request.get_header_value("Content-Type"),
                                     request.get_header_value("Accept"),
                                     request.get_header_value("Content-Length")};
            // Without the parameter, appKey is empty, so the lookup falls to the default unless a
            // reply was set for "".
            std::string appKey;
            if (request.has_param("app_key"))
                appKey = request.get_param_value("app_key");
            // Recording and choosing the reply under the lock keeps Requests and the reply setters
            // consistent with each other from the test thread.
            std::unique_lock lock(m_mutex);
            m_requests.push_back(received);
            const auto found = m_replies.find(appKey);
            const ServerReply reply = found != m_replies.end() ? found->second : m_default;
            if (reply.hang) {
                // wait_for releases the lock while waiting. The predicate also covers a request
                // that arrives after Stop, which then returns at once.
                m_released.wait_for(lock, kHoldLimit, [this] { return m_stopping; });
                response.status = 503;
                return;
            }
            response.status = reply.status;
            response.set_content(reply.body, "application/json");
        });
    m_port = m_server->bind_to_any_port("127.0.0.1");
    // A failed bind gives a port of 0 or less, stored as 0 so Running reports false.
    if (m_port <= 0) {
        m_port = 0;
        return;
    }
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
    // stop() is lost on a server whose loop has not begun, so wait for the loop (bounded;
    // httplib offers no signal for it).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Waits up to 5 s for the loop to start, so a Stop right after construction is not lost.
    while (!m_server->is_running() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

LoopbackHttpsServer::~LoopbackHttpsServer() {
    Stop();
}

std::string LoopbackHttpsServer::BaseUrl() const {
    return "https://127.0.0.1:" + std::to_string(m_port) + "/api/";
}

void LoopbackHttpsServer::SetDefaultReply(ServerReply reply) {
    std::scoped_lock lock(m_mutex);
    m_default = std::move(reply);
}

void LoopbackHttpsServer::SetReplyFor(const std::string& appKey, ServerReply reply) {
    std::scoped_lock lock(m_mutex);
    m_replies[appKey] = std::move(reply);
}

std::vector<ReceivedRequest> LoopbackHttpsServer::Requests() const {
    std::scoped_lock lock(m_mutex);
    return m_requests;
}

// m_stopping is set under the lock and waiters are woken first, so held handlers end before stop
// and join wait on them. A second call finds the thread already joined.
void LoopbackHttpsServer::Stop() {
    {
        std::scoped_lock lock(m_mutex);
        m_stopping = true;
    }
    m_released.notify_all();
    if (m_server)
        m_server->stop();
    if (m_thread.joinable())
        m_thread.join();
}

std::string LoopbackHttpsServer::TrustedCaFile() {
    return Cert("ca.pem");
}

// The values are inserted without JSON escaping, so they must not contain quotes or backslashes.
std::string UpdateAnswer(const std::string& version, const std::string& path,
                         const std::string& versionName) {
    return "{\"name\": \"firmware\", \"device_id\": 7, \"version\": \"" + version +
           "\", \"version_name\": \"" + versionName + "\", \"path\": \"" + path + "\"}";
}

}  // namespace ravo::test
