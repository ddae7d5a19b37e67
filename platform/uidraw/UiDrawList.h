#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/math/Color.h"
#include "platform/math/Rect.h"
#include "platform/math/Vector.h"
#include "platform/texture/Texture2D.h"

namespace platform {

// Screen-space triangles built by the UI layer each frame and drawn by the renderer over the 3D
// scene. Positions are window pixels, origin bottom left; the shader multiplies colour by texture.
struct UiVertex {
    Vector2 position;
    Vector2 uv;
    Color32 color;
};

struct UiDrawCommand {
    std::shared_ptr<Texture2D> texture;  // none draws plain colour
    uint32_t firstIndex = 0;
    uint32_t indexCount = 0;
    std::optional<Rect> clip;  // scissor rectangle in window pixels
};

struct UiDrawList {
    std::vector<UiVertex> vertices;
    std::vector<uint32_t> indices;
    std::vector<UiDrawCommand> commands;

    void Clear() {
        vertices.clear();
        indices.clear();
        commands.clear();
    }
    // The command the next triangles go to: the last one when texture and clip match, else a new one.
    UiDrawCommand& CommandFor(const std::shared_ptr<Texture2D>& texture, const std::optional<Rect>& clip) {
        if (commands.empty() || commands.back().texture != texture || commands.back().clip != clip)
            commands.push_back({texture, static_cast<uint32_t>(indices.size()), 0, clip});
        return commands.back();
    }
    // Appends triangles, merging with the last command when texture and clip match.
    void Add(const std::shared_ptr<Texture2D>& texture, const std::optional<Rect>& clip, const UiVertex* v,
             size_t vertexCount, const uint32_t* idx, size_t indexCount) {
        CommandFor(texture, clip);
        uint32_t base = static_cast<uint32_t>(vertices.size());
        vertices.insert(vertices.end(), v, v + vertexCount);
        for (size_t i = 0; i < indexCount; ++i) indices.push_back(base + idx[i]);
        commands.back().indexCount += static_cast<uint32_t>(indexCount);
    }
    void AddQuad(const std::shared_ptr<Texture2D>& texture, const std::optional<Rect>& clip, Rect r, Rect uv,
                 Color32 color) {
        UiVertex v[4] = {{{r.xMin(), r.yMin()}, {uv.xMin(), uv.yMin()}, color},
                         {{r.xMax(), r.yMin()}, {uv.xMax(), uv.yMin()}, color},
                         {{r.xMax(), r.yMax()}, {uv.xMax(), uv.yMax()}, color},
                         {{r.xMin(), r.yMax()}, {uv.xMin(), uv.yMax()}, color}};
        const uint32_t idx[6] = {0, 1, 2, 0, 2, 3};
        Add(texture, clip, v, 4, idx, 6);
    }
};

}  // namespace platform
