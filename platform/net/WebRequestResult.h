#pragma once

#include <string>

namespace platform {

// What a finished web request gave back.
struct WebRequestResult {
    // HTTP status of the answer; 0 when no answer came.
    long status = 0;
    std::string body;
    // The transport's error text; empty when the exchange completed (whatever the status).
    std::string error;
    // Whether any of the request left the client: false when the connection or its TLS
    // handshake failed, so the server cannot have seen it. An aborted request counts as sent.
    bool requestSent = false;

    // No transport error and a 2xx status.
    bool ok() const { return error.empty() && status >= 200 && status < 300; }
};

}  // namespace platform
