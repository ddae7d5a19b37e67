/*
 * Turns a JSON list of track descriptions into level scenes, themselves JSON trees of named
 * objects with components. Parsing checks the limits that the builders rely on and yields
 * descriptions; generating one lays its sections end to end along z, each built in its own
 * coordinates from 0 to its length, and then places walls, finish and trees to fit the total.
 * SectionLength is the shared measure: the track length, the placing of sections and the race
 * estimate agree because they all use it.
 */
#include "tools/levelgen/LevelGenerator.h"

#include <cmath>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

namespace levelgen {

using json = nlohmann::ordered_json;

namespace {

// The inner faces of the side walls stand here: the walls are 1 thick and centred half a unit
// further out. Several boxes below write the full width of 6 out as a number, so a change here has
// to reach them too.
constexpr float TrackHalfWidth = 3.0f;
constexpr float WallHeight = 3.0f;
// Ground behind the start line: long enough that the race camera (8 behind the runners) stays
// over the track and in front of the low back wall.
constexpr float ApronLength = 12.0f;
constexpr float BackWallHeight = 1.0f;
constexpr float RunoutLength = 12.0f;    // ground after the finish line
constexpr float ClimbWallFront = 0.05f;  // the climbing wall's face, from the section start
constexpr float ClimbWallDepth = 0.4f;

// Values rounded to 1/1000 and written as doubles, so the files read as authored numbers.
double Num(float v) { return std::round(static_cast<double>(v) * 1000.0) / 1000.0; }
json Vec(float x, float y, float z) { return json::array({Num(x), Num(y), Num(z)}); }

json Renderer(const std::string& mesh, const json& color) {
    return json{{"type", "MeshRenderer"}, {"mesh", mesh}, {"color", color}};
}

// A solid box on `layer`, scaled to `size` around `center`, drawn in `color` (none: invisible).
json Box(const std::string& name, const std::string& layer, json center, json size, const json& color) {
    // The collider gets no size of its own; the object's scale sizes it together with the mesh.
    json components = json::array({json{{"type", "BoxCollider"}}});
    if (!color.is_null()) components.push_back(Renderer("Box", color));
    return json{{"name", name}, {"layer", layer}, {"position", center}, {"scale", size}, {"components", components}};
}

// A drawn box without a collider.
json Visual(const std::string& name, const std::string& mesh, json center, json size, const json& color,
            const json& rotation = nullptr) {
    // The JSON type keeps keys in the order they are added, so the rotation goes in between
    // position and scale, and only when there is one.
    json o{{"name", name}, {"position", center}};
    if (!rotation.is_null()) o["rotation"] = rotation;
    o["scale"] = std::move(size);
    o["components"] = json::array({Renderer(mesh, color)});
    return o;
}

json Trigger(const std::string& name, const std::string& tag, json center, json size) {
    return json{
        {"name", name},       {"tag", tag},
        {"layer", "Trigger"}, {"position", center},
        {"scale", size},      {"components", json::array({json{{"type", "BoxCollider"}, {"isTrigger", true}}})}};
}

json Group(const std::string& name, json position = Vec(0, 0, 0)) {
    return json{{"name", name}, {"position", position}, {"children", json::array()}};
}

// A climb section: the wall, the platform on top and a step halfway down (the ground ray
// reaches 5 below the feet, so the way back to the track goes down in two drops).
constexpr float ClimbStepLength = 3.0f;
// A climb ignores the described length. A top of 6 gives 10: the platform, 3 for the step, and 1
// that covers the wall in front and leaves 0.55 of plain track behind the step.
float SectionLength(const SectionDescription& s) {
    return s.type == "Climb" ? s.top + 1.0f + ClimbStepLength : s.length;
}

// The box is 1 high and centred at -0.5, which puts the surface the runners stand on at y = 0.
json GroundBox(float length, const std::string& color) {
    return Box("Ground", "Ground", Vec(0, -0.5f, length / 2), Vec(2 * TrackHalfWidth, 1, length), color);
}

// The trigger at a section's entry; it reaches a little back so a runner held up at the edge
// of the previous section (a swimmer at the pool's end) still enters it.
// Entry triggers reach from below the water line (swimmers at -1.7) to above a runner's head.
constexpr float TriggerCenterY = 0.75f, TriggerHeight = 6.5f;
// Along z it reaches from -1 to 0.5 of the section, and in height from -2.5 to 4.
json EntryTrigger(const std::string& tag) {
    return Trigger("Trigger", tag, Vec(0, TriggerCenterY, -0.25f), Vec(6, TriggerHeight, 1.5f));
}

void BuildRun(json& section, const SectionDescription& s, const LevelDescription& level) {
    section["children"].push_back(EntryTrigger("Run"));
    section["children"].push_back(GroundBox(s.length, level.groundColor));
    if (!s.separator) return;
    // The divider leaves 6 units free at both ends. In a section of 20 it runs from 6 to 14, the
    // side triggers stand around 5 and the end trigger around 15.5.
    float a = 6.0f, b = s.length - 6.0f;
    json sep = Group("Separator");
    sep["children"].push_back(Box("Divider", "Wall", Vec(0, 1, (a + b) / 2), Vec(0.6f, 2, b - a), level.wallColor));
    // The divider is 0.6 wide, so this trigger covers x from -3 to -0.3, from the side wall to the
    // divider's face. The right one mirrors it, and only the middle strip in front of the divider
    // itself stays uncovered.
    sep["children"].push_back(Trigger("SeparateLeft", "SeparateLeft", Vec(-1.65f, 2, a - 1), Vec(2.7f, 4, 1)));
    sep["children"].push_back(Trigger("SeparateRight", "SeparateRight", Vec(1.65f, 2, a - 1), Vec(2.7f, 4, 1)));
    sep["children"].push_back(Trigger("SeparateEnd", "SeparateEnd", Vec(0, 2, b + 1.5f), Vec(6, 4, 1)));
    section["children"].push_back(sep);
}

void BuildSwim(json& section, const SectionDescription& s, const LevelDescription&) {
    float L = s.length;
    section["children"].push_back(EntryTrigger("Swim"));
    section["children"].push_back(
        Box("Water", "Water", Vec(0, -0.05f, L / 2), Vec(6, 0.1f, L), json::array({0.2, 0.55, 0.95, 0.6})));
    // The floor's top lies at -3, where the pool walls beside it begin; those end at 0, level with
    // the water's surface and the track.
    section["children"].push_back(Box("PoolFloor", "Default", Vec(0, -3.25f, L / 2), Vec(6, 0.5f, L), "#2B6CB0"));
    section["children"].push_back(Box("PoolWallLeft", "Wall", Vec(-3.5f, -1.5f, L / 2), Vec(1, 3, L), "#4A90C8"));
    section["children"].push_back(Box("PoolWallRight", "Wall", Vec(3.5f, -1.5f, L / 2), Vec(1, 3, L), "#4A90C8"));
    // The pool's ends are drawn only: swimmers pass under the track's edge.
    section["children"].push_back(Visual("PoolEntry", "Box", Vec(0, -1.5f, 0), Vec(6, 3, 0.2f), "#4A90C8"));
    section["children"].push_back(Visual("PoolExit", "Box", Vec(0, -1.5f, L), Vec(6, 3, 0.2f), "#4A90C8"));
}

void BuildClimb(json& section, const SectionDescription& s, const LevelDescription& level) {
    float H = s.height, P = s.top, L = SectionLength(s);
    float platformStart = ClimbWallFront + ClimbWallDepth;
    // The climb starts as the runner reaches the wall's face.
    section["children"].push_back(
        Trigger("Trigger", "Climb", Vec(0, TriggerCenterY, -0.05f), Vec(6, TriggerHeight, 0.5f)));
    // The ground runs under the whole climb, wall and platform included, so there is track to land
    // on behind the step.
    section["children"].push_back(GroundBox(L, level.groundColor));
    section["children"].push_back(Box("ClimbWall", "ClimbWall", Vec(0, H / 2, ClimbWallFront + ClimbWallDepth / 2),
                                      Vec(13, H, ClimbWallDepth), "#C8A26B"));
    // Starts at 0.45, where the wall's back face is, and has its top at the wall's height, so a
    // runner coming over the edge meets no gap.
    section["children"].push_back(
        Box("Platform", "Ground", Vec(0, H / 2, platformStart + P / 2), Vec(6, H, P), level.groundColor));
    // Reached with the feet just above the top. The wall is tall enough that the ground ray (5 up,
    // 10 down) then misses the track below, so the runner keeps its height, runs onto the
    // platform and is set onto it there. The wall is wider than the track so the front rays of a
    // climber never find a way round it.
    section["children"].push_back(Trigger("TopTrigger", "Run", Vec(0, H + 1.9f + 0.5f, -0.45f), Vec(6, 1, 1.5f)));
    // The step's top is at half the height. A climb of 8 then goes down in two drops of 4, both
    // within the ray's reach of 5, where a single drop of 8 would not be.
    section["children"].push_back(Box("Step", "Ground", Vec(0, H / 4, platformStart + P + ClimbStepLength / 2),
                                      Vec(6, H / 2, ClimbStepLength), level.groundColor));
    // These stand on the platform, from its top to 3 above, because the track's own walls end at a
    // height of 3, below any climb that the parser accepts.
    section["children"].push_back(
        Box("TopWallLeft", "Wall", Vec(-3.5f, H + 1.5f, platformStart + P / 2), Vec(1, 3, P), level.wallColor));
    section["children"].push_back(
        Box("TopWallRight", "Wall", Vec(3.5f, H + 1.5f, platformStart + P / 2), Vec(1, 3, P), level.wallColor));
}

// The runners' lanes across the track (the spawn points stand on them).
constexpr float LaneXs[] = {-2.25f, -0.75f, 0.75f, 2.25f};
// Equal to the spacing of the lanes, so four of them fill the track from -3 to 3 and leave no way
// between two brick walls.
constexpr float LaneWidth = 1.5f;

// One wall per lane, each with its own health and bricks: every runner breaks its own.
void BuildHit(json& section, const SectionDescription& s, const LevelDescription& level) {
    section["children"].push_back(EntryTrigger("Hit"));
    section["children"].push_back(GroundBox(s.length, level.groundColor));
    for (size_t lane = 0; lane < std::size(LaneXs); ++lane) {
        // The wall object has no scale, since that would stretch the bricks below it as well; its
        // collider carries its size instead. It spans z from 0.8 to 1.6 and is as high as the
        // three rows.
        json wall{
            {"name", "BrickWall" + std::to_string(lane)},
            {"layer", "Brick"},
            {"position", Vec(LaneXs[lane], 0, 1.2f)},
            {"components",
             json::array(
                 {json{{"type", "BrickBehaviour"}, {"boxCollider", ""}, {"health", 100}},
                  json{{"type", "BoxCollider"}, {"center", Vec(0, 1.5f, 0)}, {"size", Vec(LaneWidth, 3, 0.8f)}}})},
            {"children", json::array()}};
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 2; ++col) {
                // Neighbouring bricks differ in colour, and the lane number flips the pattern from
                // one wall to the next.
                const char* color = (row + col + static_cast<int>(lane)) % 2 ? "#B5452E" : "#CF6A4C";
                // The two columns are centred at -0.375 and 0.375 and the rows at 0.5, 1.5 and
                // 2.5. Bricks are 0.04 smaller than their cell, which leaves visible joints. The
                // body is kinematic and without gravity, so the bricks stay stacked as placed.
                json brick{{"name", "Brick_" + std::to_string(row) + "_" + std::to_string(col)},
                           {"layer", "Brick"},
                           {"position", Vec(-LaneWidth / 4 + col * LaneWidth / 2, 0.5f + row, 0)},
                           {"scale", Vec(LaneWidth / 2 - 0.04f, 0.96f, 0.76f)},
                           {"components",
                            json::array(
                                {json{{"type", "BoxCollider"}},
                                 json{{"type", "RigidBody"}, {"mass", 1}, {"useGravity", false}, {"isKinematic", true}},
                                 Renderer("Box", color)})}};
                wall["children"].push_back(brick);
            }
        section["children"].push_back(wall);
    }
    // Drawn posts between the lanes, so the walls read as one per runner.
    for (size_t lane = 1; lane < std::size(LaneXs); ++lane) {
        // Halfway between two lanes: -1.5, 0 and 1.5. The posts are a little higher and deeper
        // than the brick walls, so they stand out from them.
        float x = (LaneXs[lane - 1] + LaneXs[lane]) / 2;
        section["children"].push_back(Visual("LanePost" + std::to_string(lane), "Box", Vec(x, 1.6f, 1.2f),
                                             Vec(0.12f, 3.2f, 0.9f), level.wallColor));
    }
}

void BuildLift(json& section, const SectionDescription& s, const LevelDescription&) {
    float L = s.length;
    section["children"].push_back(EntryTrigger("Lift"));
    section["children"].push_back(GroundBox(L, "#8C6A4A"));
    // The cylinder mesh is 2 long along its own y axis, so a scale of L / 2 gives the full length,
    // and the turn by 90 degrees about x lays it along the track. The bar's axis is at 4.2, the
    // top of both posts.
    section["children"].push_back(
        Visual("Bar", "Cylinder", Vec(0, 4.2f, L / 2), Vec(0.15f, L / 2, 0.15f), "#D9D9D9", Vec(90, 0, 0)));
    section["children"].push_back(Visual("PostStart", "Box", Vec(0, 2.1f, 0), Vec(0.3f, 4.2f, 0.3f), "#7A7A7A"));
    section["children"].push_back(Visual("PostEnd", "Box", Vec(0, 2.1f, L), Vec(0.3f, 4.2f, 0.3f), "#7A7A7A"));
}

// Throwing leaves the nested parsing loops at once; ParseDescriptions runs them under
// platform::Catching.
void Require(bool ok, const std::string& what) {
    if (!ok) throw platform::Failure{what};
}

}  // namespace

float TrackLength(const LevelDescription& desc) {
    float z = 0;
    for (auto& s : desc.sections) z += SectionLength(s);
    return z;
}

// The lookups throw when a speed is missing. Run is needed for any track, the others only when a
// section of that type occurs.
float EstimateRaceSeconds(const LevelDescription& desc, const std::map<std::string, float>& v, float blowInterval) {
    float t = 2.0f / v.at("Run");  // from the spawn line to the start
    for (auto& s : desc.sections) {
        if (s.type == "Run") t += s.length / v.at("Run");
        if (s.type == "Swim") t += s.length / v.at("Swim");
        if (s.type == "Lift") t += s.length / v.at("Lift");
        // A climb of height 6 and top 4 costs 6.1 units at climbing speed and then 8 units at
        // running speed.
        if (s.type == "Climb") t += (s.height + 0.1f) / v.at("Climb") + SectionLength(s) / v.at("Run");
        // The 100 is the health that BuildHit gives a brick wall, and the Hit value is what one
        // blow takes off. At 30 a blow that is 3.33, rounded up to 4 blows, because a started blow
        // takes its full interval.
        if (s.type == "Hit") t += std::ceil(100.0f / v.at("Hit")) * blowInterval + 0.5f + s.length / v.at("Run");
    }
    return t;
}

namespace {

std::vector<LevelDescription> ReadDescriptions(const std::string& text) {
    nlohmann::json root = nlohmann::json::parse(text);
    std::vector<LevelDescription> out;
    std::set<std::string> names;
    for (auto& l : root.at("levels")) {
        LevelDescription desc;
        desc.name = l.at("name").get<std::string>();
        // The name becomes the level's root name, so two equal ones would yield levels that cannot
        // be told apart. The insert reports false when the name was already there.
        Require(names.insert(desc.name).second, "level " + desc.name + " is described twice");
        desc.skyTop = l.at("sky").at(0).get<std::string>();
        desc.skyBottom = l.at("sky").at(1).get<std::string>();
        desc.groundColor = l.at("ground").get<std::string>();
        desc.wallColor = l.at("walls").get<std::string>();
        for (auto& s : l.at("sections")) {
            SectionDescription sec;
            sec.type = s.at("type").get<std::string>();
            if (sec.type == "Climb") {
                sec.height = s.at("height").get<float>();
                sec.top = s.at("top").get<float>();
                // From 5.5 up, the track lies beyond the ground ray's reach of 5 below a runner at
                // the top, which the way onto the platform depends on. The upper limit keeps both
                // drops behind it at 4 or less.
                Require(sec.height >= 5.5f && sec.height <= 8 && sec.top >= 4,
                        desc.name + ": a climb needs height 5.5..8 and top >= 4");
            } else {
                Require(sec.type == "Run" || sec.type == "Swim" || sec.type == "Hit" || sec.type == "Lift",
                        desc.name + ": unknown section type " + sec.type);
                sec.length = s.at("length").get<float>();
                Require(sec.length >= 8, desc.name + ": sections are at least 8 units long");
            }
            sec.separator = s.value("separator", false);
            // With 6 units kept free at both ends, a Run of 20 still has a divider of 8; at 12
            // nothing would be left of it.
            Require(!sec.separator || (sec.type == "Run" && sec.length >= 20),
                    desc.name + ": separators need a Run of 20 units");
            desc.sections.push_back(sec);
        }
        Require(!desc.sections.empty() && desc.sections.front().type == "Run",
                desc.name + ": a track starts with a Run");
        out.push_back(desc);
    }
    return out;
}

}  // namespace

platform::Result<std::vector<LevelDescription>> ParseDescriptions(const std::string& text) {
    try {
        // Two kinds of exception can come out of the reading: the Failure thrown by Require, which
        // is left to Catching, and the JSON library's own, handled below.
        return platform::Catching([&] { return ReadDescriptions(text); });
    } catch (const nlohmann::json::exception& e) {
        // A missing or mistyped key: the parser's message names it.
        return platform::Failure{e.what()};
    }
}

platform::Result<std::vector<LevelDescription>> LoadDescriptions(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return platform::Failure{"cannot read " + path};
    std::ostringstream text;
    text << in.rdbuf();
    return ParseDescriptions(text.str());
}

json GenerateLevel(const LevelDescription& desc) {
    const float length = TrackLength(desc);
    json root{{"name", "Level_" + desc.name}};
    // The spawn, start and finish entries are paths to objects built further down, so renaming one
    // of those objects means changing its path here.
    root["components"] = json::array({json{
        {"type", "VyxLevelBehaviour"},
        {"playerSpawnPoint", "Spawns/Player"},
        {"botSpawnPoints", json::array({"Spawns/Bot0", "Spawns/Bot1", "Spawns/Bot2"})},
        {"startTransform", "Start"},
        {"finishTransform", "Finish"},
        {"miniGameTags", json::array({json{{"type", "Swim"}, {"tag", "Swim"}},
                                      json{{"type", "Climb"}, {"tag", "Climb"}}, json{{"type", "Run"}, {"tag", "Run"}},
                                      json{{"type", "Hit"}, {"tag", "Hit"}}, json{{"type", "Lift"}, {"tag", "Lift"}}})},
        {"sky", json{{"top", desc.skyTop}, {"bottom", desc.skyBottom}}}}});
    json children = json::array();

    // The apron covers z from -12 to 0 and the runout the 12 units after the finish; the ground in
    // between comes from the sections.
    json ground = Group("Ground");
    ground["children"].push_back(
        Box("Apron", "Ground", Vec(0, -0.5f, -ApronLength / 2), Vec(6, 1, ApronLength), desc.groundColor));
    ground["children"].push_back(
        Box("Runout", "Ground", Vec(0, -0.5f, length + RunoutLength / 2), Vec(6, 1, RunoutLength), desc.groundColor));
    children.push_back(ground);

    // For a track of 100 the side walls run from -12 to 112, so they are 124 long and centred at
    // 50.
    float wallStart = -ApronLength, wallEnd = length + RunoutLength;
    json walls = Group("Walls");
    walls["children"].push_back(Box("Left", "Wall",
                                    Vec(-TrackHalfWidth - 0.5f, WallHeight / 2, (wallStart + wallEnd) / 2),
                                    Vec(1, WallHeight, wallEnd - wallStart), desc.wallColor));
    walls["children"].push_back(Box("Right", "Wall",
                                    Vec(TrackHalfWidth + 0.5f, WallHeight / 2, (wallStart + wallEnd) / 2),
                                    Vec(1, WallHeight, wallEnd - wallStart), desc.wallColor));
    // The end walls are 8 wide, not 6, so that they also close off the 1-unit thickness of both
    // side walls.
    walls["children"].push_back(
        Box("Back", "Wall", Vec(0, BackWallHeight / 2, wallStart - 0.5f), Vec(8, BackWallHeight, 1), desc.wallColor));
    walls["children"].push_back(
        Box("End", "Wall", Vec(0, WallHeight / 2, wallEnd + 0.5f), Vec(8, WallHeight, 1), desc.wallColor));
    children.push_back(walls);

    json start = Group("Start");
    start["children"].push_back(Visual("Line", "Box", Vec(0, 0.01f, 0), Vec(6, 0.02f, 0.4f), "#FFFFFF"));
    children.push_back(start);

    json spawns = Group("Spawns");
    // The player takes the second lane and the bots the other three. All stand 2 units behind the
    // start line, the distance EstimateRaceSeconds adds before the first section.
    spawns["children"].push_back(Group("Player", Vec(LaneXs[1], 0, -2)));
    spawns["children"].push_back(Group("Bot0", Vec(LaneXs[0], 0, -2)));
    spawns["children"].push_back(Group("Bot1", Vec(LaneXs[2], 0, -2)));
    spawns["children"].push_back(Group("Bot2", Vec(LaneXs[3], 0, -2)));
    children.push_back(spawns);

    // Placed at the end of the last section. Its trigger covers the first unit behind the line,
    // the same strip as the tiles, and is written disabled, so it reports nobody until it is
    // enabled.
    json finish{{"name", "Finish"},
                {"tag", "Finish"},
                {"layer", "Finish"},
                {"position", Vec(0, 0, length)},
                {"components", json::array({json{{"type", "FinishBehaviour"}}, json{{"type", "BoxCollider"},
                                                                                    {"center", Vec(0, 2, 0.5f)},
                                                                                    {"size", Vec(6, 4, 1)},
                                                                                    {"isTrigger", true},
                                                                                    {"enabled", false}}})},
                {"children", json::array()}};
    // Six tiles of width 1, centred from -2.5 to 2.5, cover the track from edge to edge in
    // alternating colours.
    for (int i = 0; i < 6; ++i)
        finish["children"].push_back(Visual("Tile_" + std::to_string(i), "Box", Vec(-2.5f + i, 0.01f, 0.5f),
                                            Vec(1, 0.02f, 1), i % 2 ? "#111111" : "#F5F5F5"));
    finish["children"].push_back(
        Visual("PostLeft", "Cylinder", Vec(-3.2f, 2.5f, 0.5f), Vec(0.25f, 2.5f, 0.25f), "#E53E3E"));
    finish["children"].push_back(
        Visual("PostRight", "Cylinder", Vec(3.2f, 2.5f, 0.5f), Vec(0.25f, 2.5f, 0.25f), "#E53E3E"));
    finish["children"].push_back(Visual("Banner", "Box", Vec(0, 5.2f, 0.5f), Vec(6.8f, 0.8f, 0.2f), "#E53E3E"));
    json sign = Visual("Sign", "Quad", Vec(0, 6.6f, 0.5f), Vec(2.5f, 1.2f, 1), "#FFD34E");
    // Added before the sign goes into the finish, because push_back stores a copy and a later
    // change would not reach it.
    sign["components"].push_back(json{{"type", "BillboardBehaviour"}});
    finish["children"].push_back(sign);
    children.push_back(finish);

    // Trees along both sides, every 16 units.
    json decor = Group("Decor");
    int tree = 0;
    // A track of 40 gets pairs at 4, 20 and 36. At 6 to the side the trunks stand clear of the
    // walls, whose outer faces are at 4.
    for (float z = 4; z < length; z += 16, ++tree)
        for (float side : {-1.0f, 1.0f}) {
            json trunk = Visual("Trunk_" + std::to_string(tree) + (side < 0 ? "L" : "R"), "Cylinder",
                                Vec(side * 6.0f, 1.0f, z), Vec(0.4f, 1.0f, 0.4f), "#7B4B2A");
            json crown = Visual("Crown_" + std::to_string(tree) + (side < 0 ? "L" : "R"), "Sphere",
                                Vec(side * 6.0f, 2.8f, z), Vec(2.2f, 2.2f, 2.2f), "#3F9B47");
            decor["children"].push_back(trunk);
            decor["children"].push_back(crown);
        }
    children.push_back(decor);

    json sections = Group("Sections");
    float z = 0;
    // Each section is placed where the one before it ends: after a Run of 20 and a climb with a
    // top of 4, the third starts at 28. When the loop is done, z equals the track length the
    // finish was placed at.
    for (size_t i = 0; i < desc.sections.size(); ++i) {
        const SectionDescription& s = desc.sections[i];
        json section{{"name", "Section" + std::to_string(i) + "_" + s.type},
                     {"tag", s.type},
                     {"position", Vec(0, 0, z)},
                     {"children", json::array()}};
        // A type matching none of these would leave a section without ground that still takes up
        // its length; descriptions that come from the parser cannot contain one.
        if (s.type == "Run") BuildRun(section, s, desc);
        if (s.type == "Swim") BuildSwim(section, s, desc);
        if (s.type == "Climb") BuildClimb(section, s, desc);
        if (s.type == "Hit") BuildHit(section, s, desc);
        if (s.type == "Lift") BuildLift(section, s, desc);
        sections["children"].push_back(section);
        z += SectionLength(s);
    }
    children.push_back(sections);
    // Attached last, since the assignment copies the list as it is at this point.
    root["children"] = children;
    return root;
}

}  // namespace levelgen
