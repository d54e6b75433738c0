/*
 * Sends one HTTPS GET or POST through libcurl and returns the whole answer, or a classified
 * failure, in an HttpAnswer. HttpRequest builds an easy handle and drives it with a multi handle
 * in a perform-and-poll loop, so that HttpCancel::Cancel on another thread can wake the wait with
 * curl_multi_wakeup. HttpTransfer ties the two together: the multi handle is registered with the
 * HttpCancel under its mutex only while the loop runs. Answer bytes go through WriteBody into a
 * Sink that enforces the caller's size limit. The libcurl result code is then mapped to an
 * HttpFailure.
 */
#include "services/HttpClient.h"

#include <curl/curl.h>

#include <QLoggingCategory>

#include <cstdlib>
#include <memory>

// Only warnings and worse are shown by default, so the debug line for a non-2xx status stays
// hidden unless this category is enabled.
Q_LOGGING_CATEGORY(lcHttp, "ravo.http", QtWarningMsg)

namespace ravo {

namespace {

constexpr char kUserAgent[] = "WinHTTP Client/1.0";
// Even without socket activity or a wake-up, the poll returns after this long and the loop runs
// again.
constexpr int kPollLimitMs = 1000;  // a wake-up (cancel) ends the wait at once

// The function-local static runs curl_global_init once, safely across threads, and caches the
// outcome, so a failed init is not retried.
bool GlobalInit() {
    static const bool ok = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return ok;
}

// Lowercases ASCII letters only, so the result does not depend on the locale.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

bool IsHttpsUrl(const std::string& url) {
    return url.size() > 8 && EqualsIgnoringCase(std::string_view(url).substr(0, 8), "https://");
}

// Collects the body up to `limit` bytes; `overflow` lets the result mapping tell a too-long answer
// apart from other write errors.
struct Sink {
    std::string* body;
    size_t limit;
    bool overflow = false;
};

size_t WriteBody(char* data, size_t size, size_t count, void* user) {
    auto* sink = static_cast<Sink*>(user);
    const size_t bytes = size * count;
    // body->size() never exceeds limit, so the subtraction cannot wrap. Example: limit 100, body
    // 90, a chunk of 20: 20 > 10, so the chunk is refused and the transfer ends.
    if (bytes > sink->limit - sink->body->size()) {
        sink->overflow = true;
        return 0;  // ends the transfer with a write error
    }
    sink->body->append(data, bytes);
    return bytes;
}

// Leaves status at 0 and body empty.
HttpAnswer Failed(HttpFailure failure, std::string error) {
    HttpAnswer answer;
    answer.failure = failure;
    answer.error = std::move(error);
    return answer;
}

// These deleters let unique_ptr free the libcurl objects on every return path.
struct EasyDeleter {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct MultiDeleter {
    void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};
struct ListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

}  // namespace

// Registers the running transfer with its HttpCancel for exactly as long as it runs.
class HttpTransfer {
public:
    // Refusing when already cancelled makes a Cancel issued before the transfer starts end it at
    // once. Because the flag and the handle share the mutex, Cancel either sees the registered
    // handle and wakes it, or Attach sees the flag.
    static bool Attach(HttpCancel& cancel, CURLM* multi) {
        std::scoped_lock lock(cancel.m_mutex);
        if (cancel.m_cancelled)
            return false;
        cancel.m_multi = multi;
        return true;
    }
    // Must run before the multi handle is cleaned up, so that Cancel never wakes a freed handle.
    static void Detach(HttpCancel& cancel) {
        std::scoped_lock lock(cancel.m_mutex);
        cancel.m_multi = nullptr;
    }
};

// The wake-up makes a curl_multi_poll in progress return early; the loop then sees the flag.
void HttpCancel::Cancel() {
    std::scoped_lock lock(m_mutex);
    m_cancelled = true;
    if (m_multi)
        curl_multi_wakeup(static_cast<CURLM*>(m_multi));
}

bool HttpCancel::IsCancelled() const {
    std::scoped_lock lock(m_mutex);
    return m_cancelled;
}

HttpAnswer HttpRequest(std::string_view verb, const std::string& url, std::string_view body,
                       HttpCancel& cancel, const HttpOptions& options) {
    // The verb is matched in any case; anything but GET or POST is refused before libcurl is
    // touched.
    const bool post = EqualsIgnoringCase(verb, "POST");
    if (!post && !EqualsIgnoringCase(verb, "GET"))
        return Failed(HttpFailure::BadRequest, "unsupported request method");
    if (url.empty())
        return Failed(HttpFailure::BadRequest, "no address given");
    if (!IsHttpsUrl(url))
        return Failed(HttpFailure::BadRequest, "refusing a non-HTTPS address: " + url);
    if (!GlobalInit())
        return Failed(HttpFailure::Unreachable, "the HTTP library could not be initialised");

    std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
    std::unique_ptr<CURLM, MultiDeleter> multi(curl_multi_init());
    if (!easy || !multi)
        return Failed(HttpFailure::Unreachable, "the HTTP library could not be initialised");

    HttpAnswer answer;
    Sink sink{&answer.body, options.answerLimit};
    char errorText[CURL_ERROR_SIZE] = {};
    std::unique_ptr<curl_slist, ListDeleter> headers;
    // curl_slist_append returns the list head, or null when it fails and leaves the old list
    // intact; ownership moves to the returned pointer only on success.
    const auto addHeader = [&headers](const char* line) {
        curl_slist* grown = curl_slist_append(headers.get(), line);
        if (grown) {
            (void)headers.release();
            headers.reset(grown);
        }
        return grown != nullptr;
    };
    // An empty "Expect:" header stops libcurl from adding Expect: 100-continue to POST requests.
    bool headersOk =
        addHeader((std::string("Accept: ") + kUpdateAccept).c_str()) && addHeader("Expect:");
    if (post)
        headersOk =
            headersOk && addHeader((std::string("Content-Type: ") + kFormContentType).c_str());
    if (!headersOk)
        return Failed(HttpFailure::Unreachable, "out of memory building the request");

    CURL* e = easy.get();
    // The bundle from the options wins, then $CURL_CA_BUNDLE; if neither gives one, CAINFO is not
    // set and libcurl's default store is used.
    const char* caFile =
        options.caFile.empty() ? std::getenv("CURL_CA_BUNDLE") : options.caFile.c_str();
    // The chain stops at the first refused option. Redirects are not followed, so a 3xx answer
    // comes back as a Status failure. Signals are off because the request runs on worker threads.
    // MAXFILESIZE lets libcurl refuse an answer whose announced size already exceeds the limit.
    bool set =
        curl_easy_setopt(e, CURLOPT_URL, url.c_str()) == CURLE_OK &&
        curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "https") == CURLE_OK &&
        curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L) == CURLE_OK &&
        curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L) == CURLE_OK &&
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L) == CURLE_OK &&
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L) == CURLE_OK &&
        curl_easy_setopt(e, CURLOPT_USERAGENT, kUserAgent) == CURLE_OK &&
        curl_easy_setopt(e, CURLOPT_HTTPHEADER, headers.get()) == CURLE_OK &&
        curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, options.connectTimeoutMs) == CURLE_OK &&
        curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, options.totalTimeoutMs) == CURLE_OK &&
        curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE,
                         static_cast<curl_off_t>(options.answerLimit)) == CURLE_OK &&
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &WriteBody) == CURLE_OK &&
        curl_easy_setopt(e, CURLOPT_WRITEDATA, &sink) == CURLE_OK &&
        curl_easy_setopt(e, CURLOPT_ERRORBUFFER, errorText) == CURLE_OK;
    if (caFile && *caFile)
        set = set && curl_easy_setopt(e, CURLOPT_CAINFO, caFile) == CURLE_OK;
    if (post) {
        // The size is set explicitly, so the body needs no terminating zero. libcurl reads the
        // caller's bytes during the transfer, which ends before this call returns.
        set = set && curl_easy_setopt(e, CURLOPT_POST, 1L) == CURLE_OK &&
              curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE,
                               static_cast<curl_off_t>(body.size())) == CURLE_OK &&
              curl_easy_setopt(e, CURLOPT_POSTFIELDS, body.data()) == CURLE_OK;
    } else {
        set = set && curl_easy_setopt(e, CURLOPT_HTTPGET, 1L) == CURLE_OK;
    }
    if (!set)
        return Failed(HttpFailure::Unreachable, "the HTTP library refused the request settings");
    if (curl_multi_add_handle(multi.get(), e) != CURLM_OK)
        return Failed(HttpFailure::Unreachable, "the HTTP library refused the request");

    // If Attach refuses, the loop is skipped and the request reports Cancelled.
    bool cancelled = !HttpTransfer::Attach(cancel, multi.get());
    bool multiFailed = false;
    // Each pass lets libcurl make progress, stops when no transfer is running, checks for a
    // cancel, then waits for socket activity, a wake-up or the poll limit.
    while (!cancelled) {
        int running = 0;
        if (curl_multi_perform(multi.get(), &running) != CURLM_OK) {
            multiFailed = true;
            break;
        }
        if (running == 0)
            break;
        if (cancel.IsCancelled()) {
            cancelled = true;
            break;
        }
        if (curl_multi_poll(multi.get(), nullptr, 0, kPollLimitMs, nullptr) != CURLM_OK) {
            multiFailed = true;
            break;
        }
    }
    HttpTransfer::Detach(cancel);

    CURLcode result = CURLE_OK;
    bool finished = false;
    int left = 0;
    // Drains every queued message; only the completion of this easy handle counts.
    while (CURLMsg* message = curl_multi_info_read(multi.get(), &left)) {
        if (message->msg == CURLMSG_DONE && message->easy_handle == e) {
            result = message->data.result;
            finished = true;
        }
    }
    // The easy handle is removed from the multi handle before the deleters clean up either one.
    curl_multi_remove_handle(multi.get(), e);

    // A cancel wins over any result the transfer may have reached.
    if (cancelled)
        return Failed(HttpFailure::Cancelled, "the request was cancelled");
    if (multiFailed || !finished)
        return Failed(HttpFailure::Unreachable, "the transfer failed inside the HTTP library");

    // libcurl's error buffer holds the specific message when it filled one; otherwise the generic
    // text for the code is used.
    const std::string detail = *errorText ? std::string(errorText) : curl_easy_strerror(result);
    switch (result) {
        case CURLE_OK:
            break;
        case CURLE_WRITE_ERROR:
        case CURLE_FILESIZE_EXCEEDED:
            // FILESIZE_EXCEEDED comes from the announced-size limit and an overflowing sink from
            // WriteBody; both mean TooLarge. Any other write error is reported as Unreachable.
            if (sink.overflow || result == CURLE_FILESIZE_EXCEEDED)
                return Failed(
                    HttpFailure::TooLarge,
                    "the answer is longer than " + std::to_string(options.answerLimit) + " bytes");
            return Failed(HttpFailure::Unreachable, detail);
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
            return Failed(HttpFailure::Certificate,
                          "the server's certificate is not trusted: " + detail);
        case CURLE_OPERATION_TIMEDOUT:
            return Failed(HttpFailure::TimedOut, "the server did not answer in time");
        case CURLE_UNSUPPORTED_PROTOCOL:
        case CURLE_URL_MALFORMAT:
            return Failed(HttpFailure::BadRequest, detail);
        default:
            return Failed(HttpFailure::Unreachable, detail);
    }

    // Only reached when the transfer succeeded. A non-2xx status still returns the body, with
    // failure set to Status.
    long status = 0;
    curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &status);
    answer.status = status;
    if (status < 200 || status > 299) {
        answer.failure = HttpFailure::Status;
        answer.error = "the server answered with status " + std::to_string(status);
        qCDebug(lcHttp) << "status" << status << "from" << url.c_str();
    }
    return answer;
}

}  // namespace ravo
