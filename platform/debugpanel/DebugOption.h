#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Event.h"

namespace platform {

enum class DebugOptionKind { Integer, Text, Action };

// One member of an options container as the debug panel shows it: an integer (editable when
// it has a setter), a read-only text, or an action button.
struct DebugOption {
    // The member's own name; stable, unique within its container.
    std::string Name;
    std::string Category;
    std::string Label;
    // Sort position inside the category; members without one sort as 0, then in declaration order.
    int Sort = 0;
    DebugOptionKind Kind = DebugOptionKind::Text;
    std::function<int32_t()> GetInt;
    std::function<void(int32_t)> SetInt;
    std::function<std::string()> GetText;
    std::function<void()> Invoke;

    bool IsReadOnly() const { return Kind != DebugOptionKind::Integer || !SetInt; }

    static DebugOption Integer(std::string name, std::string category, std::string label, std::function<int32_t()> get,
                               std::function<void(int32_t)> set, int sort = 0);
    static DebugOption Text(std::string name, std::string category, std::string label, std::function<std::string()> get,
                            int sort = 0);
    static DebugOption Action(std::string name, std::string category, std::string label, std::function<void()> invoke,
                              int sort = 0);
};

// A container of options, described member by member in declaration order. A container may
// announce changes of its values through PropertyChanged (with the member name).
class DebugOptionsContainer {
public:
    virtual ~DebugOptionsContainer() = default;
    virtual std::vector<DebugOption> Options() const = 0;

    Event<const std::string&> PropertyChanged;

protected:
    void OnPropertyChanged(const std::string& name) { PropertyChanged.Raise(name); }
};

}  // namespace platform
