/*
 * Converts between layer numbers and names through one fixed table, where a name's position is its
 * layer number. GetMask builds on NameToLayer to turn a list of names into bits.
 */
#include "platform/scene/Layers.h"

#include <array>

namespace platform {

namespace {
// Order matters: moving an entry renumbers its layer and changes the bit it has in every
// LayerMask. The empty entries hold their places, so "Water" stays 4 and "Ground" stays 8.
constexpr std::array<std::string_view, Layers::Count> kNames = {"Default",
                                                                "TransparentFX",
                                                                "Ignore Raycast",
                                                                "",
                                                                "Water",
                                                                "UI",
                                                                "",
                                                                "",
                                                                "Ground",
                                                                "Wall",
                                                                "ClimbWall",
                                                                "Paintable",
                                                                "Brick",
                                                                "Character",
                                                                "Trigger",
                                                                "Separator",
                                                                "Finish",
                                                                "Canvas",
                                                                "Skin",
                                                                "",
                                                                "",
                                                                "",
                                                                "",
                                                                "",
                                                                "",
                                                                "",
                                                                "",
                                                                "",
                                                                "",
                                                                "",
                                                                "",
                                                                ""};
}  // namespace

int Layers::NameToLayer(std::string_view name) {
    // Without this test an empty name would match the first unnamed slot, 3. Other names must
    // match exactly, including case.
    if (name.empty()) return -1;
    for (int i = 0; i < Count; ++i)
        if (kNames[static_cast<size_t>(i)] == name) return i;
    return -1;
}

std::string Layers::LayerToName(int layer) {
    // Checked before indexing. An out-of-range number and an unnamed slot both give empty text, so
    // the caller cannot tell them apart.
    if (layer < 0 || layer >= Count) return {};
    return std::string(kNames[static_cast<size_t>(layer)]);
}

LayerMask LayerMask::GetMask(std::initializer_list<std::string_view> names) {
    uint32_t bits = 0;
    for (auto n : names)
        if (int l = Layers::NameToLayer(n); l >= 0) bits |= 1u << l;
    return LayerMask(bits);
}

}  // namespace platform
