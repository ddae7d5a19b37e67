#pragma once

#include <string>
#include <utility>

#include "platform/net/WebRequestResult.h"
#include "platform/routines/CustomWait.h"

namespace platform {

class WebClient;

// A request handed out by WebClient::Post. A routine can yield it (as a shared_ptr): it keeps
// waiting until the request is done.
class WebRequest : public CustomWait {
public:
    const std::string& Url() const { return _url; }
    bool IsDone() const { return _done; }
    // The outcome; empty until IsDone().
    const WebRequestResult& Result() const { return _result; }

    bool KeepWaiting() const override { return !_done; }

private:
    friend class WebClient;
    explicit WebRequest(std::string url) : _url(std::move(url)) {}
    void Complete(WebRequestResult result) {
        _result = std::move(result);
        _done = true;
    }

    std::string _url;
    bool _done = false;
    WebRequestResult _result;
};

}  // namespace platform
