#pragma once

#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>

#include "kit/navigation/ContentBase.h"
#include "kit/navigation/ContentParams.h"
#include "kit/runtime/SerializableDictionary.h"
#include "kit/runtime/ZepLog.h"
#include "platform/core/Event.h"
#include "platform/core/Object.h"
#include "platform/scene/Component.h"

namespace ZephyrNavigation {

// One variation's table of views: content type to view.
using ContentDefinitionDictionary =
    ZephyrUtils::SerializableDictionary::SerializableDictionary<std::string, platform::Ref<ContentBase>>;
// Variation name to its table of views.
using UiVariationsDictionary =
    ZephyrUtils::SerializableDictionary::SerializableDictionary<std::string, ContentDefinitionDictionary>;

// Base of the panel, popup and overlay managers: turns a content type into its view, keeps at
// most one active view and relays the view's open and close events.
class ContentManagerBase : public platform::Component {
public:
    static constexpr const char* DefaultVariation = "Default";

    ContentManagerBase();

    // Filled from scene data; starts with an empty "Default" table.
    UiVariationsDictionary Variations;

    // The table of the selected variation ("Default"). Throws std::out_of_range when missing.
    ContentDefinitionDictionary& Definitions();

    const std::shared_ptr<ContentParams>& ActiveParams() const { return _activeParams; }
    ContentBase* ActiveView() const { return _activeView.Get(); }

    // Each carries the content type.
    platform::Event<std::string> Opening;
    platform::Event<std::string> Opened;
    platform::Event<std::string> Closing;
    platform::Event<std::string> Closed;
    platform::Event<std::string> ActiveViewChanged;

    ZephyrLog::ZepLog Log{"ContentManagerBase", ZephyrLog::DebugLevels::Info};

    // Builds the table from view class to content type.
    void OnBegin() override;

    void AddDefinition(const std::string& contentType, platform::Ref<ContentBase> content,
                       const std::string& variation = DefaultVariation);
    // Base part of closing: raises Closing for the active view.
    virtual void Close();
    // Closes the active view and runs onClosed one fixed step (real time) after the manager's
    // Closed event; at once when no view is active.
    void CloseAndDo(std::function<void()> onClosed);
    bool CompareActiveContentType(const std::string& contentType) const;

    // The view whose concrete class is T, or null.
    template <typename T>
    T* GetDefinition() {
        auto it = _typeDictionary.find(typeid(T));
        if (it == _typeDictionary.end()) return nullptr;
        auto* view = Definitions().Find(it->second);
        return view ? dynamic_cast<T*>(view->Get()) : nullptr;
    }

protected:
    // Makes the view of params' content type the active view; null when there is none.
    virtual ContentBase* Initialize(const std::shared_ptr<ContentParams>& params);
    virtual void ContentOpened();
    virtual void ContentClosed(bool isSuccess);

    std::function<void()> _doAfterCloseAction;

private:
    std::unordered_map<std::type_index, std::string> _typeDictionary;
    std::shared_ptr<ContentParams> _activeParams;
    platform::Ref<ContentBase> _activeView;
    platform::ScopedConnection _viewOpened;
    platform::ScopedConnection _viewClosed;
};

}  // namespace ZephyrNavigation
