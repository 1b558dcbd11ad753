#include "model/iron/IronMesh.h"

#include "model/data/InputError.h"
#include "model/iron/ChildWork.h"
#include "model/iron/GmshMesher.h"
#include "model/data/Cancelled.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

template <class T>
std::vector<T> Take(const std::string& in, std::size_t& at)
{
    std::uint64_t n = 0;
    if (in.size() - at < sizeof n)
        throw InputError("iron: the mesher's reply was cut short");
    std::memcpy(&n, in.data() + at, sizeof n);
    at += sizeof n;
    if ((in.size() - at) / sizeof(T) < n)
        throw InputError("iron: the mesher's reply was cut short");
    std::vector<T> v(n);
    std::memcpy(v.data(), in.data() + at, n * sizeof(T));
    at += n * sizeof(T);
    return v;
}

double PointSegment(double px, double pz, const std::array<double, 2>& a, const std::array<double, 2>& b)
{
    const double dr = b[0] - a[0], dz = b[1] - a[1];
    const double len2 = dr * dr + dz * dz;
    const double t = len2 > 0 ? std::clamp(((px - a[0]) * dr + (pz - a[1]) * dz) / len2, 0.0, 1.0) : 0;
    return std::hypot(px - a[0] - t * dr, pz - a[1] - t * dz);
}

// The distance between a rectangle (r0, r1, z0, z1) and a polygon's edges; 0 when they meet.
double BoxOutlineDistance(const std::array<double, 4>& b, const Outline& o)
{
    if (OutlineOverlapsBox(o, b[0], b[1], b[2], b[3]))
        return 0;
    const std::array<double, 2> corners[4] = {{b[0], b[2]}, {b[1], b[2]}, {b[1], b[3]}, {b[0], b[3]}};
    double d = 1e300;
    for (std::size_t i = 0; i < o.size(); ++i) {
        const auto &p = o[i], &q = o[(i + 1) % o.size()];
        for (const auto& c : corners)
            d = std::min(d, PointSegment(c[0], c[1], p, q));
        for (int k = 0; k < 4; ++k)
            d = std::min(d, PointSegment(p[0], p[1], corners[k], corners[(k + 1) % 4]));
    }
    return d;
}

}  // namespace

IronMesh MeshIron(const IronMeshInput& in, const std::atomic<bool>* cancel)
{
    if (in.Iron.empty())
        throw InputError("iron: no iron part to mesh");
    // The scale of the problem: the smallest size of an iron part or a source, and the extent.
    double rMax = 0, zMin = 1e300, zMax = -1e300, fine = 1e300;
    auto take = [&](double r0, double r1, double z0, double z1) {
        rMax = std::max(rMax, r1);
        zMin = std::min(zMin, z0);
        zMax = std::max(zMax, z1);
        fine = std::min(fine, std::max(r1 - r0, z1 - z0));
    };
    for (const auto& o : in.Iron) {
        double r0 = 1e300, r1 = -1e300, z0 = 1e300, z1 = -1e300;
        for (const auto& p : o) {
            r0 = std::min(r0, p[0]), r1 = std::max(r1, p[0]), z0 = std::min(z0, p[1]), z1 = std::max(z1, p[1]);
        }
        take(r0, r1, z0, z1);
        fine = std::min(fine, std::abs(OutlineArea(o)) / std::max(r1 - r0, z1 - z0));
    }
    for (const auto& b : in.Sources) {
        take(b[0], b[1], b[2], b[3]);
        // The gap between a source and the iron sets the scale of the reaction near both.
        for (const auto& o : in.Iron) {
            const double gap = BoxOutlineDistance(b, o);
            if (gap > 0)
                fine = std::min(fine, gap);
        }
    }
    const double zc = (zMin + zMax) / 2;
    double extent = 0;
    for (const auto& o : in.Iron)
        for (const auto& p : o)
            extent = std::max(extent, std::hypot(p[0], p[1] - zc));
    for (const auto& b : in.Sources)
        extent = std::max({extent, std::hypot(b[1], b[2] - zc), std::hypot(b[1], b[3] - zc)});
    const double R = std::clamp(in.Radius, 1.1, 100.0) * extent;
    const double refine = std::clamp(in.Refine, 0.05, 50.0);
    const double hNear = std::max(fine / 8, extent * 2e-4) / refine;
    // Near the arc the reaction varies on the scale of its distance to the parts.
    const double hArc = std::max((R - extent) / 12 / refine, hNear);
    const double hFar = R / 4;
    const double zcCopy = zc + 3 * R;

    IronMesh mesh;
    mesh.R = R;
    mesh.Zc = zc;
    mesh.ZcCopy = zcCopy;
    mesh.FineSize = hNear;
    GmshMeshSizes sizes;
    sizes.Zc = zc;
    sizes.ZcCopy = zcCopy;
    sizes.R = R;
    sizes.ZMin = zMin;
    sizes.ZMax = zMax;
    sizes.Extent = extent;
    sizes.Fine = fine;
    sizes.Refine = refine;
    sizes.HNear = hNear;
    sizes.HArc = hArc;
    sizes.HFar = hFar;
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
        throw Cancelled("the iron's meshing was cancelled");
    } catch (const std::exception& e) {
        throw InputError(std::string("iron: the mesher failed: ") + e.what());
    }
    std::size_t at = 0;
    const std::vector<double> rz = Take<double>(packed, at);
    const std::vector<std::int32_t> corners = Take<std::int32_t>(packed, at);
    for (std::size_t i = 0; i + 1 < rz.size(); i += 2)
        mesh.Nodes.push_back({rz[i], rz[i + 1]});
    for (std::size_t e = 0; e + 2 < corners.size(); e += 3) {
        std::array<int, 3> t{corners[e], corners[e + 1], corners[e + 2]};
        if (std::any_of(t.begin(), t.end(), [&](int v) { return v < 0 || std::size_t(v) >= mesh.Nodes.size(); }))
            throw InputError("iron: the mesher's reply names a node it did not give");
        const auto &a = mesh.Nodes[t[0]], &b = mesh.Nodes[t[1]], &c = mesh.Nodes[t[2]];
        const double area = (b[0] - a[0]) * (c[1] - a[1]) - (c[0] - a[0]) * (b[1] - a[1]);
        if (area < 0)
            std::swap(t[1], t[2]);
        if (area == 0)
            continue;
        mesh.Triangles.push_back(t);
        const double cr = (a[0] + b[0] + c[0]) / 3, cz = (a[1] + b[1] + c[1]) / 3;
        int region = cz > zc + 1.5 * R ? -2 : -1;
        for (std::size_t k = 0; region == -1 && k < in.Iron.size(); ++k)
            if (InsideOutline(in.Iron[k], cr, cz))
                region = int(k);
        mesh.Region.push_back(region);
    }
    if (mesh.Triangles.empty())
        throw InputError("iron: the mesher made no triangles");
    return mesh;
}
