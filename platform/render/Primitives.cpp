/*
 * Builds the primitive meshes in code and hands them out by type, with a name table for converting
 * to and from text. Each Make function feeds positions and outward normals to a MeshBuilder, which
 * works out the triangle winding from those normals and finally the bounds. All meshes are built
 * together on the first Get and kept for the rest of the program. The name table and the mesh
 * array are both indexed by the PrimitiveType value, so their order must stay in step with the
 * enum.
 */
#include <array>
#include <cmath>

#include "platform/math/Mathf.h"
#include "platform/render/Mesh.h"

namespace platform {

namespace {

constexpr std::array<std::string_view, kPrimitiveTypeCount> kNames = {"Box", "Sphere", "Capsule", "Cylinder", "Quad"};

// Collects vertices and triangles; triangles are rewound so their front is the side their
// vertex normals point to (the renderer culls back faces).
struct MeshBuilder {
    Mesh mesh;

    // Never merges equal vertices. Neighbouring faces keep their own normals, which is what gives
    // hard edges.
    uint32_t Vertex(Vector3 p, Vector3 n, Vector2 uv) {
        mesh.vertices.push_back({p, n, uv});
        return static_cast<uint32_t>(mesh.vertices.size() - 1);
    }
    // Callers may pass the corners in either order, but their normals must already point outwards,
    // since the normals decide the winding.
    void Triangle(uint32_t a, uint32_t b, uint32_t c) {
        const auto& va = mesh.vertices[a];
        const auto& vb = mesh.vertices[b];
        const auto& vc = mesh.vertices[c];
        Vector3 cross = Vector3::Cross(vb.position - va.position, vc.position - va.position);
        if (cross.sqrMagnitude() < 1e-12f) return;  // collapsed at a pole
        // Only the sign of the dot product matters, so the sum is not normalised. On the box's +X
        // face the first triangle's cross product is (-1, 0, 0) and the normals add up to (3, 0,
        // 0); the product is -3 and the order stays.
        Vector3 n = va.normal + vb.normal + vc.normal;
        // In the left-handed frame a triangle that reads counter-clockwise from outside has its
        // numeric cross product pointing inwards.
        if (Vector3::Dot(cross, n) > 0) std::swap(b, c);
        mesh.indices.insert(mesh.indices.end(), {a, b, c});
    }
    // The corners must go round the outline, because the quad is split along its a-c diagonal.
    void Quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
        Triangle(a, b, c);
        Triangle(a, c, d);
    }
    // A flat face centred at `center` spanning +-u and +-v.
    void Face(Vector3 center, Vector3 u, Vector3 v, Vector3 normal) {
        uint32_t a = Vertex(center - u - v, normal, {0, 0});
        uint32_t b = Vertex(center + u - v, normal, {1, 0});
        uint32_t c = Vertex(center + u + v, normal, {1, 1});
        uint32_t d = Vertex(center - u + v, normal, {0, 1});
        Quad(a, b, c, d);
    }
    // Moves the mesh out, so a builder can be finished once only. It needs at least one vertex, or
    // the bounds stay inverted.
    Mesh Finish() {
        Vector3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
        for (auto& v : mesh.vertices) {
            lo = Vector3::Min(lo, v.position);
            hi = Vector3::Max(hi, v.position);
        }
        mesh.boundsMin = lo;
        mesh.boundsMax = hi;
        return std::move(mesh);
    }
};

Mesh MakeBox() {
    MeshBuilder b;
    const float h = 0.5f;
    b.Face({h, 0, 0}, {0, 0, h}, {0, h, 0}, {1, 0, 0});
    b.Face({-h, 0, 0}, {0, 0, -h}, {0, h, 0}, {-1, 0, 0});
    b.Face({0, h, 0}, {h, 0, 0}, {0, 0, h}, {0, 1, 0});
    b.Face({0, -h, 0}, {h, 0, 0}, {0, 0, -h}, {0, -1, 0});
    b.Face({0, 0, h}, {-h, 0, 0}, {0, h, 0}, {0, 0, 1});
    b.Face({0, 0, -h}, {h, 0, 0}, {0, h, 0}, {0, 0, -1});
    return b.Finish();
}

Mesh MakeQuad() {
    MeshBuilder b;
    // One-sided: the front faces -Z, and with back faces culled it cannot be seen from +Z.
    b.Face({0, 0, 0}, {0.5f, 0, 0}, {0, 0.5f, 0}, {0, 0, -1});
    return b.Finish();
}

// A sphere of radius r whose upper half is raised by `stretch` and lower half lowered by it:
// stretch 0 is a sphere, stretch 0.5 with r 0.5 the capsule.
Mesh MakeRoundBody(float r, float stretch) {
    MeshBuilder b;
    const int segments = 32;
    const int halfRings = 8;
    std::vector<std::pair<float, float>> rings;  // (polar angle, y offset), top to bottom
    // Each half gets 9 rings. With a stretch, the two equator rings share an angle but differ in
    // height, and the band between them is the capsule's straight wall.
    for (int i = 0; i <= halfRings; ++i) rings.push_back({Mathf::PI * 0.5f * i / halfRings, stretch});
    for (int i = 0; i <= halfRings; ++i)
        rings.push_back({Mathf::PI * 0.5f * (1 + static_cast<float>(i) / halfRings), -stretch});
    if (stretch == 0) rings.erase(rings.begin() + halfRings);  // no duplicated equator
    const float height = 2 * (r + stretch);
    std::vector<uint32_t> grid;
    for (auto [theta, offset] : rings) {
        // 33 vertices for 32 segments: the last repeats the first position with u = 1, so the
        // texture does not run backwards across the seam.
        for (int s = 0; s <= segments; ++s) {
            float phi = 2 * Mathf::PI * s / segments;
            Vector3 n{std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi)};
            Vector3 p = n * r + Vector3{0, offset, 0};
            // v follows height, not angle. On the capsule, 2 units tall, a point at y 0.5 gets
            // (0.5 + 1) / 2 = 0.75.
            grid.push_back(b.Vertex(p, n, {static_cast<float>(s) / segments, (p.y + height / 2) / height}));
        }
    }
    const int row = segments + 1;
    for (size_t k = 0; k + 1 < rings.size(); ++k)
        for (int s = 0; s < segments; ++s) {
            uint32_t a = grid[k * row + s], c = grid[k * row + s + 1];
            uint32_t d = grid[(k + 1) * row + s], e = grid[(k + 1) * row + s + 1];
            // At a pole one ring shrinks to a point, so half of each quad has no area and Triangle
            // drops it.
            b.Quad(a, c, e, d);
        }
    return b.Finish();
}

Mesh MakeCylinder() {
    MeshBuilder b;
    const int segments = 32;
    const float r = 0.5f, h = 1.0f;
    // h is half the height, so the cylinder is 2 units tall. Segments do not share vertices, yet
    // the wall shades smoothly because both sides of a joint use the same radial normal.
    for (int s = 0; s < segments; ++s) {
        float p0 = 2 * Mathf::PI * s / segments, p1 = 2 * Mathf::PI * (s + 1) / segments;
        Vector3 n0{std::cos(p0), 0, std::sin(p0)}, n1{std::cos(p1), 0, std::sin(p1)};
        float u0 = static_cast<float>(s) / segments, u1 = static_cast<float>(s + 1) / segments;
        uint32_t a = b.Vertex(n0 * r + Vector3{0, -h, 0}, n0, {u0, 0});
        uint32_t c = b.Vertex(n1 * r + Vector3{0, -h, 0}, n1, {u1, 0});
        uint32_t d = b.Vertex(n1 * r + Vector3{0, h, 0}, n1, {u1, 1});
        uint32_t e = b.Vertex(n0 * r + Vector3{0, h, 0}, n0, {u0, 1});
        b.Quad(a, c, d, e);
    }
    // The caps have their own rim vertices with flat normals, which keeps the edge sharp. Both
    // sides use the same corner order; Triangle turns the one that needs it.
    for (float side : {1.0f, -1.0f}) {
        Vector3 n{0, side, 0};
        uint32_t centre = b.Vertex({0, h * side, 0}, n, {0.5f, 0.5f});
        for (int s = 0; s < segments; ++s) {
            float p0 = 2 * Mathf::PI * s / segments, p1 = 2 * Mathf::PI * (s + 1) / segments;
            uint32_t a = b.Vertex({r * std::cos(p0), h * side, r * std::sin(p0)}, n,
                                  {0.5f + 0.5f * std::cos(p0), 0.5f + 0.5f * std::sin(p0)});
            uint32_t c = b.Vertex({r * std::cos(p1), h * side, r * std::sin(p1)}, n,
                                  {0.5f + 0.5f * std::cos(p1), 0.5f + 0.5f * std::sin(p1)});
            b.Triangle(centre, a, c);
        }
    }
    return b.Finish();
}

}  // namespace

// The value is used as an index without a check, so it must be a real enumerator.
std::string_view PrimitiveTypeName(PrimitiveType type) { return kNames[static_cast<size_t>(type)]; }

// Matches the exact spelling, including case; an unknown name gives an empty result for the caller
// to report.
std::optional<PrimitiveType> PrimitiveTypeFromName(std::string_view name) {
    for (size_t i = 0; i < kNames.size(); ++i)
        if (kNames[i] == name) return static_cast<PrimitiveType>(i);
    return std::nullopt;
}

const Mesh& Primitives::Get(PrimitiveType type) {
    // Initialised once, even with several threads calling, and never changed, so the returned
    // references stay valid.
    static const std::array<Mesh, kPrimitiveTypeCount> meshes = {MakeBox(), MakeRoundBody(0.5f, 0),
                                                                 MakeRoundBody(0.5f, 0.5f), MakeCylinder(), MakeQuad()};
    return meshes[static_cast<size_t>(type)];
}

}  // namespace platform
