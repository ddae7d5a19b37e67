/*
 * Lines up popup requests and shows them in turn. Register and the public Restore put an entry in
 * _waitStackQueue and start OpenFromQueue, which waits for ShouldOpen, takes the front entry and
 * hands it to the private Open or Restore. When a popup reports its close, ContentClosed starts
 * the routine again, which gives the next entry its turn. A blacklisting panel or unfinished panel
 * animations end the routine early; a subscription to the panel then starts a fresh one.
 */
#include "kit/navigation/PopupManager.h"

#include <typeinfo>

#include "kit/navigation/IPanelAnimationsHandler.h"
#include "kit/navigation/Nav.h"
#include "kit/runtime/InvalidCastError.h"
#include "kit/runtime/TypeName.h"
#include "kit/runtime/coroutines/CoroutineController.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Canvas.h"

namespace ZephyrNavigation {

using ZephyrCoroutine::CoroutineController;

ViewInfo ViewInfo::CreateRestoreInfo(const std::string& contentType, std::any restoreArgs) {
    std::shared_ptr<PopupParams> params;
    // Params stays null without a popup manager, a view or earlier popup parameters, and the
    // public Restore reads that null as a refusal.
    if (PopupManager* popups = Nav::Popup()) {
        // An undefined type restores nothing, like a popup that never opened.
        if (auto* view = popups->Definitions().Find(contentType); view && view->Get())
            params = std::dynamic_pointer_cast<PopupParams>(view->Get()->Params());
    }
    return {std::move(params), true, std::move(restoreArgs)};
}

PopupView* PopupManager::ActivePopupView() const { return dynamic_cast<PopupView*>(ActiveView()); }

void PopupManager::OnCreate() { _waitStackQueue.Clear(); }

void PopupManager::OnBegin() {
    ContentManagerBase::OnBegin();
    // Without a parent canvas the order stays 0 and popups open at 5; a canvas at order 10 puts
    // them at 15.
    if (platform::Canvas* canvas = gameObject().GetComponentInParent<platform::Canvas>())
        _parentOrder = canvas->sortingOrder();
}

void PopupManager::Register(const std::string& contentType, NavigationType navigationType) {
    Register(std::make_shared<PopupParams>(contentType, navigationType, false));
}

void PopupManager::Register(const std::shared_ptr<PopupParams>& p) {
    if (!p) {
        Log.Error("Content Params could NOT be found!");
        return;
    }
    const PopupParams& params = *p;
    Log.Debug("REGISTER POPUP: " + ZephyrUtils::QualifiedTypeName(typeid(params)));
    ViewInfo entry = ViewInfo::CreateOpenInfo(p);
    // Only types on _noDuplicateList are checked. Entries compare by content type alone, so a
    // waiting restore of the same type also counts as a duplicate.
    if (_noDuplicateList.Contains(p->ContentType()) &&
        (CompareActiveContentType(p->ContentType()) || _waitStackQueue.CheckIfExists(entry))) {
        Log.Error("Same content with type " + p->ContentType() + " exists in queue. Discarding...");
        return;
    }
    IncomingPopupScreen.Raise();
    // The gate judges the entries already waiting, not this one. A refusal turns a queue request
    // into a stack request: with A and B waiting and ShouldOpenPopup false, a new C gives C, A, B.
    // The change is written to the caller's own object.
    if (IsBlacklisted(p.get()) || !ShouldOpen(false)) p->NavigationType = NavigationType::Stack;
    if (p->NavigationType == NavigationType::Stack)
        _waitStackQueue.Push(std::move(entry));
    else
        _waitStackQueue.Enqueue(std::move(entry));
    StartOpenFromQueue(false);
}

bool PopupManager::Restore(const std::string& contentType, std::any restoreArgs) {
    ViewInfo entry = ViewInfo::CreateRestoreInfo(contentType, std::move(restoreArgs));
    if (!entry.Params) {
        Log.Error("ATTEMPTED TO RESTORE A POPUP NEVER OPENED BEFORE! THIS IS NOT ALLOWED!");
        return false;
    }
    const PopupParams& params = *entry.Params;
    Log.Debug("REGISTER POPUP FOR RESTORE: " + ZephyrUtils::QualifiedTypeName(typeid(params)));
    IncomingPopupScreen.Raise();
    // A restore goes to the front, ahead of everything already waiting.
    _waitStackQueue.Push(std::move(entry));
    StartOpenFromQueue(false);
    return true;
}

PopupView* PopupManager::Open(const std::string& contentType, NavigationType navigationType) {
    return Open(std::make_shared<PopupParams>(contentType, navigationType, false));
}

PopupView* PopupManager::Open(const std::shared_ptr<PopupParams>& params) {
    if (!Initialize(params)) return nullptr;
    // Set before OpenPopup so that the view can read its draw order while it opens.
    params->SortingOrder = _parentOrder + 5;
    PopupView* view = ActivePopupView();
    return view && view->OpenPopup(params) ? view : nullptr;
}

PopupView* PopupManager::Restore(const ViewInfo& info) {
    if (!Initialize(info.Params)) return nullptr;
    info.Params->SortingOrder = _parentOrder + 5;
    PopupView* view = ActivePopupView();
    return view && view->RestorePopup(info) ? view : nullptr;
}

void PopupManager::Close() {
    Log.Debug("Closing...");
    ContentManagerBase::Close();
    if (PopupView* view = ActivePopupView()) {
        Log.Warning("Closing active view...", "Close");
        view->ClosePopup();
    }
}

void PopupManager::Close(const std::string& contentType) {
    // With no active view the call still goes through to Close; only a different active popup
    // makes it refuse.
    if (!ActiveView() || CompareActiveContentType(contentType)) {
        Close();
        return;
    }
    Log.Warning("Popup is NOT active: " + contentType);
}

// Same path as Close, but the view hides and reports within this call instead of after its closing
// animation.
void PopupManager::CloseNow() {
    Log.Debug("Closing Now!");
    ContentManagerBase::Close();
    if (PopupView* view = ActivePopupView()) {
        Log.Warning("Closing active view Now!", "Close");
        view->ClosePopupNow();
    }
}

void PopupManager::CloseNow(const std::string& contentType) {
    if (!ActiveView() || CompareActiveContentType(contentType)) {
        CloseNow();
        return;
    }
    Log.Warning("Popup is NOT active: " + contentType);
}

void PopupManager::CloseButtonClicked() {
    PopupView* view = ActivePopupView();
    if (!view) {
        Log.Error("ActivePopupView is NULL!");
        return;
    }
    view->CloseButtonClicked();
}

PopupView* PopupManager::GetPopupView(const std::string& contentType) {
    ContentBase* view = Definitions().At(contentType).Get();
    // A defined type that holds no view gives null; the exceptions are for an undefined type or a
    // view of another kind.
    if (!view) return nullptr;
    auto* popup = dynamic_cast<PopupView*>(view);
    if (!popup) throw ZephyrUtils::InvalidCastError("The view of " + contentType + " is not a PopupView");
    return popup;
}

bool PopupManager::ExistsInQueue(const std::string& contentType) const {
    for (const ViewInfo& info : _waitStackQueue)
        if (info.Params && info.Params->ContentType() == contentType) return true;
    return false;
}

bool PopupManager::IsBlacklisted(const PopupParams* params) const {
    if (!params) return false;
    PanelManager* panels = Nav::Panel();
    PanelView* panel = panels ? panels->ActivePanelView() : nullptr;
    if (!panel) return false;
    // A panel without an entry in the dictionary forbids nothing. If the entry for panel P lists
    // only X, X is held back while P is active and Y is not.
    const ListContainer* list = _panelBlackListDictionary.Find(panel->ContentType);
    return list && list->Contains(params->ContentType());
}

bool PopupManager::ShouldOpen(bool shouldRegisterForPanelOpen) {
    const ViewInfo* front = _waitStackQueue.PeekStack();
    const PopupParams* frontParams = front ? front->Params.get() : nullptr;
    bool parkForPanel = false;
    // ForceShow overrides the blacklist but not the master switch, so it has to be tested before
    // the blacklist and together with ShouldOpenPopup.
    if (ShouldOpenPopup && frontParams && frontParams->ForceShow) return true;
    // The popup on screen can itself be forbidden, for instance after the panel beneath it
    // changed; the gate then stays shut whatever the front entry is, unless that entry forces its
    // way.
    if (ActiveView() && IsBlacklisted(dynamic_cast<const PopupParams*>(ActiveParams().get()))) {
        parkForPanel = true;
    } else {
        // An empty list still passes while the switch is on, because the routine must get through
        // to raise AllPopupsClosed.
        if (!front) return ShouldOpenPopup;
        if (!IsBlacklisted(frontParams)) return ShouldOpenPopup;
        if (!shouldRegisterForPanelOpen) return false;
        parkForPanel = true;
    }
    if (!parkForPanel || !shouldRegisterForPanelOpen) return false;
    // One subscription is enough however often the gate is asked, so a connected hook is kept.
    if (PanelManager* panels = Nav::Panel(); panels && !_panelOpeningHook.IsConnected()) {
        platform::Ref<PopupManager> self(this);
        _panelOpeningHook = panels->Opening.Subscribe([self](const std::string& contentType) {
            if (self) self->PanelOnOpened(contentType);
        });
    }
    // The panel's Opening event now takes over from polling: the routine is stopped here and
    // PanelOnOpened starts a new one.
    if (!_openFromQueueKey.empty() && CoroutineController::IsCoroutineRunning(_openFromQueueKey))
        CoroutineController::StopCoroutine(_openFromQueueKey);
    return false;
}

void PopupManager::PanelOnOpened(const std::string&) {
    // The hook serves one panel opening. Dropping it first lets the new routine subscribe again if
    // the next panel also forbids the front entry.
    _panelOpeningHook.Disconnect();
    StartOpenFromQueue(false);
}

void PopupManager::OnAllPanelAnimationsFinished(bool) {
    PanelManager* panels = Nav::Panel();
    PanelView* panel = panels ? panels->ActivePanelView() : nullptr;
    if (panel && !dynamic_cast<IPanelAnimationsHandler*>(panel))
        throw ZephyrUtils::InvalidCastError("The active panel " + panel->ContentType +
                                            " is not an IPanelAnimationsHandler");
    _animationsHook.Disconnect();
    // Passing true keeps the new routine from checking the animations again and waiting for a
    // second signal.
    StartOpenFromQueue(true);
}

void PopupManager::StartOpenFromQueue(bool skipAnimations) {
    platform::Routine routine = OpenFromQueue(platform::Ref<PopupManager>(this), skipAnimations);
    // The key must be made before the routine is moved away; ShouldOpen uses it later to stop this
    // run.
    _openFromQueueKey = CoroutineController::GenerateKey(routine);
    CoroutineController::StartCoroutine(std::move(routine), std::nullopt, true);
}

// Static and given a Ref because the manager can be destroyed while the routine is suspended; self
// is therefore tested again after the yield.
platform::Routine PopupManager::OpenFromQueue(platform::Ref<PopupManager> self, bool skipAnimations) {
    for (;;) {
        if (!self) co_return;
        // The gate is asked before the yield and its answer used after it, so even an open gate
        // costs one end of frame. Requests registered before then still join the list: of two
        // stack requests A then B, B is at the front when the entry is taken.
        const bool open = self->ShouldOpen(true);
        co_yield platform::EndOfFrame{};
        if (!self) co_return;
        if (open) break;
    }
    PopupManager* manager = self.Get();
    // ShouldOpen does not refuse merely because a popup is active, so that is checked here. Ending
    // is enough, since ContentClosed starts another run.
    if (manager->ActiveView()) co_return;
    if (!skipAnimations) {
        PanelManager* panels = Nav::Panel();
        PanelView* panel = panels ? panels->ActivePanelView() : nullptr;
        if (auto* handler = dynamic_cast<IPanelAnimationsHandler*>(panel);
            handler && !handler->IsAnimationsFinished()) {
            // The old subscription goes first, so that at most one is held and a single finish
            // does not start several runs.
            manager->_animationsHook.Disconnect();
            manager->_animationsHook = handler->AllAnimationsFinished().Subscribe([self](bool isSkipped) {
                if (self) self->OnAllPanelAnimationsFinished(isSkipped);
            });
            co_return;
        }
    }
    // Taken only now, after the waits, so the entry is whichever is at the front at this moment.
    // An empty list, for example after EmptyQueue, leads to AllPopupsClosed.
    if (std::optional<ViewInfo> entry = manager->_waitStackQueue.Pop()) {
        if (entry->Restore)
            manager->Restore(*entry);
        else
            manager->Open(entry->Params);
    } else {
        manager->AllPopupsClosed.Raise();
    }
}

void PopupManager::ContentOpened() {
    // The type and the view are read before the base call, which may change what is active.
    const std::string contentType = ActiveParams() ? ActiveParams()->ContentType() : std::string();
    const bool hadView = ActiveView() != nullptr;
    ContentManagerBase::ContentOpened();
    if (hadView) PopupOpened.Raise(contentType);
}

void PopupManager::ContentClosed(bool isSuccess) {
    const bool hadView = ActiveView() != nullptr;
    const std::string contentType = ActiveParams() ? ActiveParams()->ContentType() : std::string();
    ContentManagerBase::ContentClosed(isSuccess);
    // Without an active view there was no popup to report, so neither the event nor a new run
    // follows.
    if (!hadView) return;
    PopupClosed.Raise(contentType);
    platform::Ref<PopupManager> self(this);
    // The next popup waits until after a fixed update, outside the closing view's call. Without
    // this restart, waiting entries would stay until something else started the routine.
    CoroutineController::DoAfterFixedUpdate([self] {
        if (self) self->StartOpenFromQueue(false);
    });
}

}  // namespace ZephyrNavigation
