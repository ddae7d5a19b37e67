/*
 * Builds an engine with the three navigation managers and records what the popup manager reports.
 * A test adds views through the Add helpers, which register an inactive object under a type name,
 * then sends requests to `popups` and advances time with Run or Frames. The subscriptions made in
 * the constructor fill `opened`, `openingFrames` and `fullyOpen`, and RunClosingEachPopup reads
 * `fullyOpen` to decide when a close may be sent.
 */
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/navigation/Nav.h"
#include "kit/navigation/OverlayManager.h"
#include "kit/navigation/PanelManager.h"
#include "kit/navigation/PopupManager.h"
#include "kit/navigation/PopupView.h"
#include "kit/navigation/SimpleOverlays.h"
#include "platform/core/Log.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"

namespace navtest {

// A plain popup; `closeButton` adds a close button on a child object.
struct TestPopup : ZephyrNavigation::PopupView {};
struct OtherPopup : ZephyrNavigation::PopupView {};
struct TestPanel : ZephyrNavigation::PanelView {
    void Open(std::shared_ptr<ZephyrNavigation::PanelParams> params) override { PanelView::Open(std::move(params)); }
};

// An engine with a panel, popup and overlay manager, and helpers to add views.
struct NavigationFixture : ::testing::Test {
    static constexpr float Frame = 1.0f / 60.0f;

    NavigationFixture() {
        auto& nav = platform::GameObject::Create("Navigation");
        panels = &nav.AddComponent<ZephyrNavigation::PanelManager>();
        popups =
            &platform::GameObject::Create("Popups", &nav.transform()).AddComponent<ZephyrNavigation::PopupManager>();
        overlays = &platform::GameObject::Create("Overlays", &nav.transform())
                        .AddComponent<ZephyrNavigation::OverlayManager>();
        // Type and frame number are pushed together, so one index into `opened` and
        // `openingFrames` describes the same opening.
        popups->Opening.Subscribe([this](const std::string& type) {
            opened.push_back(type);
            openingFrames.push_back(platform::Time::frameCount());
        });
        // Holds a type only from the end of its opening until the next close starts; empty means
        // that no popup is ready to be closed.
        popups->Opened.Subscribe([this](const std::string& type) { fullyOpen = type; });
        popups->Closing.Subscribe([this](const std::string&) { fullyOpen.clear(); });
    }

    template <typename T = TestPopup>
    T& AddPopup(const std::string& type, bool closeButton = false) {
        auto& go = platform::GameObject::Create("Popup" + type);
        // Deactivated before the view is added, so the popup stays hidden until the manager opens
        // it.
        go.SetActive(false);
        auto& view = go.AddComponent<T>();
        view.ContentType = type;
        if (closeButton) {
            auto& button = platform::GameObject::Create("Close", &go.transform());
            view.CloseButton = &button.AddComponent<platform::Button>();
        }
        // The definition key and the view's ContentType are the same string, which is why
        // ActivePopup can be compared with the name given to Register.
        popups->AddDefinition(type, platform::Ref<ZephyrNavigation::ContentBase>(&view));
        return view;
    }

    template <typename T = TestPanel>
    T& AddPanel(const std::string& type) {
        auto& go = platform::GameObject::Create("Panel" + type);
        go.SetActive(false);
        auto& view = go.AddComponent<T>();
        view.ContentType = type;
        panels->AddDefinition(type, platform::Ref<ZephyrNavigation::ContentBase>(&view));
        return view;
    }

    template <typename T = ZephyrNavigation::LoadingOverlay>
    T& AddOverlay(const std::string& type) {
        auto& go = platform::GameObject::Create("Overlay" + type);
        go.SetActive(false);
        auto& view = go.AddComponent<T>();
        view.ContentType = type;
        overlays->AddDefinition(type, platform::Ref<ZephyrNavigation::ContentBase>(&view));
        return view;
    }

    // Takes a duration, while Frames below takes an exact frame count for tests that depend on
    // single frames.
    void Run(float seconds) { engine.RunFor(seconds, Frame); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.RunFrame(Frame);
    }
    std::string ActivePopup() const {
        auto* view = popups->ActiveView();
        // With no active popup the result is an empty string, so tests can compare it without a
        // null check.
        return view ? view->ContentType : std::string();
    }
    // Runs until the active popup has finished opening, then closes it; repeats for `seconds`.
    void RunClosingEachPopup(float seconds) {
        for (float t = 0; t < seconds; t += Frame) {
            engine.RunFrame(Frame);
            // The Opened event sets `fullyOpen` during RunFrame. Clearing it before Close keeps
            // the next frames from closing the same popup again while its closing animation runs.
            if (!fullyOpen.empty() && ActivePopup() == fullyOpen) {
                fullyOpen.clear();
                popups->Close();
            }
        }
    }

    // Two views of one class fill the logs with the type table's complaint; tests read the lines.
    platform::LogCapture logs;
    // Declared after `logs`, so it is built once the capture exists and destroyed before the
    // capture goes away.
    platform::Engine engine;
    // The managers are components of objects created in the constructor; these pointers do not own
    // them.
    ZephyrNavigation::PanelManager* panels = nullptr;
    ZephyrNavigation::PopupManager* popups = nullptr;
    ZephyrNavigation::OverlayManager* overlays = nullptr;
    std::vector<std::string> opened;
    std::vector<uint64_t> openingFrames;
    std::string fullyOpen;
};

}  // namespace navtest
