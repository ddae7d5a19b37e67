/*
 * Draws the registered debug options in an ImGui window and converts the result into the program's
 * own UI draw list. The panel owns a private ImGui context, which is made current only while it is
 * working and then swapped back. Input events just update stored pointer state; AppendDrawList
 * feeds that state to ImGui, builds the window, runs the queued edits and converts the geometry,
 * in that order. ImGui counts y from the top and the rest of the program from the bottom, so y is
 * flipped at each crossing.
 */
#include "platform/debugpanel/DebugPanel.h"

#include <imgui.h>
#include <imgui_freetype.h>

#include <algorithm>
#include <cfloat>
#include <filesystem>
#include <functional>
#include <limits>
#include <vector>

#include "platform/core/Log.h"
#include "platform/debugpanel/DebugOptionsRegistry.h"
#include "platform/input/Input.h"
#include "platform/screen/Screen.h"
#include "platform/text/Font.h"
#include "platform/texture/Texture2D.h"
#include "platform/time/Time.h"
#include "platform/ui/EventSystem.h"

namespace platform {

namespace {
constexpr float FontSize = 20.0f;
constexpr const char* WindowTitle = "Debug Options";

// One step button; returns whether it was pressed.
bool StepButton(const char* text) {
    ImGui::SameLine();
    return ImGui::Button(text);
}

// The sum arrives in 64 bits so it can't overflow before clamping: 2147483600 + 100 = 2147483700
// becomes 2147483647.
int32_t Saturated(int64_t value) {
    return static_cast<int32_t>(
        std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}
}  // namespace

DebugPanel::DebugPanel() {
    if (_current) Log::Warning("DebugPanel: a second panel replaces the first as the current one");
    _current = this;
    ImGuiContext* previous = ImGui::GetCurrentContext();
    _context = ImGui::CreateContext();
    // CreateContext makes the new context current only if there was none, so it is selected
    // explicitly before GetIO() is used.
    ImGui::SetCurrentContext(_context);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // the layout is not persisted between runs
    io.LogFilename = nullptr;
    io.ConfigFlags |= ImGuiConfigFlags_IsTouchScreen;
    ImGui::StyleColorsDark();
    ImGui::GetStyle().ScaleAllSizes(1.25f);
    ImGui::GetStyle().Colors[ImGuiCol_WindowBg].w = 0.92f;

    // Has to be chosen before GetTexDataAsRGBA32 below, which builds the font atlas.
    io.Fonts->FontBuilderIO = ImGuiFreeType::GetBuilderForFreeType();
    const std::string& fontPath = Font::DefaultPath();
    std::error_code ec;
    // With the error_code a failed lookup counts as a missing file instead of throwing. A missing
    // or unloadable font falls back to ImGui's built-in one.
    if (!std::filesystem::exists(fontPath, ec) || !io.Fonts->AddFontFromFileTTF(fontPath.c_str(), FontSize)) {
        ImFontConfig config;
        config.SizePixels = FontSize;
        io.Fonts->AddFontDefault(&config);
    }
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
    // ImGui's row 0 is the top; ours is the bottom: flip rows, and v with them when converting.
    _fontTexture = std::make_shared<Texture2D>(width, height);
    std::vector<Color32> colors(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) {
        const unsigned char* row = pixels + static_cast<size_t>(y) * static_cast<size_t>(width) * 4;
        // With a height of 64, source row 0 lands in row 63 and source row 63 in row 0.
        Color32* dst = colors.data() + static_cast<size_t>(height - 1 - y) * static_cast<size_t>(width);
        for (int x = 0; x < width; ++x) dst[x] = {row[x * 4], row[x * 4 + 1], row[x * 4 + 2], row[x * 4 + 3]};
    }
    _fontTexture->SetPixels32(colors);
    _fontTexture->Apply();
    // The texture's address serves as its ID; Convert compares against it to recognise font draws.
    io.Fonts->SetTexID(static_cast<ImTextureID>(_fontTexture.get()));
    // Frees the memory behind pixels, so it must follow the copy above.
    io.Fonts->ClearTexData();
    ImGui::SetCurrentContext(previous);

    _keyDown = Input::KeyDown().Subscribe([this](KeyCode key) { OnKey(key); });
    _pointer = Input::PointerProcessed().Subscribe([this](const PointerSample& sample) { OnPointer(sample); });
}

DebugPanel::~DebugPanel() {
    // A panel destroyed while open still gives the event system its earlier state back, but raises
    // no VisibilityChanged.
    if (_open) EventSystem::SetEnabled(_eventSystemWasEnabled);
    ImGuiContext* previous = ImGui::GetCurrentContext();
    ImGui::DestroyContext(_context);
    // If the panel's own context was current it has just been destroyed, and selecting it again
    // would leave ImGui a dangling pointer.
    if (previous != _context) ImGui::SetCurrentContext(previous);
    // An older panel that has been replaced must not clear its successor.
    if (_current == this) _current = nullptr;
}

void DebugPanel::Open() {
    if (_open) return;
    _open = true;
    // Read before the event system is disabled; otherwise Close would restore false. The early
    // return above protects the saved value from a second Open in the same way.
    _eventSystemWasEnabled = EventSystem::enabled();
    EventSystem::SetEnabled(false);
    // A press that opened the panel (the third finger) must not click inside it.
    _pressLatched = false;
    VisibilityChanged.Raise(true);
}

void DebugPanel::Close() {
    if (!_open) return;
    // The state is settled before the event is raised, so a handler that calls Toggle sees the
    // panel as closed.
    _open = false;
    EventSystem::SetEnabled(_eventSystemWasEnabled);
    _rects.clear();
    VisibilityChanged.Raise(false);
}

void DebugPanel::Toggle() { _open ? Close() : Open(); }

void DebugPanel::OnKey(KeyCode key) {
    if (key == KeyCode::F1) Toggle();
}

void DebugPanel::OnPointer(const PointerSample& sample) {
    // Exactly 3, so a press at a count of 4 doesn't toggle again. Returning here also keeps this
    // press out of the mouse state below.
    if (sample.phase == PointerPhase::Down && Input::touchCount() == 3) {
        Toggle();
        return;
    }
    // ImGui gets a single mouse, driven by pointer 0 alone.
    if (sample.pointerId != 0) return;
    _mousePosition = sample.position;
    if (sample.phase == PointerPhase::Down) {
        _mouseDown = true;
        _pressLatched = true;
    } else if (sample.phase == PointerPhase::Up) {
        _mouseDown = false;
    }
}

// Needs the panel's context to be current and must run before NewFrame, which reads these values.
void DebugPanel::FeedInput() {
    ImGuiIO& io = ImGui::GetIO();
    const float height = static_cast<float>(Screen::height());
    io.DisplaySize = ImVec2(static_cast<float>(Screen::width()), height);
    // ImGui needs a positive time step, so a delta of 0 is raised to 0.001 s.
    io.DeltaTime = std::max(Time::unscaledDeltaTime(), 1.0f / 1000.0f);
    io.MousePos =
        _mousePosition.x < 0 ? ImVec2(-FLT_MAX, -FLT_MAX) : ImVec2(_mousePosition.x, height - _mousePosition.y);
    // A press and release inside one frame still reaches ImGui as a press, released next frame.
    io.MouseDown[0] = _mouseDown || _pressLatched;
    _pressLatched = false;
}

// Reads the rectangle of the last ImGui item, so it must directly follow the widget it names. On a
// screen 1000 high, an item from y 100 to 140 is stored with y 860 and height 40.
void DebugPanel::Record(const std::string& id) {
    const ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
    const float height = static_cast<float>(Screen::height());
    _rects[id] = Rect(min.x, height - max.y, max.x - min.x, max.y - min.y);
}

std::optional<Rect> DebugPanel::WidgetRect(const std::string& id) const {
    auto it = _rects.find(id);
    if (it == _rects.end()) return std::nullopt;
    return it->second;
}

void DebugPanel::BuildWindow() {
    std::vector<std::function<void()>> actions;
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    // The condition applies position and size only when the window appears, so the user can move
    // and resize it afterwards.
    ImGui::SetNextWindowPos(ImVec2(display.x * 0.04f, display.y * 0.04f), ImGuiCond_Appearing);
    ImGui::SetNextWindowSize(ImVec2(display.x * 0.92f, display.y * 0.8f), ImGuiCond_Appearing);
    bool keepOpen = true;
    if (ImGui::Begin(WindowTitle, &keepOpen, ImGuiWindowFlags_NoCollapse)) {
        _rects.clear();
        for (DebugOptionsRegistry::Section& section : DebugOptionsRegistry::Sections()) {
            // Skipping a collapsed section comes before PushID, which keeps pushes and pops
            // balanced. Its options get no rectangles this frame.
            if (!ImGui::CollapsingHeader(section.Category.c_str(), ImGuiTreeNodeFlags_DefaultOpen)) continue;
            ImGui::PushID(section.Category.c_str());
            for (DebugOption& option : section.Options) {
                // Widget IDs derive from their labels, so without this scope the "+" buttons of
                // two options in a section would collide.
                ImGui::PushID(option.Name.c_str());
                switch (option.Kind) {
                    case DebugOptionKind::Integer: {
                        const int32_t value = option.GetInt ? option.GetInt() : 0;
                        ImGui::AlignTextToFramePadding();
                        ImGui::TextUnformatted(option.Label.c_str());
                        ImGui::SameLine(display.x * 0.44f);
                        ImGui::Text("%d", static_cast<int>(value));
                        Record(option.Name);
                        if (!option.IsReadOnly()) {
                            int64_t change = 0;
                            // All four buttons are called whatever the others return, since the
                            // call is also what draws them.
                            if (StepButton("-100")) change = -100;
                            Record(option.Name + ".-100");
                            if (StepButton("-")) change = -1;
                            Record(option.Name + ".-");
                            if (StepButton("+")) change = 1;
                            Record(option.Name + ".+");
                            if (StepButton("+100")) change = 100;
                            Record(option.Name + ".+100");
                            if (change != 0) {
                                // The setter is copied because the sections are gone by the time
                                // the queue runs. The new value builds on the one displayed: 40
                                // with "-100" sets -60.
                                auto set = option.SetInt;
                                actions.push_back([set, value, change] { set(Saturated(value + change)); });
                            }
                        }
                        break;
                    }
                    case DebugOptionKind::Text: {
                        ImGui::TextUnformatted(option.Label.c_str());
                        const std::string text = option.GetText ? option.GetText() : std::string();
                        ImGui::Indent();
                        ImGui::PushTextWrapPos(0.0f);
                        // A space gives an empty text some width, so its recorded rectangle isn't
                        // degenerate.
                        ImGui::TextUnformatted(text.empty() ? " " : text.c_str());
                        ImGui::PopTextWrapPos();
                        Record(option.Name);
                        ImGui::Unindent();
                        break;
                    }
                    case DebugOptionKind::Action:
                        // Button stands first in the condition so that it is drawn even when there
                        // is nothing to invoke.
                        if (ImGui::Button(option.Label.c_str()) && option.Invoke) actions.push_back(option.Invoke);
                        Record(option.Name);
                        break;
                }
                ImGui::PopID();
            }
            ImGui::PopID();
        }
    }
    // ImGui requires End after every Begin, even one that returned false.
    ImGui::End();
    ImGui::Render();
    // Edits and actions run after the frame, so what they change (or destroy) cannot upset it.
    for (auto& action : actions) action();
    // The title bar's close button clears keepOpen. Closing waits until the queue has run, and
    // does nothing if an action already closed the panel.
    if (!keepOpen) Close();
}

void DebugPanel::AppendDrawList(UiDrawList& list) {
    if (!_open) return;
    ImGuiContext* previous = ImGui::GetCurrentContext();
    ImGui::SetCurrentContext(_context);
    FeedInput();
    ImGui::NewFrame();
    BuildWindow();
    // Runs even if the panel was closed during BuildWindow, so the frame already rendered is still
    // shown once.
    Convert(list);
    ++_framesDrawn;
    ImGui::SetCurrentContext(previous);
}

void DebugPanel::Convert(UiDrawList& list) {
    const ImDrawData* data = ImGui::GetDrawData();
    if (!data || !data->Valid) return;
    const float height = static_cast<float>(Screen::height());
    for (int n = 0; n < data->CmdListsCount; ++n) {
        const ImDrawList* cmdList = data->CmdLists[n];
        // Indices count from the start of their own ImGui list, so they are shifted by the
        // vertices already present: with 300 there, index 2 becomes 302, plus the command's
        // VtxOffset.
        const uint32_t base = static_cast<uint32_t>(list.vertices.size());
        list.vertices.reserve(list.vertices.size() + static_cast<size_t>(cmdList->VtxBuffer.Size));
        for (const ImDrawVert& v : cmdList->VtxBuffer) {
            const ImU32 c = v.col;
            list.vertices.push_back(
                {{v.pos.x, height - v.pos.y},
                 {v.uv.x, 1.0f - v.uv.y},
                 {static_cast<uint8_t>(c >> IM_COL32_R_SHIFT), static_cast<uint8_t>(c >> IM_COL32_G_SHIFT),
                  static_cast<uint8_t>(c >> IM_COL32_B_SHIFT), static_cast<uint8_t>(c >> IM_COL32_A_SHIFT)}});
        }
        for (const ImDrawCmd& cmd : cmdList->CmdBuffer) {
            if (cmd.UserCallback || cmd.ElemCount == 0) continue;
            const ImVec4 r = cmd.ClipRect;
            // ClipRect holds two corners, not a size. On a screen 1000 high, y from 100 to 300
            // becomes y 700 with height 200.
            const Rect clip(r.x, height - r.w, r.z - r.x, r.w - r.y);
            std::shared_ptr<Texture2D> texture = cmd.TextureId == _fontTexture.get() ? _fontTexture : nullptr;
            const uint32_t first = static_cast<uint32_t>(list.indices.size());
            // A command is extended only if texture and clip match and its indices end where the
            // new ones start: one covering 0 to 5 can take on indices from 6. Otherwise a new
            // command starts with a count of 0.
            if (list.commands.empty() || list.commands.back().texture != texture || list.commands.back().clip != clip ||
                list.commands.back().firstIndex + list.commands.back().indexCount != first)
                list.commands.push_back({texture, first, 0, clip});
            for (unsigned int i = 0; i < cmd.ElemCount; ++i)
                list.indices.push_back(base + cmd.VtxOffset + cmdList->IdxBuffer[static_cast<int>(cmd.IdxOffset + i)]);
            // Adding works for both cases, the fresh command at 0 and the extended one.
            list.commands.back().indexCount += cmd.ElemCount;
        }
    }
}

}  // namespace platform
