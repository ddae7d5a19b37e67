#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "platform/net/WebForm.h"
#include "platform/net/WebRequest.h"
#include "platform/net/WebRequestResult.h"

namespace platform {

// Web requests on one thread: Post starts a transfer, Poll (once per frame) moves every transfer
// on without blocking and delivers the finished ones. TLS peers are always verified.
class WebClient {
public:
    using Callback = std::function<void(const WebRequestResult&)>;

    static constexpr const char* AbortedError = "Request aborted";

    WebClient();
    // Requests still in flight end as done with AbortedError; their callbacks are not run.
    ~WebClient();
    WebClient(const WebClient&) = delete;
    WebClient& operator=(const WebClient&) = delete;

    // The client the engine polls every frame.
    static WebClient& Default();

    // POSTs the form url-encoded to url. timeoutSeconds bounds the whole exchange; 0 (or less)
    // means no limit. onComplete runs inside a later Poll, on the polling thread.
    std::shared_ptr<WebRequest> Post(const std::string& url, const WebForm& form, int timeoutSeconds,
                                     Callback onComplete = {});

    // Drives the transfers and delivers completions (results first, then callbacks in order).
    void Poll();
    // Requests not yet delivered.
    size_t PendingCount() const;
    // Ends a pending request as done with AbortedError, without its callback.
    void Abort(const std::shared_ptr<WebRequest>& request);
    // Ends every pending request so.
    void AbortAll();

    // A PEM file of certificates to trust in addition to the system store (used by requests
    // posted afterwards); empty for the system store only. An unreadable file logs an error,
    // returns false and leaves the setting as it was.
    bool SetCaBundlePath(const std::string& path);
    const std::string& CaBundlePath() const;

private:
    struct State;
    std::unique_ptr<State> _state;
};

}  // namespace platform
