#pragma once

#include <memory>

#include "kit/navigation/ContentBase.h"

namespace ZephyrNavigation {

// A full-screen panel view.
class PanelView : public ContentBase {
public:
    using ContentBase::Open;
    // Concrete panels override this to prepare their content, then call this base version.
    virtual void Open(std::shared_ptr<PanelParams> params);

    // Stores params, then opens through the virtual Open.
    void OpenPanel(std::shared_ptr<PanelParams> params);
    // Closes (hides), then reports the close.
    void ClosePanel();
    // A shallow copy of the current parameters (null before the first open).
    std::shared_ptr<PanelParams> GetParameters() const;

protected:
    const std::shared_ptr<PanelParams>& Parameters() const { return _panelParams; }

    std::shared_ptr<PanelParams> _panelParams;
};

}  // namespace ZephyrNavigation
