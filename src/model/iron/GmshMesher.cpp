#include "model/iron/GmshMesher.h"

#include <gmsh.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <cstdint>
#include <map>
#include <vector>

namespace {

// A fresh Gmsh in the child process of every mesh: a mesh depends on nothing the process meshed
// before (a Gmsh kept open meshed the same outlines differently in the last digits after other
// meshes), and the parent stops the meshing at once by killing the child.
void StartGmsh()
{
    gmsh::initialize(0, nullptr, false);
    gmsh::option::setNumber("General.Terminal", 0);
    gmsh::option::setNumber("General.Verbosity", 0);
    gmsh::option::setNumber("General.NumThreads", 1);
}

template <class T>
void Put(std::string& out, const std::vector<T>& v)
{
    const std::uint64_t n = v.size();
    out.append(reinterpret_cast<const char*>(&n), sizeof n);
    out.append(reinterpret_cast<const char*>(v.data()), n * sizeof(T));
}

int HalfDisc(double zc, double R, double size)
{
    const int c = gmsh::model::occ::addPoint(0, zc, 0, size);
    const int p0 = gmsh::model::occ::addPoint(0, zc - R, 0, size);
    const int p1 = gmsh::model::occ::addPoint(R, zc, 0, size);
    const int p2 = gmsh::model::occ::addPoint(0, zc + R, 0, size);
    const int a1 = gmsh::model::occ::addCircleArc(p0, c, p1);
    const int a2 = gmsh::model::occ::addCircleArc(p1, c, p2);
    const int axis = gmsh::model::occ::addLine(p2, p0);
    const int loop = gmsh::model::occ::addCurveLoop({a1, a2, axis});
    const int s = gmsh::model::occ::addPlaneSurface({loop});
    gmsh::model::occ::remove({{0, c}});
    return s;
}

}  // namespace

extern "C" void MorvantMeshInGmsh(const IronMeshInput& in, const GmshMeshSizes& s, std::string& packed)
{
    const double zc = s.Zc, zcCopy = s.ZcCopy, R = s.R;
    const double extent = s.Extent, refine = s.Refine;
    const double hArc = s.HArc, hFar = s.HFar;
    StartGmsh();
    gmsh::model::add("iron");
    // Every size comes from the callback below: the points carry none.
    auto polygon = [](const Outline& o) {
        std::vector<int> pts, lines;
        for (const auto& p : o)
            pts.push_back(gmsh::model::occ::addPoint(p[0], p[1], 0));
        for (std::size_t i = 0; i < pts.size(); ++i)
            lines.push_back(gmsh::model::occ::addLine(pts[i], pts[(i + 1) % pts.size()]));
        return gmsh::model::occ::addPlaneSurface({gmsh::model::occ::addCurveLoop(lines)});
    };
    std::vector<std::pair<int, int>> iron;
    for (const auto& o : in.Iron)
        iron.push_back({2, polygon(o)});
    // The magnet regions, fragmented with the iron so that a magnet on a pole face shares its edge.
    for (const auto& m : in.Magnets)
        iron.push_back({2, m.Circle ? HalfDisc(m.CentreZ, m.Radius, 0) : polygon(m.Polygon)});
    const int inner = HalfDisc(zc, R, 0);
    std::vector<std::pair<int, int>> out;
    std::vector<std::vector<std::pair<int, int>>> outMap;
    gmsh::model::occ::fragment({{2, inner}}, iron, out, outMap);
    HalfDisc(zcCopy, R, 0);
    gmsh::model::occ::synchronize();

    // Equal node counts on every arc, so the two discs' arc nodes coincide.
    const int arcNodes = std::max(8, int(std::ceil(M_PI / 2 * R / hArc))) + 1;
    std::vector<std::pair<int, int>> curves;
    gmsh::model::getEntities(curves, 1);
    for (const auto& c : curves) {
        std::string type;
        gmsh::model::getType(1, c.second, type);
        double x0, y0, z0, x1, y1, z1;
        gmsh::model::getBoundingBox(1, c.second, x0, y0, z0, x1, y1, z1);
        // The two discs' arcs (a sphere's arc is well inside them).
        if (type == "Circle" && x1 > (1 - 1e-9) * R)
            gmsh::model::mesh::setTransfiniteCurve(c.second, arcNodes);
    }
    // On the copy a point s from its centre stands for rho = R^2 / s, where the reaction varies
    // on the scale rho - extent; the copy's element size is that over 12, mapped by ds/drho.
    const double farSize = hFar / refine;
    const auto& innerSize = s.Inner;
    gmsh::model::mesh::setSizeCallback([=](int, int, double x, double y, double) {
        const double d = std::hypot(x, y - zcCopy);
        if (d <= R * (1 + 1e-9))
            return std::min(farSize, hArc / 4 + d * (1 - d * extent / (R * R)) / (12 * refine));
        return innerSize(x, y);
    });
    gmsh::option::setNumber("Mesh.MeshSizeFromPoints", 0);
    gmsh::option::setNumber("Mesh.MeshSizeFromCurvature", 0);
    gmsh::option::setNumber("Mesh.MeshSizeExtendFromBoundary", 0);
    gmsh::option::setNumber("Mesh.Algorithm", 6);
    gmsh::model::mesh::generate(2);

    std::vector<std::size_t> tags;
    std::vector<double> coords, param;
    gmsh::model::mesh::getNodes(tags, coords, param);
    std::map<std::size_t, int> index;
    std::vector<double> rz;
    for (std::size_t i = 0; i < tags.size(); ++i) {
        index[tags[i]] = int(i);
        rz.push_back(coords[3 * i]);
        rz.push_back(coords[3 * i + 1]);
    }
    std::vector<std::size_t> elems, nodes;
    gmsh::model::mesh::getElementsByType(2, elems, nodes);
    std::vector<std::int32_t> vertices;
    for (std::size_t k = 0; k < 3 * elems.size(); ++k)
        vertices.push_back(index.at(nodes[k]));
    packed.clear();
    Put(packed, rz);
    Put(packed, vertices);
}

extern "C" void MorvantWriteSolids(const SolidsInput& in)
{
    gmsh::initialize(0, nullptr, false);
    gmsh::option::setNumber("General.Terminal", 0);
    gmsh::option::setNumber("General.Verbosity", 0);
    gmsh::option::setNumber("General.NumThreads", 1);
    try {
        gmsh::model::add("solids");
        std::vector<int> volumes;
        for (const SolidSection& part : in.Parts) {
            std::vector<int> pts, lines;
            for (const auto& p : part.Outline)
                pts.push_back(gmsh::model::occ::addPoint(p[0], p[1], 0));
            for (std::size_t i = 0; i < pts.size(); ++i)
                lines.push_back(gmsh::model::occ::addLine(pts[i], pts[(i + 1) % pts.size()]));
            const int face = gmsh::model::occ::addPlaneSurface({gmsh::model::occ::addCurveLoop(lines)});
            // About the axis (y here): the section's x is r.
            std::vector<std::pair<int, int>> made;
            gmsh::model::occ::revolve({{2, face}}, 0, 0, 0, 0, 1, 0, in.Angle, made);
            int volume = -1;
            for (const auto& [dim, tag] : made)
                if (dim == 3)
                    volume = tag;
            volumes.push_back(volume);
            // A full turn leaves the section inside its solid, bounding nothing: a stray face.
            if (in.Angle >= 2 * M_PI)
                gmsh::model::occ::remove({{2, face}}, true);
        }
        gmsh::model::occ::synchronize();
        for (std::size_t k = 0; k < volumes.size(); ++k) {
            gmsh::model::setEntityName(3, volumes[k], in.Parts[k].Name);
            const int group = gmsh::model::addPhysicalGroup(3, {volumes[k]});
            gmsh::model::setPhysicalName(3, group, in.Parts[k].Name);
        }
        const bool stl = in.Path.size() >= 4 && in.Path.compare(in.Path.size() - 4, 4, ".stl") == 0;
        if (stl) {
            // One STL solid per part, of its boundary's triangles.
            for (std::size_t k = 0; k < volumes.size(); ++k) {
                std::vector<std::pair<int, int>> boundary;
                gmsh::model::getBoundary({{3, volumes[k]}}, boundary, false, false, false);
                std::vector<int> faces;
                for (const auto& [dim, tag] : boundary)
                    faces.push_back(std::abs(tag));
                const int group = gmsh::model::addPhysicalGroup(2, faces);
                gmsh::model::setPhysicalName(2, group, in.Parts[k].Name);
            }
            gmsh::option::setNumber("Mesh.MeshSizeMax", in.MeshSize);
            gmsh::option::setNumber("Mesh.MeshSizeFromCurvature", 24);
            gmsh::option::setNumber("Mesh.StlOneSolidPerSurface", 2);
            gmsh::option::setNumber("Mesh.Binary", 0);
            gmsh::model::mesh::generate(2);
        }
        // OpenCASCADE's STEP writer reports on standard output, which is the program's own.
        std::fflush(stdout);
        const int saved = ::dup(1);
        const int null = ::open("/dev/null", O_WRONLY);
        if (saved >= 0 && null >= 0)
            ::dup2(null, 1);
        auto restore = [&] {
            std::fflush(stdout);
            if (saved >= 0 && null >= 0)
                ::dup2(saved, 1);
            if (saved >= 0)
                ::close(saved);
            if (null >= 0)
                ::close(null);
        };
        try {
            gmsh::write(in.Path);
        } catch (...) {
            restore();
            throw;
        }
        restore();
    } catch (...) {
        gmsh::finalize();
        throw;
    }
    gmsh::finalize();
}
