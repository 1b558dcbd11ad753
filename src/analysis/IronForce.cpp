/*
 * Turns parts into (r, z) polygons, measures the air between the moving and the fixed ones, and
 * integrates the field's stress over the mesh triangles of a shell in that air. IronStressForce
 * settles the shell's depth and refuses bad geometry before it evaluates any field. It then
 * gathers the integration points into parallel arrays, one index meaning the same point
 * throughout, so that each driver fills a whole batch. The iron's reaction is added point by
 * point, and units and constants enter once at the end.
 */
#include "analysis/IronForce.h"

#include "model/data/FieldSample.h"
#include "model/data/IronOutline.h"
#include "model/data/InputError.h"
#include "model/data/Units.h"
#include "model/iron/IronElement.h"
#include "model/parts/Parts.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace {

// A part's cross-section as a polygon: its outline, its rectangle, or a sphere's circle by the
// polygon drawn about it (so that distances to it are never too large).
Outline PolygonOf(const Part& part)
{
    const PartOutline o = OutlineOf(part);
    if (o.Kind == PartOutline::Polygon)
        return o.Corners;
    if (o.Kind == PartOutline::Circle) {
        constexpr int n = 128;
        // Dividing by the cosine makes the edges touch the circle at their midpoints; with n = 128
        // the corners then lie at about 1.0003 radii.
        const double R = o.Radius / std::cos(std::numbers::pi / n);
        Outline out;
        for (int i = 0; i <= n / 2; ++i) {
            // t falls from pi at the bottom pole (i = 0) to 0 at the top (i = 64); the edge that
            // closes the polygon runs along the axis.
            const double t = std::numbers::pi * (1 - double(i) / (n / 2));
            out.push_back({std::max(0.0, R * std::sin(t)), o.CentreZ + R * std::cos(t)});
        }
        return out;
    }
    const PartBox& b = o.Box;
    return {{b.RInner, b.ZBottom}, {b.ROuter, b.ZBottom}, {b.ROuter, b.ZTop}, {b.RInner, b.ZTop}};
}

double SegmentDistance(double r, double z, const std::array<double, 2>& a, const std::array<double, 2>& b)
{
    const double dr = b[0] - a[0], dz = b[1] - a[1];
    const double len2 = dr * dr + dz * dz;
    // The projection is held to the segment: from (0, 0) to (2, 0), the point (3, 0) gives 1.5,
    // clamped to 1, and a distance of 1. A segment of no length counts as its point a.
    const double t = len2 > 0 ? std::clamp(((r - a[0]) * dr + (z - a[1]) * dz) / len2, 0.0, 1.0) : 0.0;
    return std::hypot(r - a[0] - t * dr, z - a[1] - t * dz);
}

// The distance from (r, z) to the polygon, 0 inside it.
double Distance(const Outline& p, double r, double z)
{
    if (p.size() >= 3 && InsideOutline(p, r, z))
        return 0;
    double d = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < p.size(); ++i)
        d = std::min(d, SegmentDistance(r, z, p[i], p[(i + 1) % p.size()]));
    return d;
}

double Distance(const std::vector<Outline>& set, double r, double z)
{
    double d = std::numeric_limits<double>::infinity();
    for (const Outline& p : set)
        d = std::min(d, Distance(p, r, z));
    return d;
}

// Between polygons that do not cross, the least distance is a corner's to the other's edges.
double Gap(const Outline& a, const Outline& b)
{
    // Both passes are needed, since the nearest corner may belong to either polygon; one lying
    // wholly inside the other gives 0 through the inside test.
    double d = std::numeric_limits<double>::infinity();
    for (const auto& c : a)
        d = std::min(d, Distance(b, c[0], c[1]));
    for (const auto& c : b)
        d = std::min(d, Distance(a, c[0], c[1]));
    return d;
}

void SplitPolygons(const Design& design, const std::vector<bool>& isMoving, std::vector<Outline>& moving,
                   std::vector<Outline>& fixed)
{
    for (std::size_t i = 0; i < design.Parts.size(); ++i)
        (isMoving[i] ? moving : fixed).push_back(PolygonOf(design.Parts[i]));
}

}  // namespace

double PartGap(const Part& a, const Part& b) { return Gap(PolygonOf(a), PolygonOf(b)); }

double IronStressForce(const Design& design, const std::vector<bool>& isMoving, const IronSolution& solution,
                       const std::vector<std::shared_ptr<const FieldSource>>& drivers)
{
    using namespace ironelement;
    std::vector<Outline> moving, fixed;
    SplitPolygons(design, isMoving, moving, fixed);
    // With no fixed part the gap stays infinite, and the other bounds set the depth.
    double gap = std::numeric_limits<double>::infinity();
    for (const Outline& m : moving)
        for (const Outline& f : fixed)
            gap = std::min(gap, Gap(m, f));
    double r0 = std::numeric_limits<double>::infinity(), r1 = -r0, z0 = r0, z1 = -r0;
    for (const Outline& m : moving)
        for (const auto& c : m) {
            r0 = std::min(r0, c[0]), r1 = std::max(r1, c[0]);
            z0 = std::min(z0, c[1]), z1 = std::max(z1, c[1]);
        }
    const IronMesh& mesh = solution.Mesh();
    if (!(gap > 1e-9 * mesh.R))
        throw InputError("the force on a set of parts with iron is its stress in the air about it: the moving parts "
                         "must not touch a fixed one");
    // The shell stays inside the mesh's inner half-disc, clear of its arc.
    double arc = mesh.R;
    // Corners are enough here: the disc is convex, so no edge between them comes nearer to the
    // arc.
    for (const Outline& m : moving)
        for (const auto& c : m)
            arc = std::min(arc, mesh.R - std::hypot(c[0], c[1] - mesh.Zc));
    if (!(arc > 0))
        throw InputError("the force on a set of parts with iron is its stress in the air about it: the moving parts "
                         "reach beyond the circle the iron is solved in");
    // A gap of 4, an extent of 10 by 6 and 30 to the arc give min(2, 10, 15) = 2.
    const double depth = std::min({gap / 2, std::max(r1 - r0, z1 - z0), arc / 2});

    // The weight at the inner disc's vertices: a smooth step from 1 on the moving set to 0 at the
    // shell's depth.
    const auto& nodes = mesh.Nodes;
    const auto& tris = mesh.Triangles;
    // -1 marks a weight not yet worked out; real ones lie in 0 to 1, so a vertex shared by
    // triangles is measured once.
    std::vector<double> w(nodes.size(), -1);
    auto weight = [&](int v) {
        if (w[v] < 0) {
            const double d = Distance(moving, nodes[v][0], nodes[v][1]);
            const double x = std::clamp(1 - d / depth, 0.0, 1.0);
            // The step is level at both ends: at a quarter of the depth x = 0.75 and w = 0.5625 *
            // 1.5 = 0.84375.
            w[v] = x * x * (3 - 2 * x);
        }
        return w[v];
    };
    std::vector<double> qr, qz, gr, gz, dv;
    for (std::size_t t = 0; t < tris.size(); ++t) {
        if (mesh.Region[t] == -2)
            continue;
        const double w0 = weight(tris[t][0]), w1 = weight(tris[t][1]), w2 = weight(tris[t][2]);
        // Equal weights mean no gradient and no contribution; skipping them keeps the field
        // evaluations to the shell.
        if (w0 == w1 && w1 == w2)
            continue;
        const Shape s = ShapeOf(nodes[tris[t][0]], nodes[tris[t][1]], nodes[tris[t][2]]);
        const double wr = w0 * s.Gr[0] + w1 * s.Gr[1] + w2 * s.Gr[2];
        const double wz = w0 * s.Gz[0] + w1 * s.Gz[1] + w2 * s.Gz[2];
        for (const QuadPoint& q : kQuad) {
            double r = 0, z = 0;
            for (int i = 0; i < 3; ++i) {
                r += q.L[i] * nodes[tris[t][i]][0];
                z += q.L[i] * nodes[tris[t][i]][1];
            }
            qr.push_back(r);
            qz.push_back(z);
            gr.push_back(wr);
            gz.push_back(wz);
            dv.push_back(q.W * s.Area * r);
        }
    }
    const std::size_t n = qr.size();
    std::vector<double> br(n, 0), bz(n, 0);
    std::vector<FieldSample> samples(n);
    for (const auto& source : drivers) {
        source->Batch(qr.data(), qz.data(), n, samples.data());
        for (std::size_t i = 0; i < n; ++i)
            br[i] += samples[i].Br, bz[i] += samples[i].Bz;
    }
    double sum = 0;
    for (std::size_t i = 0; i < n; ++i) {
        double rr = 0, rz = 0;
        solution.Reaction(qr[i], qz[i], rr, rz);
        // The stress is quadratic in B, so drivers and reaction must be summed before they are
        // multiplied.
        const double Br = br[i] + rr, Bz = bz[i] + rz;
        sum += dv[i] * (Br * Bz * gr[i] + 0.5 * (Bz * Bz - Br * Br) * gz[i]);
    }
    // Gauss squared to tesla squared (1e-8), lengths in u metres: the volume r dr dz over the
    // gradient's length leaves u^2; 2 pi for the turn about the axis.
    const double u = MetresPer(design.Unit);
    const double mu0 = 4e-7 * std::numbers::pi;
    // With a unit of 0.001 m the factor is -5e6 * 1e-8 * 1e-6 = -5e-8 N per unit of sum.
    return -2 * std::numbers::pi / mu0 * 1e-8 * u * u * sum;
}
