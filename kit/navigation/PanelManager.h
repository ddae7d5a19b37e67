#pragma once

#include <memory>
#include <string>

#include "kit/navigation/ContentManagerBase.h"
#include "kit/navigation/PanelView.h"

namespace ZephyrNavigation {

// Holds the one full-screen panel that is shown.
class PanelManager : public ContentManagerBase {
public:
    // Hides the base logger: every panel message is written as "[PanelManager] ...".
    ZephyrLog::ZepLog Log{"PanelManager", ZephyrLog::DebugLevels::Info};

    // The panel that closed last.
    PanelView* PreviousPanelView() const { return _previousPanelView.Get(); }
    // The active view as a panel; throws ZephyrUtils::InvalidCastError when it is another kind.
    PanelView* ActivePanelView() const;

    ContentBase* Open(const std::string& contentType);
    // Opens a panel when none is active; returns it, or null.
    virtual ContentBase* Open(const std::shared_ptr<PanelParams>& params);
    // Replaces the active panel: the new one opens one fixed step of real time after the old
    // one closed (at once when none is shown). Nothing happens when it is already shown.
    void ChangePanel(const std::string& contentType);
    void ChangePanel(const std::shared_ptr<PanelParams>& params);
    // The defined view as a panel (null for a view of another kind); throws
    // std::invalid_argument for an undefined content type.
    PanelView* GetPanelView(const std::string& contentType);

    void Close() override;
    std::string TypeName() const override { return "PanelManager"; }

protected:
    void ContentClosed(bool isSuccess) override;

private:
    platform::Ref<PanelView> _previousPanelView;
};

}  // namespace ZephyrNavigation
