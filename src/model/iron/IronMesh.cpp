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
#include <memory>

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
    for (const auto& b : in.Sources)
        zMin = std::min(zMin, b[2]), zMax = std::max(zMax, b[3]);
    const double zc = (zMin + zMax) / 2;
    double extent = 0;
    for (const auto& o : in.Iron)
        for (const auto& p : o)
            extent = std::max(extent, std::hypot(p[0], p[1] - zc));
    for (const auto& b : in.Sources)
        extent = std::max({extent, std::hypot(b[1], b[2] - zc), std::hypot(b[1], b[3] - zc)});
    const double R = std::clamp(in.Radius, 1.1, 100.0) * extent;
    const double refine = std::clamp(in.Refine, 0.05, 50.0);
    // Near the arc the reaction varies on the scale of its distance to the parts.
    const double hArc = (R - extent) / 12 / refine;
    const double hFar = R / 4;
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
        int magnet = -1;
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
