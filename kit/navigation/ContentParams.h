#pragma once

#include <functional>
#include <memory>
#include <string>

namespace ZephyrNavigation {

// What is passed to open a view.
class ContentParams {
public:
    ContentParams() = default;
    explicit ContentParams(std::string contentType) : _contentType(std::move(contentType)) {}
    virtual ~ContentParams() = default;

    const std::string& ContentType() const { return _contentType; }
    void SetContentType(std::string contentType) { _contentType = std::move(contentType); }

    // Called with the view's success flag when it reports it has closed.
    std::function<void(bool)> CloseCallback;
    // Called when the view reports it has finished opening.
    std::function<void()> OpenCallback;

private:
    std::string _contentType;
};

// Parameters of a panel. Subclasses derive from PanelParamsOf<Self> so that a shallow copy
// keeps their own fields.
class PanelParams : public ContentParams {
public:
    explicit PanelParams(std::string contentType) : ContentParams(std::move(contentType)) {}

    // A field-by-field copy of the same concrete class.
    virtual std::shared_ptr<PanelParams> CreateShallowCopy() const { return std::make_shared<PanelParams>(*this); }
};

template <typename Derived>
class PanelParamsOf : public PanelParams {
public:
    using PanelParams::PanelParams;
    std::shared_ptr<PanelParams> CreateShallowCopy() const override {
        return std::make_shared<Derived>(static_cast<const Derived&>(*this));
    }
};

}  // namespace ZephyrNavigation
