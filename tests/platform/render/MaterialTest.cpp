/*
 * Checks how a MeshRenderer shares or owns its material. Reading material() gives the renderer a
 * private copy on first use, while sharedMaterial() exposes the common one, and SetSharedMaterial
 * drops the copy again. The default material follows the same rules.
 */
#include <gtest/gtest.h>

#include "platform/render/MeshRenderer.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"

namespace platform {
namespace {

TEST(MaterialTest, MaterialMakesAnInstanceOnceAndLeavesTheSharedOneAlone) {
    Engine engine;
    auto shared = std::make_shared<Material>(Color::red(), "Paint");
    auto& a = GameObject::Create("A").AddComponent<MeshRenderer>(PrimitiveType::Sphere, shared);
    auto& b = GameObject::Create("B").AddComponent<MeshRenderer>(PrimitiveType::Box, shared);

    // This call itself creates the copy, so even a plain read through material() detaches the
    // renderer from later edits to the shared material.
    Material& inst = a.material();
    inst.SetAlpha(0.5f);
    EXPECT_EQ(&a.material(), &inst);  // the same instance from then on
    EXPECT_TRUE(a.HasMaterialInstance());
    EXPECT_EQ(inst.name(), "Paint (Instance)");
    EXPECT_TRUE(inst.IsTransparent());
    EXPECT_EQ(shared->color, Color::red());
    EXPECT_EQ(b.sharedMaterial(), shared);
    EXPECT_FALSE(b.HasMaterialInstance());

    shared->color = Color::blue();  // shared edits reach renderers still sharing it
    EXPECT_EQ(b.sharedMaterial()->color, Color::blue());
    // The copy keeps the red it was made with plus its own alpha, although the shared material has
    // since turned blue.
    EXPECT_EQ(a.material().color, Color::red().WithAlpha(0.5f));

    a.SetSharedMaterial(shared);
    EXPECT_FALSE(a.HasMaterialInstance());
    EXPECT_EQ(a.sharedMaterial(), shared);
}

TEST(MaterialTest, RenderersStartWithTheDefaultMaterialAndInstanceItLikeAnyOther) {
    Engine engine;
    auto& r = GameObject::Create("R").AddComponent<MeshRenderer>();
    EXPECT_EQ(r.sharedMaterial(), Material::Default());
    // Colouring the copy must leave the process-wide default white, or other renderers that start
    // with it would change too.
    r.material().color = Color::green();
    EXPECT_EQ(Material::Default()->color, Color::white());
    // Null means "back to the default", so a renderer is not left without a material.
    r.SetSharedMaterial(nullptr);
    EXPECT_EQ(r.sharedMaterial(), Material::Default());
}

}  // namespace
}  // namespace platform
