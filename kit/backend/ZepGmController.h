/*
 * Gives the game its concrete backend controller: it supplies a type name and passes each
 * lifecycle hook on to ZepGmControllerBase, which does the work.
 */
#pragma once

#include "kit/backend/ZepGmControllerBase.h"

namespace ZephyrGames {

// The game's backend controller; the start-up scene holds exactly one.
class ZepGmController : public ZephyrGM::ZepGmControllerBase {
public:
    using ZephyrGM::ZepGmControllerBase::ZepGmControllerBase;

    std::string TypeName() const override { return "ZepGmController"; }

protected:
    // Keep the base call: it builds the ZepGm facade that OnBegin relies on.
    void OnAwake() override { ZepGmControllerBase::OnAwake(); }
    void OnAppPause(bool paused) override { ZepGmControllerBase::OnAppPause(paused); }
    void OnAppFocus(bool focused) override { ZepGmControllerBase::OnAppFocus(focused); }
    void OnQualitySettingsApplied(int qualitySetting) override {
        ZepGmControllerBase::OnQualitySettingsApplied(qualitySetting);
    }
};

}  // namespace ZephyrGames
