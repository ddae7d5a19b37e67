/*
 * Builds the three kinds of debug option. Each factory fills the common fields through one helper
 * and then sets just the callbacks its kind uses; the rest stay empty, so code that uses an option
 * has to go by its kind and test a callback before calling it.
 */
#include "platform/debugpanel/DebugOption.h"

namespace platform {

namespace {
DebugOption Named(std::string name, std::string category, std::string label, int sort, DebugOptionKind kind) {
    DebugOption o;
    o.Name = std::move(name);
    o.Category = std::move(category);
    o.Label = std::move(label);
    o.Sort = sort;
    o.Kind = kind;
    return o;
}
}  // namespace

DebugOption DebugOption::Integer(std::string name, std::string category, std::string label,
                                 std::function<int32_t()> get, std::function<void(int32_t)> set, int sort) {
    DebugOption o = Named(std::move(name), std::move(category), std::move(label), sort, DebugOptionKind::Integer);
    o.GetInt = std::move(get);
    // An empty setter is accepted and is what makes IsReadOnly() answer true for an integer.
    o.SetInt = std::move(set);
    return o;
}

DebugOption DebugOption::Text(std::string name, std::string category, std::string label,
                              std::function<std::string()> get, int sort) {
    DebugOption o = Named(std::move(name), std::move(category), std::move(label), sort, DebugOptionKind::Text);
    o.GetText = std::move(get);
    return o;
}

DebugOption DebugOption::Action(std::string name, std::string category, std::string label, std::function<void()> invoke,
                                int sort) {
    // IsReadOnly() is true for an action as well, so it can't tell whether the button works.
    DebugOption o = Named(std::move(name), std::move(category), std::move(label), sort, DebugOptionKind::Action);
    o.Invoke = std::move(invoke);
    return o;
}

}  // namespace platform
