/*
 * Fills the ComponentRegistry with one factory for each render component that a prefab can name. A
 * factory reads its fields, puts defaults in place of optional ones, and adds the finished
 * component to the game object. Bad values go to f.Fail together with the field's name. The code
 * after such a call counts on it not returning, so Fail must leave the factory.
 */
#include "platform/render/RenderComponents.h"

#include "platform/render/Billboard.h"
#include "platform/render/Camera.h"
#include "platform/render/CameraBrain.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticlePresets.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/TextLabel3D.h"
#include "platform/render/VirtualCamera.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Prefab.h"

namespace platform {

void RegisterRenderComponents() {
    ComponentRegistry::Register("MeshRenderer", [](GameObject& go, const PrefabFields& f) {
        // Without a mesh field the object is a box. The lookup is case-sensitive, so "box" is an
        // error.
        std::string meshName = f.GetString("mesh", std::string("Box"));
        auto mesh = PrimitiveTypeFromName(meshName);
        if (!mesh) f.Fail("mesh", "unknown primitive \"" + meshName + "\" (Box, Sphere, Capsule, Cylinder or Quad)");
        // Each object gets a material of its own, named after it, so recolouring one does not
        // change another built from the same prefab.
        auto material = std::make_shared<Material>(f.GetColor("color", Color::white()), go.Name());
        material->unlit = f.GetBool("unlit", false);
        material->emission = f.GetColor("emission", Color::black());
        if (f.Has("texture")) {
            // A PNG under the assets folder; the path may not climb out of it.
            std::string rel = f.GetString("texture");
            // The test looks for two dots anywhere, so a file name such as "a..b.png" is refused
            // as well.
            if (rel.empty() || rel.front() == '/' || rel.find("..") != std::string::npos)
                f.Fail("texture", "expected a path inside the assets folder, got \"" + rel + "\"");
            std::string error;
            material->mainTexture = Texture2D::LoadPng(Resources::Root() + "/" + rel, &error);
            // The loader's own message is passed on, so the report gives the reason as well as the
            // field.
            if (!material->mainTexture) f.Fail("texture", error);
        }
        // The mesh is dereferenced here without another check; an unknown name must have ended in
        // Fail above.
        go.AddComponent<MeshRenderer>(*mesh, material);
    });
    ComponentRegistry::Register("Light", [](GameObject& go, const PrefabFields& f) {
        go.AddComponent<Light>(f.GetColor("color", Color::white()), f.GetFloat("intensity", 1.0f));
    });
    ComponentRegistry::Register("SkyBox", [](GameObject& go, const PrefabFields& f) {
        auto& sky = go.AddComponent<SkyBox>();
        // A single color wins over a gradient: when it is present, top and bottom are not read.
        if (f.Has("color")) {
            sky.mode = SkyMode::Color;
            sky.top = sky.bottom = f.GetColor("color");
        } else {
            sky.mode = SkyMode::Gradient;
            sky.top = f.GetColor("top");
            sky.bottom = f.GetColor("bottom");
        }
        // The ambient override is switched on only when the field exists; otherwise the flag keeps
        // its default.
        if (f.Has("ambient")) {
            sky.overrideAmbient = true;
            sky.ambient = f.GetColor("ambient");
        }
        // Comes last, after the mode, the colours and the ambient override are all set.
        sky.Apply();
    });
    ComponentRegistry::Register("Camera", [](GameObject& go, const PrefabFields& f) {
        auto& cam = go.AddComponent<Camera>();
        cam.fieldOfView = f.GetFloat("fieldOfView", 60.0f);
        cam.nearClipPlane = f.GetFloat("near", 0.3f);
        cam.farClipPlane = f.GetFloat("far", 1000.0f);
        // A background colour also switches the clear mode. Without one, both keep the camera's
        // defaults.
        if (f.Has("background")) {
            cam.clearFlags = CameraClearFlags::SolidColor;
            cam.backgroundColor = f.GetColor("background");
        }
    });
    ComponentRegistry::Register("VirtualCamera", [](GameObject& go, const PrefabFields& f) {
        // Priority goes in through the constructor, while the other fields are set on the
        // component once it exists.
        auto& v = go.AddComponent<VirtualCamera>(f.GetInt("priority", 10));
        v.fieldOfView = f.GetFloat("fieldOfView", 60.0f);
        v.followOffset = f.GetVector3("followOffset", Vector3::zero());
        v.offsetInTargetSpace = f.GetBool("offsetInTargetSpace", false);
        v.lookAtOffset = f.GetVector3("lookAtOffset", Vector3::zero());
    });
    ComponentRegistry::Register("CameraBrain", [](GameObject& go, const PrefabFields& f) {
        // The style is resolved before the component is added, so a misspelt one is reported
        // before the object gets a CameraBrain.
        std::string style = f.GetString("blendStyle", std::string("EaseInOut"));
        CameraBlendDefinition blend;
        if (style == "Cut")
            blend.style = BlendStyle::Cut;
        else if (style == "Linear")
            blend.style = BlendStyle::Linear;
        else if (style == "EaseInOut")
            blend.style = BlendStyle::EaseInOut;
        else
            f.Fail("blendStyle", "unknown blend style \"" + style + "\" (Cut, Linear or EaseInOut)");
        blend.time = f.GetFloat("blendTime", 2.0f);
        go.AddComponent<CameraBrain>(blend);
    });
    ComponentRegistry::Register("ParticleSystem", [](GameObject& go, const PrefabFields& f) {
        // The preset is read without a default, and an empty or unknown name ends in the Fail
        // below.
        std::string preset = f.GetString("preset");
        ParticleSettings s;
        if (preset == "Confetti")
            s = ParticlePresets::Confetti();
        else if (preset == "Smoke")
            s = ParticlePresets::Smoke();
        else if (preset == "HitSparks")
            s = ParticlePresets::HitSparks();
        else
            f.Fail("preset", "unknown particle preset \"" + preset + "\" (Confetti, Smoke or HitSparks)");
        // The preset's own value is the default, so a prefab that omits the field keeps the
        // preset's behaviour. The settings are complete before they reach the constructor, because
        // OnActivated reads playOnAwake to decide whether to start.
        s.playOnAwake = f.GetBool("playOnAwake", s.playOnAwake);
        go.AddComponent<ParticleSystem>(s);
    });
    ComponentRegistry::Register("Billboard", [](GameObject& go, const PrefabFields& f) {
        auto& b = go.AddComponent<Billboard>();
        // White, 1 by 1 and free to tilt unless the prefab says otherwise.
        b.color = f.GetColor("color", Color::white());
        b.size = f.GetVector2("size", Vector2{1, 1});
        b.lockUpAxis = f.GetBool("lockUpAxis", false);
    });
    ComponentRegistry::Register("TextLabel3D", [](GameObject& go, const PrefabFields& f) {
        // Text and size go to the constructor, while colour goes through its setter. Labels face
        // the camera unless the prefab turns that off.
        auto& t = go.AddComponent<TextLabel3D>(f.GetString("text"), f.GetFloat("fontSize", 0.5f));
        t.SetColor(f.GetColor("color", Color::white()));
        t.faceCamera = f.GetBool("faceCamera", true);
    });
}

}  // namespace platform
