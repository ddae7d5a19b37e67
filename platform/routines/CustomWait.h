#pragma once

namespace platform {

// A wait object a routine can yield (as std::shared_ptr<CustomWait>); polled once per frame
// until KeepWaiting() turns false.
class CustomWait {
public:
    virtual ~CustomWait() = default;
    virtual bool KeepWaiting() const = 0;
};

}  // namespace platform
