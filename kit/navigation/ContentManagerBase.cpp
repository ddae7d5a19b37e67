/*
 * Looks up views by content type and tracks the active one. Initialize makes a view active and
 * subscribes to its events; ContentOpened and ContentClosed then relay them as the manager's own,
 * and ContentClosed clears the active view. Close in this class only announces the request, so the
 * active view stays set until the view itself raises Closed.
 */
#include "kit/navigation/ContentManagerBase.h"

#include <typeinfo>

#include "kit/runtime/TypeName.h"
#include "kit/runtime/coroutines/CoroutineController.h"
#include "platform/core/Log.h"

namespace ZephyrNavigation {

ContentManagerBase::ContentManagerBase() { Variations[DefaultVariation] = ContentDefinitionDictionary(); }

ContentDefinitionDictionary& ContentManagerBase::Definitions() {
    if (!Variations.ContainsKey(DefaultVariation))
        Log.Error("Variation Default definitions does not exist. Fallback to Default.");
    return Variations.At(DefaultVariation);
}

// Keys the table by each view's dynamic class and skips empty entries. If the iteration meets
// classes A, B, A, C, then A and B stay registered, and the second A and C do not. Views added
// after this call are not found by class until it runs again.
void ContentManagerBase::OnBegin() {
    _typeDictionary.clear();
    for (auto& [contentType, view] : Definitions()) {
        ContentBase* content = view.Get();
        if (!content) continue;
        std::type_index type = typeid(*content);
        if (!_typeDictionary.emplace(type, contentType).second) {
            // Two views of one class: the table stops here, as the lookup by class cannot tell them apart.
            platform::Log::Error("An item with the same key has already been added. Key: " +
                                 ZephyrUtils::QualifiedTypeName(typeid(*content)));
            return;
        }
    }
}

void ContentManagerBase::AddDefinition(const std::string& contentType, platform::Ref<ContentBase> content,
                                       const std::string& variation) {
    if (!Variations.ContainsKey(variation)) {
        Log.Warning("Variation " + variation + " does not exist. Adding new.");
        Variations[variation] = ContentDefinitionDictionary();
    }
    auto& table = Variations.At(variation);
    if (!table.ContainsKey(contentType)) {
        table.Add(contentType, std::move(content));
        return;
    }
    Log.Error(contentType + " alreadys EXISTS in definitions!");
}

ContentBase* ContentManagerBase::Initialize(const std::shared_ptr<ContentParams>& params) {
    if (!params) {
        Log.Error("Content Params could NOT be found!");
        return nullptr;
    }
    auto* view = Definitions().Find(params->ContentType());
    // Covers both an unknown content type and an entry whose view is gone; the current active view
    // is left untouched.
    if (!view || !view->Get()) {
        Log.Error("Content Definition could NOT be found!");
        return nullptr;
    }
    const std::string contentType = params->ContentType();
    // Raised before the switch, so subscribers still see the previous active view and parameters
    // here; ActiveViewChanged comes after it.
    Opening.Raise(contentType);
    _activeParams = params;
    _activeView = *view;
    ActiveViewChanged.Raise(contentType);
    // Read again because a subscriber may have changed or cleared the active view.
    ContentBase* active = _activeView.Get();
    if (!active) return nullptr;
    platform::Ref<ContentManagerBase> self(this);
    _viewOpened = active->Opened.Subscribe([self] {
        if (self) self->ContentOpened();
    });
    _viewClosed = active->Closed.Subscribe([self](bool isSuccess) {
        if (self) self->ContentClosed(isSuccess);
    });
    return active;
}

void ContentManagerBase::ContentOpened() {
    if (!ActiveView()) {
        Log.Error("ActiveView is NULL!");
        return;
    }
    // One relay per Initialize: if the view raises Opened again, the manager does not repeat it.
    _viewOpened.Disconnect();
    const std::string contentType = _activeParams ? _activeParams->ContentType() : std::string();
    Opened.Raise(contentType);
    Log.Info("Content Opened: " + contentType);
}

void ContentManagerBase::ContentClosed(bool isSuccess) {
    if (!ActiveView()) {
        Log.Error("ActiveView is NULL!");
        return;
    }
    // Copied before the parameters are released below, since Closed still has to carry it.
    const std::string contentType = _activeParams ? _activeParams->ContentType() : std::string();
    _viewClosed.Disconnect();
    // Cleared before Closed is raised, so a subscriber finds no active view and can open the next
    // one.
    _activeView.Reset();
    _activeParams.reset();
    Closed.Raise(contentType);
}

void ContentManagerBase::Close() {
    if (ContentBase* view = ActiveView(); view && Closing.HasSubscribers()) Closing.Raise(view->ContentType);
}

void ContentManagerBase::CloseAndDo(std::function<void()> onClosed) {
    if (!ActiveView()) {
        if (onClosed) onClosed();
        return;
    }
    if (onClosed) _doAfterCloseAction = std::move(onClosed);
    // Shared with the handler, which needs the connection to remove itself after the first Closed.
    auto connection = std::make_shared<platform::Connection>();
    platform::Ref<ContentManagerBase> self(this);
    *connection = Closed.Subscribe([self, connection](const std::string&) {
        connection->Disconnect();
        ZephyrCoroutine::CoroutineController::DoAfterFixedUpdate([self] {
            // The manager may be destroyed during the delay, or an earlier delayed call may
            // already have taken the action.
            if (!self || !self->_doAfterCloseAction) return;
            // Taken before the call: the action may remember a new one.
            auto action = std::exchange(self->_doAfterCloseAction, nullptr);
            action();
        });
    });
    // Comes after the subscription, so a view that closes within this call is still noticed.
    Close();
}

bool ContentManagerBase::CompareActiveContentType(const std::string& contentType) const {
    ContentBase* view = ActiveView();
    return view && view->ContentType == contentType;
}

}  // namespace ZephyrNavigation
