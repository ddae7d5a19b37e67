#pragma once

#include <functional>
#include <memory>
#include <string>

#include "kit/navigation/ContentParams.h"
#include "platform/core/Event.h"
#include "platform/scene/Component.h"

namespace ZephyrNavigation {

// Base of every view (panel, popup, overlay). Opening activates the view's scene object;
// closing deactivates it. A concrete view calls OnOpened when its opening presentation is done
// and OnClosed when it has finished closing.
class ContentBase : public platform::Component {
public:
    // Set in the scene; overwritten from the parameters on every open.
    std::string ContentType;
    std::function<void(bool)> CloseCallback;
    std::function<void()> OpenCallback;

    const std::shared_ptr<ContentParams>& Params() const { return _params; }

    platform::Event<> Opened;
    platform::Event<bool> Closed;
    platform::Event<> Opening;

    virtual void Open(std::shared_ptr<ContentParams> params);
    virtual void Close();
    // Raises Opened, then calls OpenCallback.
    virtual void OnOpened();
    // Raises Closed(IsSuccess), then calls CloseCallback(IsSuccess).
    virtual void OnClosed();

protected:
    void Initialize(std::shared_ptr<ContentParams> params);
    // Activates the scene object, then raises Opening.
    void InternalActivateContent();
    void OnOpening();

    bool IsSuccess = false;

private:
    std::shared_ptr<ContentParams> _params;
};

}  // namespace ZephyrNavigation
