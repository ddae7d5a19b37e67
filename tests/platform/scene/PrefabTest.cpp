/*
 * Builds object trees from JSON prefabs and checks the result, the errors and the loading from
 * disk. Parsed text becomes a Prefab, and Instantiate creates the objects and has registered
 * factories add and fill the components. Create callbacks must wait until the tree is complete, so
 * that a failed build runs none and leaves no object behind. A test component counts those
 * callbacks.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/scene/Engine.h"
#include "platform/scene/Layers.h"
#include "platform/scene/Prefab.h"
#include "testsupport/tempdir/TempDir.h"

using namespace platform;

namespace {
struct Spinner : Component {
    float speed = 0;
    std::string label;
    // Shared by all instances, so SetUp resets it before each test.
    inline static int created = 0;
    void OnCreate() override { ++created; }
};

struct PrefabTest : ::testing::Test {
    Engine engine;
    void SetUp() override {
        Spinner::created = 0;
        ComponentRegistry::Register("Spinner", [](GameObject& go, const PrefabFields& f) {
            auto& s = go.AddComponent<Spinner>();
            // Read without a default, so a missing "speed" is an error, whereas "label" falls back
            // to "none". The component has already been added when this throws.
            s.speed = f.GetFloat("speed");
            s.label = f.GetString("label", std::string("none"));
        });
    }
    std::shared_ptr<Prefab> Parse(const std::string& text) {
        // No such file is read; the name is handed over so that errors can report it.
        return std::make_shared<Prefab>(nlohmann::json::parse(text), "Level_Test.json");
    }
};
}  // namespace

TEST_F(PrefabTest, InstantiateBuildsTheTreeThenRunsCallbacks) {
    // Covers a child with just the required component field and an inactive one with all its
    // fields given.
    auto prefab = Parse(R"({"name":"Level","children":[
        {"name":"Ground","layer":"Ground","position":[0,-1,0],"components":[{"type":"Spinner","speed":2.5}]},
        {"name":"Hidden","active":false,"tag":"Swim","components":[{"type":"Spinner","speed":1,"label":"x"}]}]})");
    GameObject& root = prefab->Instantiate();
    EXPECT_EQ(root.Name(), "Level");
    ASSERT_EQ(root.transform().ChildCount(), 2);
    GameObject& ground = root.transform().GetChild(0)->gameObject();
    EXPECT_EQ(ground.Layer(), Layers::NameToLayer("Ground"));
    EXPECT_FLOAT_EQ(ground.transform().Position().y, -1);
    EXPECT_FLOAT_EQ(ground.GetComponent<Spinner>()->speed, 2.5f);
    GameObject& hidden = root.transform().GetChild(1)->gameObject();
    EXPECT_FALSE(hidden.ActiveSelf());
    EXPECT_TRUE(hidden.CompareTag("Swim"));
    EXPECT_EQ(Spinner::created, 1);  // the inactive child waits for its activation
    // A second instance is a fresh tree.
    GameObject& again = prefab->Instantiate();
    EXPECT_NE(&again, &root);
    EXPECT_EQ(Spinner::created, 2);
}

TEST_F(PrefabTest, ErrorsNameTheFileAndTheFieldAndLeaveNothingBehind) {
    struct Case {
        const char* json;
        const char* field;
    };
    // In order: an unknown component type, a value of the wrong type, a missing required field, an
    // unknown layer, too few coordinates and an unknown key. The last key is misspelled on
    // purpose. The expected paths count from zero, so the second child is children[1].
    const Case cases[] = {
        {R"({"children":[{"components":[{"type":"Nope"}]}]})", "children[0].components[0].type"},
        {R"({"children":[{},{"components":[{"type":"Spinner","speed":"fast"}]}]})", "children[1].components[0].speed"},
        {R"({"components":[{"type":"Spinner"}]})", "components[0].speed"},
        {R"({"layer":"Lava"})", "layer"},
        {R"({"position":[1,2]})", "position"},
        {R"({"positon":[1,2,3]})", "positon"},
    };
    for (const Case& c : cases) {
        try {
            // Parsing and building share one try block, so the error may come from either.
            Parse(c.json)->Instantiate();
            ADD_FAILURE() << "no error for " << c.json;
        } catch (const PrefabError& e) {
            EXPECT_EQ(e.File(), "Level_Test.json");
            EXPECT_EQ(e.Field(), c.field) << e.what();
        }
        EXPECT_EQ(engine.scene().RootCount(), 0u) << c.json;
        // In the cases with a bad speed the Spinner was already attached when reading failed, so
        // this shows that no create callback had run by then.
        EXPECT_EQ(Spinner::created, 0);
    }
}

TEST_F(PrefabTest, ResourcesLoadFromLowerCaseFoldersAndReportBadFiles) {
    namespace fs = std::filesystem;
    const testsupport::TempDir tempDir("res");
    const fs::path& dir = tempDir.Path();
    fs::create_directories(dir / "levels");
    // The temporary stream closes at the end of the statement, so the file is complete before it
    // is loaded.
    std::ofstream(dir / "levels" / "Level_A.json") << R"({"name":"A"})";
    std::ofstream(dir / "levels" / "Level_Bad.json") << R"({"name":)";
    Resources::SetRoot(dir.string());
    // Asked for with a capital L although the folder is lower case; the file name keeps its case
    // and the extension is added by the loader.
    auto prefab = Resources::Load("Levels/Level_A");
    ASSERT_TRUE(prefab);
    EXPECT_EQ(prefab->Instantiate().Name(), "A");
    EXPECT_EQ(Resources::Load("Levels/Level_A"), prefab);  // cached
    EXPECT_FALSE(Resources::Load("Levels/Level_Missing"));
    // A path that leaves the root gives an empty result, just like a missing file. A file that
    // exists but does not parse throws instead.
    EXPECT_FALSE(Resources::Load("../etc/passwd"));
    EXPECT_THROW(Resources::Load("Levels/Level_Bad"), PrefabError);
    Resources::SetRoot("");
}

TEST(Layers, NamesAndMasks) {
    EXPECT_EQ(Layers::NameToLayer("Default"), 0);
    EXPECT_EQ(Layers::LayerToName(Layers::NameToLayer("ClimbWall")), "ClimbWall");
    EXPECT_EQ(Layers::NameToLayer("Nope"), -1);
    // The unknown name maps to -1 and must add nothing to the mask; the check of layer 0 shows
    // that it was not taken for "Default".
    LayerMask m = LayerMask::GetMask({"Wall", "Ground", "Nope"});
    EXPECT_TRUE(m.Contains(Layers::NameToLayer("Wall")));
    EXPECT_TRUE(m.Contains(Layers::NameToLayer("Ground")));
    EXPECT_FALSE(m.Contains(0));
}
