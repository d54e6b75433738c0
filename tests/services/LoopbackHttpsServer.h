#pragma once

// An HTTPS server on 127.0.0.1 for the update tests: answers POST /api/updates with the
// reply set for the request's app_key (or the default reply), records every request, and can
// hold a request without answering until released or stopped.

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class SSLServer;
}

namespace ravo::test {

struct ServerReply {
    int status = 200;
    std::string body;
    bool hang = false;  // never answer (until the server stops)
};

struct ReceivedRequest {
    std::string method;
    std::string path;
    std::string body;
    std::string contentType;
    std::string accept;
    std::string contentLength;
};

class LoopbackHttpsServer {
public:
    enum class Certificate { Trusted, Untrusted };

    explicit LoopbackHttpsServer(Certificate certificate = Certificate::Trusted);
    ~LoopbackHttpsServer();
    LoopbackHttpsServer(const LoopbackHttpsServer&) = delete;
    LoopbackHttpsServer& operator=(const LoopbackHttpsServer&) = delete;

    bool Running() const { return m_port > 0; }
    int Port() const { return m_port; }
    std::string BaseUrl() const;  // "https://127.0.0.1:PORT/api/"

    void SetDefaultReply(ServerReply reply);
    void SetReplyFor(const std::string& appKey, ServerReply reply);
    std::vector<ReceivedRequest> Requests() const;
    // Stops answering for good: held requests end, the port closes.
    void Stop();

    // The authority that signed the trusted certificate.
    static std::string TrustedCaFile();

private:
    std::unique_ptr<httplib::SSLServer> m_server;
    std::thread m_thread;
    int m_port = 0;

    mutable std::mutex m_mutex;
    std::condition_variable m_released;
    bool m_stopping = false;                       // guarded by m_mutex
    ServerReply m_default;                         // guarded by m_mutex
    std::map<std::string, ServerReply> m_replies;  // guarded by m_mutex
    std::vector<ReceivedRequest> m_requests;       // guarded by m_mutex
};

// A valid answer of the update server.
std::string UpdateAnswer(const std::string& version,
                         const std::string& path = "https://dl.example.com/fw.exe",
                         const std::string& versionName = "");

}  // namespace ravo::test
