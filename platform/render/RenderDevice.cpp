/*
 * Draws a FrameDrawList with OpenGL into an offscreen target, which Present then copies to the
 * window and ReadTarget copies into a texture. The constructor needs a current GL context; it
 * builds the shader programs, uploads the fixed primitive meshes and prepares refillable buffers
 * for sprites and UI. Draw runs the passes in a fixed order: clear, sky, shadow map, meshes,
 * sprites, UI. Each pass sets the GL state it depends on. Textures are uploaded on first use by
 * Bind, and the handle is kept both in the texture and in the device's table so that either can be
 * destroyed first.
 */
#include "platform/render/RenderDevice.h"

#include <epoxy/gl.h>

#include <array>
#include <cstddef>
#include <stdexcept>

#include "platform/core/Log.h"

namespace platform {

namespace {

// Counts constructions that got past the single-device check, even if setup then threw; g_live
// counts only devices that finished setup and still exist.
int g_created = 0;
int g_live = 0;
// The one live device. The static release hook reaches the instance through it, and the
// constructor uses it to refuse a second one.
RenderDevice* g_device = nullptr;

// The attribute locations must match the pointers the constructor sets up for MeshVertex. The
// normal is not unit length here; the fragment shader normalises it after interpolation.
const char* kLitVs = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
uniform mat4 uMvp;
uniform mat4 uLightMvp;
uniform mat3 uNormalMat;
out vec3 vNormal;
out vec2 vUv;
out vec4 vLightPos;
void main() {
    gl_Position = uMvp * vec4(aPos, 1.0);
    vNormal = uNormalMat * aNormal;
    vUv = aUv;
    vLightPos = uLightMvp * vec4(aPos, 1.0);
})";

// uLightDir points the way the light travels, hence the minus sign. Shadow dims only the direct
// light, never the ambient part, and points outside the map count as lit. The bias grows as light
// grazes the surface: 0.0004 when facing it, 0.00095 at nd 0.5, 0.0015 near the edge. Faces turned
// away skip the lookup, since nd is already 0. Emission is added to unlit surfaces too.
const char* kLitFs = R"(#version 330 core
in vec3 vNormal;
in vec2 vUv;
in vec4 vLightPos;
uniform sampler2D uTex;
uniform sampler2DShadow uShadowMap;
uniform vec4 uColor;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uEmission;
uniform int uUnlit;
uniform int uShadows;
out vec4 oColor;
// Share of the light reaching this point; the map's linear comparison filter softens the edge.
float Lit(float nd) {
    if (uShadows == 0) return 1.0;
    vec3 p = vLightPos.xyz / vLightPos.w * 0.5 + 0.5;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    float bias = mix(0.0015, 0.0004, nd);
    return texture(uShadowMap, vec3(p.xy, p.z - bias));
}
void main() {
    vec4 base = texture(uTex, vUv) * uColor;
    vec3 rgb = base.rgb;
    if (uUnlit == 0) {
        float nd = max(dot(normalize(vNormal), -uLightDir), 0.0);
        float lit = nd > 0.0 ? Lit(nd) : 1.0;
        rgb = base.rgb * (uAmbient + uLightColor * nd * lit);
    }
    oColor = vec4(rgb + uEmission, base.a);
})";

// Reads just the position from the mesh vertex arrays; the matrix it receives is the light's, not
// the camera's.
const char* kDepthVs = R"(#version 330 core
layout(location = 0) in vec3 aPos;
uniform mat4 uMvp;
void main() { gl_Position = uMvp * vec4(aPos, 1.0); })";

// Empty because the shadow pass writes depth alone, which the GPU does without shader output.
const char* kDepthFs = R"(#version 330 core
void main() {})";

const char* kSpriteVs = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
out vec2 vUv;
out vec4 vColor;
void main() {
    gl_Position = uViewProj * vec4(aPos, 1.0);
    vUv = aUv;
    vColor = aColor;
})";

// Turns window pixels into clip space, with y = 0 at the bottom edge. On an 800 pixel wide screen
// x = 600 becomes 600 / 800 * 2 - 1 = 0.5.
const char* kUiVs = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
    gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, 0.0, 1.0);
    vUv = aUv;
    vColor = aColor;
})";

// Serves both the sprite and the UI program, so both vertex shaders must output vUv and vColor
// under these names.
const char* kTexturedFs = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTex;
out vec4 oColor;
void main() { oColor = texture(uTex, vUv) * vColor; })";

// Makes one triangle that covers the screen without a vertex buffer. Vertices 0, 1 and 2 give p =
// (0,0), (2,0) and (0,2), which land at (-1,-1), (3,-1) and (-1,3). vHeight therefore runs from 0
// at the bottom edge to 1 at the top.
const char* kSkyVs = R"(#version 330 core
out float vHeight;
void main() {
    vec2 p = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2);
    vHeight = p.y;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
})";

const char* kSkyFs = R"(#version 330 core
in float vHeight;
uniform vec4 uTop;
uniform vec4 uBottom;
out vec4 oColor;
void main() { oColor = vec4(mix(uBottom.rgb, uTop.rgb, clamp(vHeight, 0.0, 1.0)), 1.0); })";

// Returns a shader the caller must delete. On failure it deletes the shader itself and throws with
// the driver's log, cut to what fits the buffer.
GLuint Compile(GLenum type, const char* src) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        std::array<char, 2048> log{};
        glGetShaderInfoLog(s, static_cast<GLsizei>(log.size()), nullptr, log.data());
        glDeleteShader(s);
        throw std::runtime_error(std::string("shader compile failed: ") + log.data());
    }
    return s;
}

void Uniform(GLint loc, const Color& c) { glUniform4f(loc, c.r, c.g, c.b, c.a); }
void Uniform3(GLint loc, const Color& c) { glUniform3f(loc, c.r, c.g, c.b); }

}  // namespace

struct RenderDevice::Program {
    GLuint id = 0;
    Program(const char* vs, const char* fs) {
        GLuint v = Compile(GL_VERTEX_SHADER, vs);
        GLuint f = Compile(GL_FRAGMENT_SHADER, fs);
        id = glCreateProgram();
        glAttachShader(id, v);
        glAttachShader(id, f);
        glLinkProgram(id);
        // A shader that is still attached is only marked for deletion and goes away with the
        // program.
        glDeleteShader(v);
        glDeleteShader(f);
        GLint ok = 0;
        glGetProgramiv(id, GL_LINK_STATUS, &ok);
        if (!ok) {
            std::array<char, 2048> log{};
            glGetProgramInfoLog(id, static_cast<GLsizei>(log.size()), nullptr, log.data());
            // The destructor does not run when a constructor throws, so the program has to be
            // deleted here.
            glDeleteProgram(id);
            throw std::runtime_error(std::string("shader link failed: ") + log.data());
        }
    }
    ~Program() { glDeleteProgram(id); }
    // Gives -1 for a name the linked program does not use, and GL ignores uniform calls on -1.
    GLint Loc(const char* name) const { return glGetUniformLocation(id, name); }
};

int RenderDevice::CreatedCount() { return g_created; }
int RenderDevice::LiveCount() { return g_live; }

RenderDevice::RenderDevice() {
    // Checked before anything is counted or created, so a refused second device leaves the first
    // one untouched.
    if (g_device) throw std::logic_error("RenderDevice: one device at a time, and one already exists");
    ++g_created;
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    // glGetString may return null, and a std::string must not be built from that.
    _renderer = renderer ? renderer : "unknown";
    _version = version ? version : "unknown";

    _lit = std::make_unique<Program>(kLitVs, kLitFs);
    _sprite = std::make_unique<Program>(kSpriteVs, kTexturedFs);
    _ui = std::make_unique<Program>(kUiVs, kTexturedFs);
    _sky = std::make_unique<Program>(kSkyVs, kSkyFs);
    _depth = std::make_unique<Program>(kDepthVs, kDepthFs);

    // The 5 stands for the primitive types and is repeated in the loop and the destructor; these
    // and the member arrays must change together. The array index is the PrimitiveType value.
    glGenVertexArrays(5, _meshVao);
    glGenBuffers(5, _meshVbo);
    glGenBuffers(5, _meshEbo);
    for (int i = 0; i < 5; ++i) {
        const Mesh& mesh = Primitives::Get(static_cast<PrimitiveType>(i));
        glBindVertexArray(_meshVao[i]);
        glBindBuffer(GL_ARRAY_BUFFER, _meshVbo[i]);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.vertices.size() * sizeof(MeshVertex)),
                     mesh.vertices.data(), GL_STATIC_DRAW);
        // The vertex array remembers the element buffer bound while it is active, and the pointer
        // calls below remember the vertex buffer. That is why drawing a mesh later needs only its
        // vertex array bound.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _meshEbo[i]);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(uint32_t)),
                     mesh.indices.data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                              reinterpret_cast<void*>(offsetof(MeshVertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                              reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                              reinterpret_cast<void*>(offsetof(MeshVertex, uv)));
        _meshIndexCount[i] = static_cast<uint32_t>(mesh.indices.size());
    }

    // Sprites and UI share this layout: position at offset 0, then uv, then colour. They differ in
    // the position's size, 3 floats against 2. The buffers get their contents at draw time.
    auto makeDynamic = [](GLuint& vao, GLuint& vbo, GLuint& ebo, int posSize, GLsizei stride, size_t uvOffset,
                          size_t colorOffset) {
        glGenVertexArrays(1, &vao);
        glGenBuffers(1, &vbo);
        glGenBuffers(1, &ebo);
        glBindVertexArray(vao);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, posSize, GL_FLOAT, GL_FALSE, stride, nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(uvOffset));
        glEnableVertexAttribArray(2);
        // Colour arrives as four bytes and is scaled to 0 to 1, so 255 reaches the shader as 1.0.
        glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(colorOffset));
    };
    makeDynamic(_spriteVao, _spriteVbo, _spriteEbo, 3, sizeof(SpriteVertex), offsetof(SpriteVertex, uv),
                offsetof(SpriteVertex, color));
    makeDynamic(_uiVao, _uiVbo, _uiEbo, 2, sizeof(UiVertex), offsetof(UiVertex, uv), offsetof(UiVertex, color));
    // The core profile refuses to draw without a vertex array bound, even when the shader reads no
    // attributes, as in the sky pass.
    glGenVertexArrays(1, &_emptyVao);
    glBindVertexArray(0);

    // Set only after everything that can throw during setup, so a failed constructor does not
    // leave g_device pointing at a dead object.
    g_device = this;
    ++g_live;
    Texture2D::SetGpuReleaseHook(&RenderDevice::ReleaseHook);
    // An error here is logged and setup still counts as done.
    if (GLenum err = glGetError(); err != GL_NO_ERROR)
        Log::Warning("RenderDevice: GL error " + std::to_string(err) + " while setting up");
}

RenderDevice::~RenderDevice() {
    // Textures outlive the device: make them upload again to whatever device comes next.
    for (auto& [handle, tex] : _textures) {
        GLuint h = handle;
        glDeleteTextures(1, &h);
        // A zero handle makes Bind create a new GL texture, and revision 0 marks it as not
        // uploaded yet.
        tex->gpuHandle = 0;
        tex->gpuRevision = 0;
    }
    _textures.clear();
    // From here on a dying texture has no device to report to.
    Texture2D::SetGpuReleaseHook(nullptr);
    // All these deletions need the GL context still current, so the device must be destroyed
    // before its context.
    _lit.reset();
    _sprite.reset();
    _ui.reset();
    _sky.reset();
    _depth.reset();
    // The shadow map and the frame target are created on first use and may never have existed.
    if (_shadowFbo) glDeleteFramebuffers(1, &_shadowFbo);
    if (_shadowTex) glDeleteTextures(1, &_shadowTex);
    glDeleteVertexArrays(5, _meshVao);
    glDeleteBuffers(5, _meshVbo);
    glDeleteBuffers(5, _meshEbo);
    GLuint vaos[] = {_spriteVao, _uiVao, _emptyVao};
    glDeleteVertexArrays(3, vaos);
    GLuint bufs[] = {_spriteVbo, _spriteEbo, _uiVbo, _uiEbo};
    glDeleteBuffers(4, bufs);
    if (_fbo) glDeleteFramebuffers(1, &_fbo);
    if (_colorTex) glDeleteTextures(1, &_colorTex);
    if (_depthRb) glDeleteRenderbuffers(1, &_depthRb);
    g_device = nullptr;
    --g_live;
}

// Static, so it can be installed as a plain function; it does nothing when no device is alive.
void RenderDevice::ReleaseHook(uint32_t handle) {
    if (g_device) g_device->ReleaseTexture(handle);
}

void RenderDevice::ReleaseTexture(uint32_t handle) {
    // Handles that are not in the table are ignored, so only textures created by Bind are deleted
    // here.
    if (_textures.erase(handle) == 0) return;
    GLuint h = handle;
    glDeleteTextures(1, &h);
}

uint32_t RenderDevice::Bind(Texture2D* texture, int unit) {
    // Items without a texture still run a shader that samples one, so a built-in texture stands
    // in.
    if (!texture) texture = BuiltinTextures::White().get();
    glActiveTexture(GL_TEXTURE0 + unit);
    if (texture->gpuHandle == 0) {
        GLuint h = 0;
        glGenTextures(1, &h);
        texture->gpuHandle = h;
        texture->gpuRevision = 0;
        // The table holds a plain pointer, which the destructor writes through. A texture must
        // therefore be released through the hook before it goes away.
        _textures[h] = texture;
    }
    glBindTexture(GL_TEXTURE_2D, texture->gpuHandle);
    // Pixels, filter and wrap mode are all sent again when the revision differs. A changed
    // filterMode alone takes effect only with the next revision. A texture whose revision were 0
    // would look already uploaded.
    if (texture->gpuRevision != texture->Revision()) {
        GLint filter = texture->filterMode == FilterMode::Point ? GL_NEAREST : GL_LINEAR;
        GLint wrap = texture->wrapMode == WrapMode::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
        // Must be set, because GL's default minifying filter expects mipmaps and a texture without
        // them cannot be sampled properly.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture->width(), texture->height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     texture->GetPixels32().data());
        texture->gpuRevision = texture->Revision();
    }
    return texture->gpuHandle;
}

void RenderDevice::EnsureTarget(int w, int h) {
    // A window can shrink to nothing, but the target keeps at least one pixel each way.
    w = std::max(w, 1);
    h = std::max(h, 1);
    if (_fbo && w == _targetW && h == _targetH) return;
    if (!_fbo) {
        glGenFramebuffers(1, &_fbo);
        glGenTextures(1, &_colorTex);
        glGenRenderbuffers(1, &_depthRb);
    }
    glBindTexture(GL_TEXTURE_2D, _colorTex);
    // A resize gives the same GL objects new storage, so the names stay valid and only the
    // contents are lost.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glBindRenderbuffer(GL_RENDERBUFFER, _depthRb);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, _fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, _colorTex, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, _depthRb);
    // An incomplete target is logged and drawing carries on.
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        Log::Error("RenderDevice: the frame target of " + std::to_string(w) + "x" + std::to_string(h) +
                   " is incomplete");
    _targetW = w;
    _targetH = h;
    // The new storage has undefined contents, so ReadTarget returns nothing until the next Draw
    // has finished.
    _drewFrame = false;
}

void RenderDevice::Draw(const FrameDrawList& frame, int targetWidth, int targetHeight) {
    EnsureTarget(targetWidth, targetHeight);
    glBindFramebuffer(GL_FRAMEBUFFER, _fbo);
    glViewport(0, 0, _targetW, _targetH);
    // glClear obeys both the scissor rectangle and the depth mask, so both are reset first;
    // otherwise only part of the target, or no depth at all, would be cleared.
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glClearColor(frame.skyBottom.r, frame.skyBottom.g, frame.skyBottom.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // The clear already painted the bottom colour, so a sky of one colour needs no gradient pass.
    if (!(frame.skyTop == frame.skyBottom)) DrawSky(frame);
    // Without a camera the frame is just the sky and the UI.
    if (frame.hasCamera) {
        if (frame.shadows) {
            DrawShadowMap(frame);
            // The shadow pass leaves its own framebuffer and viewport behind, and the meshes must
            // go to the frame target.
            glBindFramebuffer(GL_FRAMEBUFFER, _fbo);
            glViewport(0, 0, _targetW, _targetH);
        }
        DrawMeshes(frame);
        DrawSprites(frame);
    }
    DrawUi(frame);
    glBindVertexArray(0);
    _drewFrame = true;
}

void RenderDevice::DrawSky(const FrameDrawList& frame) {
    // With the depth test off nothing is written to the depth buffer either, so everything drawn
    // later appears in front of the sky.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glUseProgram(_sky->id);
    Uniform(_sky->Loc("uTop"), frame.skyTop);
    Uniform(_sky->Loc("uBottom"), frame.skyBottom);
    glBindVertexArray(_emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
}

void RenderDevice::EnsureShadowMap(int size) {
    // The map is rebuilt only when the requested size changes.
    if (_shadowFbo && size == _shadowSize) return;
    if (!_shadowFbo) {
        glGenFramebuffers(1, &_shadowFbo);
        glGenTextures(1, &_shadowTex);
    }
    // The shadow map is kept on unit 1, so setting it up does not disturb what is bound on unit 0.
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, _shadowTex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Needed by the sampler2DShadow in the lit shader: a lookup returns the result of comparing
    // depths, 1 where the point is no farther than the stored depth. With linear filtering,
    // neighbouring results blend into values between 0 and 1.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glActiveTexture(GL_TEXTURE0);
    glBindFramebuffer(GL_FRAMEBUFFER, _shadowFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, _shadowTex, 0);
    // The framebuffer has depth only, so GL is told not to expect a colour buffer. The setting
    // belongs to the framebuffer and lasts.
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        Log::Error("RenderDevice: the shadow map of " + std::to_string(size) + " texels is incomplete");
    _shadowSize = size;
}

void RenderDevice::DrawShadowMap(const FrameDrawList& frame) {
    EnsureShadowMap(frame.shadowMapSize);
    glBindFramebuffer(GL_FRAMEBUFFER, _shadowFbo);
    glViewport(0, 0, _shadowSize, _shadowSize);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_BLEND);
    // Faces toward the light are the ones that cast (and half the triangles to draw); the
    // offset keeps lit faces off their own depth.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pushes the stored depth away from the light, more so on slopes. It works together with the
    // small bias in the lit shader.
    glPolygonOffset(1.5f, 3.0f);
    glUseProgram(_depth->id);
    const GLint mvp = _depth->Loc("uMvp");
    // The vertex array is bound again only when the mesh changes, so lists grouped by mesh cost
    // fewer calls.
    int boundMesh = -1;
    // Only the opaque list is drawn, so transparent items cast no shadow whatever their flag says.
    for (const MeshDrawItem& item : frame.opaque) {
        if (!item.castsShadow) continue;
        int m = static_cast<int>(item.mesh);
        if (m != boundMesh) {
            glBindVertexArray(_meshVao[m]);
            boundMesh = m;
        }
        Matrix4x4 full = frame.lightViewProjection * item.model;
        glUniformMatrix4fv(mvp, 1, GL_FALSE, full.m.data());
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(_meshIndexCount[m]), GL_UNSIGNED_INT, nullptr);
    }
    // Switched off again, or the mesh pass would draw with shifted depths.
    glDisable(GL_POLYGON_OFFSET_FILL);
}

void RenderDevice::DrawMeshes(const FrameDrawList& frame) {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);
    glUseProgram(_lit->id);
    const GLint mvp = _lit->Loc("uMvp"), normalMat = _lit->Loc("uNormalMat"), color = _lit->Loc("uColor"),
                emission = _lit->Loc("uEmission"), unlit = _lit->Loc("uUnlit"), lightMvp = _lit->Loc("uLightMvp");
    glUniform1i(_lit->Loc("uTex"), 0);
    // Set even when shadows are off. Left at 0, this sampler would share a unit with uTex, and GL
    // rejects draws where two sampler types use the same unit.
    glUniform1i(_lit->Loc("uShadowMap"), 1);
    glUniform1i(_lit->Loc("uShadows"), frame.shadows ? 1 : 0);
    if (frame.shadows) {
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, _shadowTex);
        glActiveTexture(GL_TEXTURE0);
    }
    Vector3 ld = frame.lightDirection;
    glUniform3f(_lit->Loc("uLightDir"), ld.x, ld.y, ld.z);
    Uniform3(_lit->Loc("uLightColor"), frame.lightColor);
    Uniform3(_lit->Loc("uAmbient"), frame.ambient);

    // Used for both lists; blending and depth writes are set by the code around each call.
    auto drawList = [&](const std::vector<MeshDrawItem>& items) {
        int boundMesh = -1;
        for (const MeshDrawItem& item : items) {
            int m = static_cast<int>(item.mesh);
            if (m != boundMesh) {
                glBindVertexArray(_meshVao[m]);
                boundMesh = m;
            }
            Matrix4x4 full = frame.viewProjection * item.model;
            Matrix4x4 inv = item.model.inverse();
            // Normals go through the inverse transpose so non-uniform scale keeps them perpendicular.
            float n[9] = {inv(0, 0), inv(0, 1), inv(0, 2), inv(1, 0), inv(1, 1),
                          inv(1, 2), inv(2, 0), inv(2, 1), inv(2, 2)};
            glUniformMatrix4fv(mvp, 1, GL_FALSE, full.m.data());
            // Without shadows the shader returns before it looks at the light position, so the
            // matrix can stay stale.
            if (frame.shadows) {
                Matrix4x4 light = frame.lightViewProjection * item.model;
                glUniformMatrix4fv(lightMvp, 1, GL_FALSE, light.m.data());
            }
            // n lists the inverse row by row, and GL reads it column by column, which does the
            // transpose. With x scaled by 2 the inverse holds 0.5, so a normal (1, 1, 0) becomes
            // (0.5, 1, 0) before the shader normalises it.
            glUniformMatrix3fv(normalMat, 1, GL_FALSE, n);
            Uniform(color, item.color);
            Uniform3(emission, item.emission);
            glUniform1i(unlit, item.unlit ? 1 : 0);
            Bind(item.texture);
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(_meshIndexCount[m]), GL_UNSIGNED_INT, nullptr);
        }
    };
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    drawList(frame.opaque);
    if (!frame.transparent.empty()) {
        glEnable(GL_BLEND);
        // Colour is mixed by source alpha, while alpha adds up as coverage: 0.5 drawn over 1 gives
        // 0.5 + 1 * 0.5 = 1, so an opaque background stays opaque.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        // Transparent items are still hidden by opaque ones but do not hide each other. They blend
        // in list order, so the list should run from back to front.
        glDepthMask(GL_FALSE);
        drawList(frame.transparent);
        glDepthMask(GL_TRUE);
    }
}

void RenderDevice::DrawSprites(const FrameDrawList& frame) {
    if (frame.spriteIndices.empty()) return;
    glEnable(GL_DEPTH_TEST);
    // Sprites are visible from both sides, whichever way their triangles wind.
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glUseProgram(_sprite->id);
    glUniformMatrix4fv(_sprite->Loc("uViewProj"), 1, GL_FALSE, frame.viewProjection.m.data());
    glUniform1i(_sprite->Loc("uTex"), 0);
    glBindVertexArray(_spriteVao);
    // Drawing would not need this binding, but the upload below does: a vertex array does not
    // restore the vertex buffer's binding point.
    glBindBuffer(GL_ARRAY_BUFFER, _spriteVbo);
    // Replaces the whole buffer each frame, which lets the driver hand out new storage instead of
    // waiting for the last frame's draws.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(frame.spriteVertices.size() * sizeof(SpriteVertex)),
                 frame.spriteVertices.data(), GL_STREAM_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _spriteEbo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(frame.spriteIndices.size() * sizeof(uint32_t)),
                 frame.spriteIndices.data(), GL_STREAM_DRAW);
    for (const SpriteBatch& b : frame.spriteBatches) {
        if (b.indexCount == 0) continue;
        // Additive batches add their colour, scaled by alpha, to what is there and leave the
        // target's alpha alone. The mode is chosen for each batch, so both kinds can alternate in
        // one list.
        if (b.additive)
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
        else
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        Bind(b.texture);
        // GL wants a byte offset: a batch that starts at index 6 begins at byte 24.
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.indexCount), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(static_cast<uintptr_t>(b.firstIndex) * sizeof(uint32_t)));
    }
    glDepthMask(GL_TRUE);
}

void RenderDevice::DrawUi(const FrameDrawList& frame) {
    const UiDrawList* ui = frame.ui;
    // The size check also protects the divisions by the frame's width and height further down.
    if (!ui || ui->indices.empty() || frame.width <= 0 || frame.height <= 0) return;
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(_ui->id);
    // The UI is laid out in the frame's size, not the target's; the viewport does the scaling.
    glUniform2f(_ui->Loc("uScreen"), static_cast<float>(frame.width), static_cast<float>(frame.height));
    glUniform1i(_ui->Loc("uTex"), 0);
    glBindVertexArray(_uiVao);
    glBindBuffer(GL_ARRAY_BUFFER, _uiVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(ui->vertices.size() * sizeof(UiVertex)), ui->vertices.data(),
                 GL_STREAM_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _uiEbo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(ui->indices.size() * sizeof(uint32_t)),
                 ui->indices.data(), GL_STREAM_DRAW);
    // Clip rectangles are in window pixels; the target may be at another resolution.
    const float sx = static_cast<float>(_targetW) / static_cast<float>(frame.width);
    const float sy = static_cast<float>(_targetH) / static_cast<float>(frame.height);
    // With the depth test off, commands cover each other in list order, the last on top.
    for (const UiDrawCommand& cmd : ui->commands) {
        if (cmd.indexCount == 0) continue;
        // GL would read beyond the index buffer, so the command is dropped and the rest of the UI
        // is still drawn.
        if (cmd.firstIndex + cmd.indexCount > ui->indices.size()) {
            Log::Warning("RenderDevice: a UI draw command reaches past the index list; skipped");
            continue;
        }
        if (cmd.clip) {
            const Rect& c = *cmd.clip;
            // An empty clip rectangle hides the whole command.
            if (c.width <= 0 || c.height <= 0) continue;
            glEnable(GL_SCISSOR_TEST);
            // Rounds outwards so that partly covered edge pixels are kept. At scale 2 a clip from
            // 10.3 to 50.2 becomes 20.6 to 100.4, so the scissor runs from 20 to 101, 81 pixels
            // wide.
            int x0 = static_cast<int>(std::floor(c.xMin() * sx)), y0 = static_cast<int>(std::floor(c.yMin() * sy));
            int x1 = static_cast<int>(std::ceil(c.xMax() * sx)), y1 = static_cast<int>(std::ceil(c.yMax() * sy));
            // glScissor raises an error on a negative size, hence the lower limit.
            glScissor(x0, y0, std::max(x1 - x0, 0), std::max(y1 - y0, 0));
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
        Bind(cmd.texture.get());
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(cmd.indexCount), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(static_cast<uintptr_t>(cmd.firstIndex) * sizeof(uint32_t)));
    }
    // Keeps the last command's clip from also cutting the blit in Present, which obeys the scissor
    // too.
    glDisable(GL_SCISSOR_TEST);
}

// Copies the last frame to the window's framebuffer, stretching it if the sizes differ, and does
// nothing before the first Draw. Swapping the buffers is left to the caller.
void RenderDevice::Present(int drawableWidth, int drawableHeight) {
    if (!_fbo) return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, _fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    bool same = drawableWidth == _targetW && drawableHeight == _targetH;
    // With equal sizes pixels are copied one to one; smoothing is used only when the picture is
    // scaled.
    glBlitFramebuffer(0, 0, _targetW, _targetH, 0, 0, drawableWidth, drawableHeight, GL_COLOR_BUFFER_BIT,
                      same ? GL_NEAREST : GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Blocks until the GPU has completed everything issued so far.
void RenderDevice::Finish() { glFinish(); }

std::shared_ptr<Texture2D> RenderDevice::ReadTarget() {
    // Null before the first Draw, and also when the target was resized without a completed Draw
    // since.
    if (!_fbo || !_drewFrame) return nullptr;
    auto tex = std::make_shared<Texture2D>(_targetW, _targetH);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, _fbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // GL delivers the bottom row first, so the first pixel in the texture is the lower left
    // corner. The call waits for pending drawing.
    glReadPixels(0, 0, _targetW, _targetH, GL_RGBA, GL_UNSIGNED_BYTE, tex->MutablePixels().data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // Blended and opaque draws leave varying alpha in the target, so it is set to fully opaque for
    // the returned picture.
    for (Color32& p : tex->MutablePixels()) p.a = 255;
    tex->Apply();
    return tex;
}

}  // namespace platform
