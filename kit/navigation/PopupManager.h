#pragma once

#include <any>
#include <memory>
#include <string>
#include <vector>

#include "kit/navigation/ContentManagerBase.h"
#include "kit/navigation/NavigationType.h"
#include "kit/navigation/PopupParams.h"
#include "kit/navigation/PopupView.h"
#include "kit/navigation/StackQueue.h"
#include "kit/navigation/ViewInfo.h"
#include "kit/runtime/SerializableDictionary.h"
#include "platform/core/ProcessState.h"
#include "platform/routines/Routine.h"

namespace ZephyrNavigation {

// Panel content type to the popup types forbidden while that panel is shown.
using PanelBlackListDictionary =
    ZephyrUtils::SerializableDictionary::SerializableDictionary<std::string, ListContainer>;

// Shows popups one at a time. Requests wait in a list served from the front: a stack request
// goes to the front, a queue request to the back. One routine opens the next waiting popup
// whenever none is active and the gate allows it.
class PopupManager : public ContentManagerBase {
public:
    ZephyrLog::ZepLog Log{"PopupManager", ZephyrLog::DebugLevels::Info};

    // Raised for every accepted register or restore request.
    platform::Event<> IncomingPopupScreen;
    // Raised when the open-from-queue routine finds nothing to open and no popup is active.
    platform::Event<> AllPopupsClosed;

    // Raised by every popup manager when a popup has finished opening / has closed (content
    // type); the game's trace listens here.
    static inline platform::StaticEvent<std::string> PopupOpened;
    static inline platform::StaticEvent<std::string> PopupClosed;

    // Scene data.
    std::vector<std::string> _popupsWithTransparentBackground;
    PanelBlackListDictionary _panelBlackListDictionary;
    ListContainer _noDuplicateList;
    // Master switch: while false nothing opens and the routine keeps polling.
    bool ShouldOpenPopup = true;

    PopupView* ActivePopupView() const;
    int CurrentOrder() const { return _parentOrder + 5; }
    bool IsQueueStackEmpty() const { return _waitStackQueue.Count() == 0; }
    const std::vector<std::string>& PopupsWithTransparentBackground() const { return _popupsWithTransparentBackground; }
    const StackQueue<ViewInfo>& WaitList() const { return _waitStackQueue; }

    void OnCreate() override;
    void OnBegin() override;

    void Register(const std::string& contentType, NavigationType navigationType = NavigationType::Stack);
    void Register(const std::shared_ptr<PopupParams>& params);
    // Queues a restore of a popup shown before; false (and an error line) if it never opened.
    bool Restore(const std::string& contentType, std::any restoreArgs = {});
    // Opens at once, bypassing the wait list and ignoring an active popup.
    PopupView* Open(const std::string& contentType, NavigationType navigationType = NavigationType::Stack);

    void Close() override;
    void Close(const std::string& contentType);
    void CloseNow();
    void CloseNow(const std::string& contentType);
    void CloseButtonClicked();

    // Throws std::out_of_range for an undefined type, ZephyrUtils::InvalidCastError for a view
    // of another kind.
    PopupView* GetPopupView(const std::string& contentType);
    void EmptyQueue() { _waitStackQueue.Clear(); }
    bool ExistsInQueue(const std::string& contentType) const;

    // The gate of the open-from-queue routine. With shouldRegisterForPanelOpen a blacklisted
    // front entry parks the routine until the next panel starts opening.
    bool ShouldOpen(bool shouldRegisterForPanelOpen = false);
    bool IsBlacklisted(const PopupParams* params) const;

    std::string TypeName() const override { return "PopupManager"; }

protected:
    void ContentOpened() override;
    void ContentClosed(bool isSuccess) override;

private:
    PopupView* Open(const std::shared_ptr<PopupParams>& params);
    PopupView* Restore(const ViewInfo& info);
    void StartOpenFromQueue(bool skipAnimations);
    void PanelOnOpened(const std::string& contentType);
    void OnAllPanelAnimationsFinished(bool isSkipped);
    static platform::Routine OpenFromQueue(platform::Ref<PopupManager> self, bool skipAnimations);

    StackQueue<ViewInfo> _waitStackQueue;
    std::string _openFromQueueKey;
    int _parentOrder = 0;
    platform::ScopedConnection _panelOpeningHook;
    platform::ScopedConnection _animationsHook;
};

}  // namespace ZephyrNavigation
