/*
 * Turns iron and magnet outlines into one labelled triangle mesh. MeshIron derives the disc's
 * centre, radius and element sizes from the extent of the parts, has the plugin mesh them in a
 * forked child, and unpacks the returned bytes with Take. The triangles are then turned
 * counter-clockwise, passed through FixSlivers, which changes connectivity but moves no node, and
 * labelled by where their centroids fall. The order matters: indices are checked before they are
 * used to look up nodes, and labels come last because flips replace triangles.
 */
#include "model/iron/IronMesh.h"

#include "model/data/InputError.h"
#include "model/iron/ChildWork.h"
#include "model/iron/GmshMesher.h"
#include "model/iron/MeshSizing.h"
#include "model/data/Cancelled.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>

namespace {

// Reads one array as the plugin's Put wrote it, a 64-bit count and then the raw elements, and
// moves `at` past it. Calls must follow the order and element types of the packing.
template <class T>
std::vector<T> Take(const std::string& in, std::size_t& at)
{
    std::uint64_t n = 0;
    if (in.size() - at < sizeof n)
        throw InputError("iron: the mesher's reply was cut short");
    std::memcpy(&n, in.data() + at, sizeof n);
    at += sizeof n;
    // Dividing the bytes left, rather than multiplying n, keeps a huge count from overflowing:
    // with 20 bytes left and 8-byte elements, 2 fit, so a count of 3 throws.
    if ((in.size() - at) / sizeof(T) < n)
        throw InputError("iron: the mesher's reply was cut short");
    std::vector<T> v(n);
    std::memcpy(v.data(), in.data() + at, n * sizeof(T));
    at += n * sizeof(T);
    return v;
}

using Tri = std::array<int, 3>;
using Node = std::array<double, 2>;

// Positive when the corners run counter-clockwise: (0,0), (1,0), (0,1) gives 1, and swapping two
// corners gives -1.
double TwiceArea(const std::vector<Node>& n, const Tri& t)
{
    const Node &a = n[t[0]], &b = n[t[1]], &c = n[t[2]];
    return (b[0] - a[0]) * (c[1] - a[1]) - (c[0] - a[0]) * (b[1] - a[1]);
}

// 1 for an equilateral triangle, 0 for three points on a line.
double Quality(const std::vector<Node>& n, const Tri& t)
{
    double sq = 0;
    for (int i = 0; i < 3; ++i) {
        const Node &a = n[t[i]], &b = n[t[(i + 1) % 3]];
        sq += (b[0] - a[0]) * (b[0] - a[0]) + (b[1] - a[1]) * (b[1] - a[1]);
    }
    // With unit sides, twice the area is sqrt(3)/2 and sq is 3, which gives 1. Three coincident
    // nodes have sq = 0 and count as 0 instead of dividing by it.
    return sq > 0 ? 2 * std::sqrt(3.0) * std::abs(TwiceArea(n, t)) / sq : 0;
}

bool OnOutline(const IronMeshInput& in, const Node& p, double tolerance)
{
    auto near = [&](const Outline& o) {
        for (std::size_t i = 0; i < o.size(); ++i) {
            const auto &a = o[i], &b = o[(i + 1) % o.size()];
            const double dr = b[0] - a[0], dz = b[1] - a[1], len2 = dr * dr + dz * dz;
            // The clamp keeps the nearest point on the segment rather than on its infinite line; a
            // zero-length edge is measured from its first point.
            const double t = len2 > 0 ? std::clamp(((p[0] - a[0]) * dr + (p[1] - a[1]) * dz) / len2, 0.0, 1.0) : 0;
            if (std::hypot(p[0] - a[0] - t * dr, p[1] - a[1] - t * dz) <= tolerance)
                return true;
        }
        return false;
    };
    for (const auto& o : in.Iron)
        if (near(o))
            return true;
    for (const auto& m : in.Magnets)
        if (m.Circle ? std::abs(std::hypot(p[0], p[1] - m.CentreZ) - m.Radius) <= tolerance : near(m.Polygon))
            return true;
    return false;
}

// Gmsh may leave slivers, three nearly collinear nodes along a finely divided outline; their
// gradients are noise. Each is flipped with its neighbour across its longest edge (the pair's
// quadrilateral is convex, its middle node being nearly on that edge), unless that edge is an
// outline, or dropped where that edge is the mesh's boundary (its two short edges take over).
void FixSlivers(const IronMeshInput& in, const std::vector<Node>& nodes, std::vector<Tri>& tris, double tolerance)
{
    // For a unit base with the third node at height h above its middle, the quality is about 2.3
    // h, so this catches heights below roughly 4e-5 of the base.
    constexpr double kSliver = 1e-4;
    // Triangles by edge, the smaller node first so that both neighbours find the same key. It has
    // to follow each flip, or later slivers would look up stale neighbours.
    std::map<std::pair<int, int>, std::vector<int>> edgeTris;
    bool any = false;
    for (std::size_t t = 0; t < tris.size(); ++t)
        any = any || Quality(nodes, tris[t]) < kSliver;
    if (!any)
        return;
    auto edges = [&](int t, bool add) {
        for (int i = 0; i < 3; ++i) {
            auto& list = edgeTris[std::minmax(tris[t][i], tris[t][(i + 1) % 3])];
            if (add)
                list.push_back(t);
            else
                std::erase(list, t);
        }
    };
    for (std::size_t t = 0; t < tris.size(); ++t)
        edges(int(t), true);
    // Dropped triangles are only marked until the end, because edgeTris holds indices into tris.
    std::vector<char> dead(tris.size(), 0);
    for (std::size_t t = 0; t < tris.size(); ++t) {
        const double q = Quality(nodes, tris[t]);
        if (dead[t] || q >= kSliver)
            continue;
        int longest = 0;
        double most = -1;
        for (int i = 0; i < 3; ++i) {
            const Node &a = nodes[tris[t][i]], &b = nodes[tris[t][(i + 1) % 3]];
            const double len = std::hypot(b[0] - a[0], b[1] - a[1]);
            if (len > most)
                most = len, longest = i;
        }
        const int a = tris[t][longest], b = tris[t][(longest + 1) % 3], c = tris[t][(longest + 2) % 3];
        // Flipping an edge that lies on an outline would leave triangles straddling two materials,
        // so such a sliver stays as it is.
        const Node mid{(nodes[a][0] + nodes[b][0]) / 2, (nodes[a][1] + nodes[b][1]) / 2};
        if (OnOutline(in, mid, tolerance))
            continue;
        const auto& across = edgeTris[std::minmax(a, b)];
        int u = -1;
        for (const int k : across)
            if (k != int(t) && !dead[std::size_t(k)])
                u = k;
        if (u < 0) {
            edges(int(t), false);
            dead[t] = 1;
            continue;
        }
        int d = -1;
        for (const int v : tris[std::size_t(u)])
            if (v != a && v != b)
                d = v;
        // The shared edge a-b gives way to c-d, splitting the quadrilateral into c, a, d and c, d,
        // b; the swaps below restore counter-clockwise order.
        Tri one{c, a, d}, two{c, d, b};
        if (TwiceArea(nodes, one) < 0)
            std::swap(one[1], one[2]);
        if (TwiceArea(nodes, two) < 0)
            std::swap(two[1], two[2]);
        // Flip only when the worse of the two new triangles still beats the sliver.
        if (std::min(Quality(nodes, one), Quality(nodes, two)) <= q)
            continue;
        // Both are unlisted before tris changes, since `edges` takes its keys from the corners
        // currently stored there.
        edges(int(t), false);
        edges(u, false);
        tris[t] = one;
        tris[std::size_t(u)] = two;
        edges(int(t), true);
        edges(u, true);
    }
    std::vector<Tri> kept;
    for (std::size_t t = 0; t < tris.size(); ++t)
        if (!dead[t])
            kept.push_back(tris[t]);
    tris = std::move(kept);
}

}  // namespace

IronMesh MeshIron(const IronMeshInput& in, const std::atomic<bool>* cancel)
{
    if (in.Iron.empty() && in.Magnets.empty())
        throw InputError("iron: no iron part to mesh");
    // The extent of the problem about the middle of its height.
    double zMin = 1e300, zMax = -1e300;
    for (const auto& o : in.Iron)
        for (const auto& p : o)
            zMin = std::min(zMin, p[1]), zMax = std::max(zMax, p[1]);
    // Magnet regions do not enter the extent themselves; a magnet counts through its box in
    // Sources.
    for (const auto& b : in.Sources)
        zMin = std::min(zMin, b[2]), zMax = std::max(zMax, b[3]);
    const double zc = (zMin + zMax) / 2;
    double extent = 0;
    for (const auto& o : in.Iron)
        for (const auto& p : o)
            extent = std::max(extent, std::hypot(p[0], p[1] - zc));
    for (const auto& b : in.Sources)
        extent = std::max({extent, std::hypot(b[1], b[2] - zc), std::hypot(b[1], b[3] - zc)});
    // The lower clamp keeps R above the extent, so hArc stays positive. With extent 10, Radius 1.5
    // and Refine 1, R is 15, hArc 5/12 and hFar 3.75.
    const double R = std::clamp(in.Radius, 1.1, 100.0) * extent;
    const double refine = std::clamp(in.Refine, 0.05, 50.0);
    // Near the arc the reaction varies on the scale of its distance to the parts.
    const double hArc = (R - extent) / 12 / refine;
    const double hFar = R / 4;
    // The inner disc ends at zc + R and the copy starts at zc + 2R, so a gap of R separates them.
    const double zcCopy = zc + 3 * R;
    MeshDomain domain;
    domain.Zc = zc;
    domain.R = R;
    domain.Extent = extent;
    domain.Refine = refine;
    domain.HFar = hFar;
    const auto sizing = std::make_shared<const MeshSizing>(in, domain);

    IronMesh mesh;
    mesh.R = R;
    mesh.Zc = zc;
    mesh.ZcCopy = zcCopy;
    mesh.EstimatedTriangles = sizing->EstimatedTriangles();
    GmshMeshSizes sizes;
    sizes.Zc = zc;
    sizes.ZcCopy = zcCopy;
    sizes.R = R;
    sizes.Extent = extent;
    sizes.Refine = refine;
    sizes.HArc = hArc;
    sizes.HFar = hFar;
    // The callback shares ownership of the sizing, so copies of `sizes` keep it alive.
    sizes.Inner = [sizing](double r, double z) { return sizing->At(r, z); };
    // Loaded here, in the parent, once: the child inherits it with the rest of the memory.
    const MeshInGmshFunction meshInGmsh = LoadGmshMesher();
    const auto meshInChild = [&]() -> std::string {
        std::string packed;
        meshInGmsh(in, sizes, packed);
        return packed;
    };
    std::string packed;
    try {
        packed = RunInChild(meshInChild, cancel);
    } catch (const Cancelled&) {
        // Handled apart from other exceptions so that a cancelled run is not reported as a mesher
        // failure.
        throw Cancelled("the iron's meshing was cancelled");
    } catch (const std::exception& e) {
        throw InputError(std::string("iron: the mesher failed: ") + e.what());
    }
    std::size_t at = 0;
    const std::vector<double> rz = Take<double>(packed, at);
    const std::vector<std::int32_t> corners = Take<std::int32_t>(packed, at);
    for (std::size_t i = 0; i + 1 < rz.size(); i += 2)
        mesh.Nodes.push_back({rz[i], rz[i + 1]});
    std::vector<Tri> tris;
    for (std::size_t e = 0; e + 2 < corners.size(); e += 3) {
        Tri t{corners[e], corners[e + 1], corners[e + 2]};
        if (std::any_of(t.begin(), t.end(), [&](int v) { return v < 0 || std::size_t(v) >= mesh.Nodes.size(); }))
            throw InputError("iron: the mesher's reply names a node it did not give");
        // The swap makes the order counter-clockwise, which FixSlivers and the mesh's users rely
        // on.
        if (TwiceArea(mesh.Nodes, t) < 0)
            std::swap(t[1], t[2]);
        tris.push_back(t);
    }
    FixSlivers(in, mesh.Nodes, tris, 1e-9 * R);
    for (const Tri& t : tris) {
        const auto &a = mesh.Nodes[t[0]], &b = mesh.Nodes[t[1]], &c = mesh.Nodes[t[2]];
        // Zero-area triangles are left out because the element gradients divide by twice the area.
        // Skipping before the pushes keeps Triangles, Region and Magnet in step.
        if (TwiceArea(mesh.Nodes, t) == 0)
            continue;
        mesh.Triangles.push_back(t);
        const double cr = (a[0] + b[0] + c[0]) / 3, cz = (a[1] + b[1] + c[1]) / 3;
        // The threshold lies midway in the gap between the discs. One centroid test per triangle
        // is enough, as the mesh conforms to the outlines.
        int region = cz > zc + 1.5 * R ? -2 : -1;
        for (std::size_t k = 0; region == -1 && k < in.Iron.size(); ++k)
            if (InsideOutline(in.Iron[k], cr, cz))
                region = int(k);
        mesh.Region.push_back(region);
        int magnet = -1;
        // Only triangles still marked as air are tested, so a magnet's triangle keeps region -1
        // and is told from air by its Magnet index.
        for (std::size_t k = 0; region == -1 && magnet < 0 && k < in.Magnets.size(); ++k) {
            const MeshRegion& m = in.Magnets[k];
            if (m.Circle ? std::hypot(cr, cz - m.CentreZ) < m.Radius : InsideOutline(m.Polygon, cr, cz))
                magnet = int(k);
        }
        mesh.Magnet.push_back(magnet);
    }
    if (mesh.Triangles.empty())
        throw InputError("iron: the mesher made no triangles");
    return mesh;
}
