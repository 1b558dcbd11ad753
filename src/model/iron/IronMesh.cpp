#include "model/iron/IronMesh.h"

#include "model/data/InputError.h"
#include "model/iron/ChildWork.h"

#include <gmsh.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <sstream>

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
    // In the child: the nodes (r, z pairs) and the triangles (node indices), packed.
    const auto meshInChild = [&]() -> std::string {
        StartGmsh();
        gmsh::model::add("iron");
        std::vector<std::pair<int, int>> iron;
        std::vector<int> ironPoints;
        for (const auto& o : in.Iron) {
            std::vector<int> pts, lines;
            for (const auto& p : o)
                pts.push_back(gmsh::model::occ::addPoint(p[0], p[1], 0, hNear / 2));
            for (std::size_t i = 0; i < pts.size(); ++i)
                lines.push_back(gmsh::model::occ::addLine(pts[i], pts[(i + 1) % pts.size()]));
            iron.push_back({2, gmsh::model::occ::addPlaneSurface({gmsh::model::occ::addCurveLoop(lines)})});
        }
        const int inner = HalfDisc(zc, R, hFar);
        std::vector<std::pair<int, int>> out;
        std::vector<std::vector<std::pair<int, int>>> outMap;
        gmsh::model::occ::fragment({{2, inner}}, iron, out, outMap);
        const int copy = HalfDisc(zcCopy, R, hArc);
        gmsh::model::occ::synchronize();

        // Equal node counts on every arc, so the two discs' arc nodes coincide.
        const int arcNodes = std::max(8, int(std::ceil(M_PI / 2 * R / hArc))) + 1;
        std::vector<std::pair<int, int>> curves;
        gmsh::model::getEntities(curves, 1);
        std::vector<double> ironCurves;
        for (const auto& c : curves) {
            std::string type;
            gmsh::model::getType(1, c.second, type);
            double x0, y0, z0, x1, y1, z1;
            gmsh::model::getBoundingBox(1, c.second, x0, y0, z0, x1, y1, z1);
            if (type == "Circle")
                gmsh::model::mesh::setTransfiniteCurve(c.second, arcNodes);
            else if (!(x1 < 1e-12 * R && (y0 < zMin - 1e-9 * R || y1 > zMax + 1e-9 * R)))
                ironCurves.push_back(c.second);
        }
        const int dist = gmsh::model::mesh::field::add("Distance");
        gmsh::model::mesh::field::setNumbers(dist, "CurvesList", ironCurves);
        gmsh::model::mesh::field::setNumber(dist, "NumPointsPerCurve", 200);
        const int grow = gmsh::model::mesh::field::add("Threshold");
        gmsh::model::mesh::field::setNumber(grow, "InField", dist);
        gmsh::model::mesh::field::setNumber(grow, "LcMin", 4 * hNear);
        gmsh::model::mesh::field::setNumber(grow, "LcMax", hFar);
        gmsh::model::mesh::field::setNumber(grow, "DistMin", hNear);
        // Growing by a twelfth of the distance away from the iron.
        gmsh::model::mesh::field::setNumber(grow, "DistMax", 12 * refine * std::max(hFar - 4 * hNear, hNear));
        // Finer still towards the iron's corners, where its field is singular.
        std::vector<double> cornerPoints;
        std::vector<std::pair<int, int>> points;
        gmsh::model::getEntities(points, 0);
        for (const auto& p : points) {
            std::vector<double> xyz, none;
            gmsh::model::getValue(0, p.second, none, xyz);
            if (xyz.size() >= 2 && std::abs(std::hypot(xyz[0], xyz[1] - zc) - R) > 1e-9 * R &&
                std::abs(std::hypot(xyz[0], xyz[1] - zcCopy) - R) > 1e-9 * R && xyz[1] < zc + R)
                cornerPoints.push_back(p.second);
        }
        const int corners = gmsh::model::mesh::field::add("Distance");
        gmsh::model::mesh::field::setNumbers(corners, "PointsList", cornerPoints);
        const int toCorners = gmsh::model::mesh::field::add("Threshold");
        gmsh::model::mesh::field::setNumber(toCorners, "InField", corners);
        gmsh::model::mesh::field::setNumber(toCorners, "LcMin", hNear / 2);
        gmsh::model::mesh::field::setNumber(toCorners, "LcMax", hFar);
        gmsh::model::mesh::field::setNumber(toCorners, "DistMin", hNear / 2);
        gmsh::model::mesh::field::setNumber(toCorners, "DistMax", 8 * refine * hFar);
        std::vector<double> fields{double(grow), double(toCorners)};
        // Around each source, nested boxes whose element size grows in step with the distance
        // (about a sixteenth of it), the scale on which the reaction to that source varies.
        for (const auto& b : in.Sources)
            for (double size = hNear, pad = 2 * fine; size < hFar; size *= 2, pad *= 2) {
                const int box = gmsh::model::mesh::field::add("Box");
                gmsh::model::mesh::field::setNumber(box, "VIn", size);
                gmsh::model::mesh::field::setNumber(box, "VOut", hFar);
                gmsh::model::mesh::field::setNumber(box, "XMin", std::max(0.0, b[0] - pad));
                gmsh::model::mesh::field::setNumber(box, "XMax", b[1] + pad);
                gmsh::model::mesh::field::setNumber(box, "YMin", b[2] - pad);
                gmsh::model::mesh::field::setNumber(box, "YMax", b[3] + pad);
                gmsh::model::mesh::field::setNumber(box, "Thickness", pad);
                fields.push_back(box);
            }
        // On the copy a point s from its centre stands for rho = R^2 / s, where the reaction varies
        // on the scale rho - extent; the copy's element size is that over 12, mapped by ds/drho.
        {
            std::ostringstream f;
            f.precision(17);
            f << hArc / 4 << " + (Sqrt(x*x + (y - " << zcCopy << ")*(y - " << zcCopy << "))*(1 - Sqrt(x*x + (y - "
              << zcCopy << ")*(y - " << zcCopy << "))*" << extent / (R * R) << "))/" << 12 * refine;
            const int eval = gmsh::model::mesh::field::add("MathEval");
            gmsh::model::mesh::field::setString(eval, "F", f.str());
            const int only = gmsh::model::mesh::field::add("Restrict");
            gmsh::model::mesh::field::setNumber(only, "InField", eval);
            gmsh::model::mesh::field::setNumbers(only, "FacesList", {double(copy)});
            fields.push_back(only);
        }
        const int least = gmsh::model::mesh::field::add("Min");
        gmsh::model::mesh::field::setNumbers(least, "FieldsList", fields);
        gmsh::model::mesh::field::setAsBackgroundMesh(least);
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
        std::string packed;
        Put(packed, rz);
        Put(packed, vertices);
        return packed;
    };
    std::string packed;
    try {
        packed = RunInChild(meshInChild, cancel);
    } catch (const ChildWorkCancelled&) {
        throw IronMeshCancelled();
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
