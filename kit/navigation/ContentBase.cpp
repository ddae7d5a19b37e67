/*
 * Carries a view through opening and closing: Open stores the parameters, activates the scene
 * object and raises Opening, while OnOpened and OnClosed report the finished steps, to subscribers
 * first and to the callback second.
 */
#include "kit/navigation/ContentBase.h"

#include "platform/scene/GameObject.h"

namespace ZephyrNavigation {

void ContentBase::Initialize(std::shared_ptr<ContentParams> params) {
    _params = std::move(params);
    // Null parameters leave the callbacks and content type of the previous open in place.
    if (!_params) return;
    OpenCallback = _params->OpenCallback;
    CloseCallback = _params->CloseCallback;
    ContentType = _params->ContentType();
}

void ContentBase::Open(std::shared_ptr<ContentParams> params) {
    Initialize(std::move(params));
    InternalActivateContent();
}

void ContentBase::InternalActivateContent() {
    gameObject().SetActive(true);
    Opening.Raise();
}

void ContentBase::OnOpening() { Opening.Raise(); }

void ContentBase::Close() { gameObject().SetActive(false); }

void ContentBase::OnOpened() {
    Opened.Raise();
    if (auto callback = OpenCallback) callback();
}

void ContentBase::OnClosed() {
    const bool success = IsSuccess;
    Closed.Raise(success);
    if (auto callback = CloseCallback) callback(success);
}

}  // namespace ZephyrNavigation
