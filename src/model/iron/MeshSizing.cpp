#include "model/iron/MeshSizing.h"

#include "model/data/InputError.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace {

// Elements an eighth of the distance to what the field varies with.
constexpr double kSlope = 1.0 / 8;
// Along the outlines, where B's normal and H's tangential parts must meet: a 20th of the distance
// to the nearest source's corner off the axis, where its currents end (a band, so a large part
// costs the log of its size).
constexpr double kFace = 1.0 / 20;
// Half the local thickness or gap: two elements across the thinnest place.
constexpr double kAcross = 0.5;
// Towards an iron corner: a sixth of the distance, down to a 32nd of the size there.
constexpr double kCornerSlope = 1.0 / 6, kCornerRatio = 1.0 / 32;
// A source's corner on the iron: its floor is this fraction of the source's size.
constexpr double kTouching = 1e-2;
// Triangles of an element size h over an area: Gmsh's meshes hold about 1.4 times as many as
// equilateral triangles of side h would.
constexpr double kTrianglesPerArea = 3.2;

using Point = std::array<double, 2>;

double SegmentDistance(double r, double z, const Point& a, const Point& b)
{
    const double dr = b[0] - a[0], dz = b[1] - a[1];
    const double len2 = dr * dr + dz * dz;
    const double t = len2 > 0 ? std::clamp(((r - a[0]) * dr + (z - a[1]) * dz) / len2, 0.0, 1.0) : 0;
    return std::hypot(r - a[0] - t * dr, z - a[1] - t * dz);
}

Point Nearest(double r, double z, const Point& a, const Point& b)
{
    const double dr = b[0] - a[0], dz = b[1] - a[1];
    const double len2 = dr * dr + dz * dz;
    const double t = len2 > 0 ? std::clamp(((r - a[0]) * dr + (z - a[1]) * dz) / len2, 0.0, 1.0) : 0;
    return {a[0] + t * dr, a[1] + t * dz};
}

std::string Num(double v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.3g", v);
    return text;
}

std::string Place(const Point& p)
{
    return "(" + Num(p[0]) + ", " + Num(p[1]) + ")";
}

// One edge of the mesh's outlines (the iron's and the solved magnets'), for the local thickness.
struct Edge {
    Point A, B;
    int Geometry;   // the outline: iron parts first, then the magnet regions
    int Index;      // within the outline
    int Count;      // the outline's edges
};

}  // namespace

MeshSizing::MeshSizing(const IronMeshInput& input, const MeshDomain& domain) : m_domain(domain)
{
    m_hFar = domain.HFar / domain.Refine;
    m_bound = double(input.MaxTriangles);
    AddFeatures(input);
    for (Feature& f : m_features) {
        f.S /= domain.Refine;
        f.Slope /= domain.Refine;
        m_slope = std::max(m_slope, f.Slope);
    }
    Build();
    if (m_over)
        Refuse();
}

double MeshSizing::FeatureSize(const Feature& f, double r, double z) const
{
    return f.S + f.Slope * SegmentDistance(r, z, f.A, f.B);
}

double MeshSizing::Raw(double r, double z) const
{
    double h = m_hFar;
    for (const Feature& f : m_features)
        h = std::min(h, FeatureSize(f, r, z));
    return h;
}

void MeshSizing::AddFeatures(const IronMeshInput& in)
{
    const double extent = m_domain.Extent;
    const std::string unit = in.UnitLabel.empty() ? "" : " " + in.UnitLabel;
    auto label = [](const std::vector<std::string>& names, std::size_t k, const char* kind) {
        return k < names.size() ? names[k] : std::string(kind) + " " + std::to_string(k + 1);
    };
    auto owner = [&](const std::string& part, const std::string& place, const std::string& reason) {
        m_owners.push_back(part + ": the mesh would need more than " + std::to_string(in.MaxTriangles) +
                           " triangles near " + place + ": " + reason);
        m_ownerCount.push_back(0);
        return int(m_owners.size()) - 1;
    };

    std::vector<Edge> edges;
    std::vector<std::string> geometryName;
    for (std::size_t k = 0; k < in.Iron.size(); ++k) {
        const Outline& o = in.Iron[k];
        for (std::size_t i = 0; i < o.size(); ++i)
            edges.push_back({o[i], o[(i + 1) % o.size()], int(k), int(i), int(o.size())});
        geometryName.push_back(label(in.IronNames, k, "iron"));
    }
    for (std::size_t m = 0; m < in.Magnets.size(); ++m) {
        const MeshRegion& region = in.Magnets[m];
        const int g = int(geometryName.size());
        if (region.Circle) {
            // The half circle as 32 chords, for the gaps to it.
            constexpr int n = 32;
            for (int i = 0; i < n; ++i) {
                const double a0 = M_PI * i / n, a1 = M_PI * (i + 1) / n;
                edges.push_back({{region.Radius * std::sin(a0), region.CentreZ - region.Radius * std::cos(a0)},
                                 {region.Radius * std::sin(a1), region.CentreZ - region.Radius * std::cos(a1)},
                                 g, i, n + 1});
            }
        } else {
            const Outline& o = region.Polygon;
            for (std::size_t i = 0; i < o.size(); ++i)
                edges.push_back({o[i], o[(i + 1) % o.size()], g, int(i), int(o.size())});
        }
        geometryName.push_back(label(in.MagnetNames, m, "magnet"));
    }

    // The sources: their boxes, and their corners as fine as their gaps to the iron.
    for (std::size_t i = 0; i < in.Sources.size(); ++i) {
        const auto& b = in.Sources[i];
        const std::string name = label(in.SourceNames, i, "source");
        const double scale = std::max({b[1] - b[0], b[3] - b[2], 1e-9 * extent});
        const Point corners[4] = {{b[0], b[2]}, {b[1], b[2]}, {b[1], b[3]}, {b[0], b[3]}};
        const int box = owner(name, Place(corners[0]), "the source is " + Num(scale) + unit + " across");
        for (int k = 0; k < 4; ++k)
            m_features.push_back({corners[k], corners[(k + 1) % 4], kSlope * scale, kSlope, box});
        for (const Point& c : corners) {
            if (c[0] <= 1e-12 * extent)
                continue;  // a sheet of radius 0 carries no current
            double gap = std::numeric_limits<double>::infinity();
            int nearest = -1;
            for (const Edge& e : edges)
                if (e.Geometry < int(in.Iron.size())) {
                    const double d = SegmentDistance(c[0], c[1], e.A, e.B);
                    if (d < gap)
                        gap = d, nearest = e.Geometry;
                }
            if (nearest < 0 || gap >= scale)
                continue;
            const double floor = std::max(gap, kTouching * scale);
            const std::string reason = gap < kTouching * scale
                                           ? "it touches " + geometryName[nearest]
                                           : "the gap to " + geometryName[nearest] + " is " + Num(gap) + unit;
            m_features.push_back({c, c, kSlope * floor, kSlope, owner(name, Place(c), reason)});
        }
    }

    // The local thickness and gaps of the outlines: each edge in pieces of about one thickness,
    // at half the smallest distance from the piece to an edge that does not meet it (its
    // neighbours, and another outline's edges where the two touch, are no gap).
    const double touch = 1e-9 * extent;
    auto meets = [&](const Edge& e, const Edge& f) {
        return SegmentDistance(e.A[0], e.A[1], f.A, f.B) <= touch || SegmentDistance(e.B[0], e.B[1], f.A, f.B) <= touch ||
               SegmentDistance(f.A[0], f.A[1], e.A, e.B) <= touch || SegmentDistance(f.B[0], f.B[1], e.A, e.B) <= touch;
    };
    std::vector<std::vector<int>> apart(edges.size());
    for (std::size_t i = 0; i < edges.size(); ++i)
        for (std::size_t j = 0; j < edges.size(); ++j)
            if (j != i && !meets(edges[i], edges[j]))
                apart[i].push_back(int(j));
    // Only what lies across the edge counts (within 45 degrees of its normal): a finely divided
    // curve's next chords but one lie along it, and are no gap.
    auto across = [&](std::size_t i, const Point& p, int& other, Point& at) {
        double best = std::numeric_limits<double>::infinity();
        const Edge& e = edges[i];
        const double tr = e.B[0] - e.A[0], tz = e.B[1] - e.A[1], tl = std::hypot(tr, tz);
        for (const int j : apart[i]) {
            const Edge& f = edges[std::size_t(j)];
            const Point q = Nearest(p[0], p[1], f.A, f.B);
            const double d = std::hypot(q[0] - p[0], q[1] - p[1]);
            if (!(d < best) || std::abs((q[0] - p[0]) * tr + (q[1] - p[1]) * tz) > M_SQRT1_2 * d * tl)
                continue;
            best = d, other = j, at = q;
        }
        return best;
    };
    for (std::size_t i = 0; i < edges.size(); ++i) {
        const Edge& e = edges[i];
        struct Piece {
            double T0, T1;
            int Depth;
        };
        std::vector<Piece> todo{{0, 1, 0}};
        const double length = std::hypot(e.B[0] - e.A[0], e.B[1] - e.A[1]);
        while (!todo.empty()) {
            const Piece piece = todo.back();
            todo.pop_back();
            constexpr int kSamples = 5;
            double least = std::numeric_limits<double>::infinity(), most = 0;
            int other = -1;
            Point from{}, to{};
            for (int s = 0; s < kSamples; ++s) {
                const double t = piece.T0 + (piece.T1 - piece.T0) * s / (kSamples - 1);
                const Point p{e.A[0] + t * (e.B[0] - e.A[0]), e.A[1] + t * (e.B[1] - e.A[1])};
                int o = -1;
                Point at{};
                const double d = across(i, p, o, at);
                most = std::max(most, d);
                if (d < least)
                    least = d, other = o, from = p, to = at;
            }
            if (other < 0 || !(least < m_domain.HFar))
                continue;
            const double pieceLength = (piece.T1 - piece.T0) * length;
            if (most > 1.5 * least && pieceLength > least && piece.Depth < 40) {
                const double mid = (piece.T0 + piece.T1) / 2;
                todo.push_back({piece.T0, mid, piece.Depth + 1});
                todo.push_back({mid, piece.T1, piece.Depth + 1});
                continue;
            }
            const Point a{e.A[0] + piece.T0 * (e.B[0] - e.A[0]), e.A[1] + piece.T0 * (e.B[1] - e.A[1])};
            const Point b{e.A[0] + piece.T1 * (e.B[0] - e.A[0]), e.A[1] + piece.T1 * (e.B[1] - e.A[1])};
            const Edge& o = edges[std::size_t(other)];
            const Point mid{(from[0] + to[0]) / 2, (from[1] + to[1]) / 2};
            std::string reason;
            if (o.Geometry != e.Geometry)
                reason = "the gap to " + geometryName[o.Geometry] + " is " + Num(least) + unit;
            else if (e.Geometry < int(in.Iron.size()) && InsideOutline(in.Iron[e.Geometry], mid[0], mid[1]))
                reason = "it is " + Num(least) + unit + " thick";
            else
                reason = "its outline passes within " + Num(least) + unit + " of itself";
            m_features.push_back({a, b, kAcross * least, kSlope, owner(geometryName[e.Geometry], Place(from), reason)});
        }
    }

    // The outlines, at kFace of their distance to the sources' corners, in pieces over which that
    // distance varies by less than a half.
    auto toSources = [&](const Point& p, int& which) {
        double best = std::numeric_limits<double>::infinity();
        for (std::size_t i = 0; i < in.Sources.size(); ++i) {
            const auto& b = in.Sources[i];
            const double scale = std::max({b[1] - b[0], b[3] - b[2], 1e-9 * extent});
            const Point corners[4] = {{b[0], b[2]}, {b[1], b[2]}, {b[1], b[3]}, {b[0], b[3]}};
            for (const Point& c : corners) {
                if (c[0] <= 1e-12 * extent)
                    continue;
                const double d = std::max(std::hypot(p[0] - c[0], p[1] - c[1]), kTouching * scale);
                if (d < best)
                    best = d, which = int(i);
            }
        }
        return best;
    };
    for (const Edge& e : edges) {
        struct Piece {
            double T0, T1;
            int Depth;
        };
        std::vector<Piece> todo{{0, 1, 0}};
        const double length = std::hypot(e.B[0] - e.A[0], e.B[1] - e.A[1]);
        while (!todo.empty()) {
            const Piece piece = todo.back();
            todo.pop_back();
            double least = std::numeric_limits<double>::infinity(), most = 0;
            int which = -1;
            Point from{};
            for (int k = 0; k < 5; ++k) {
                const double t = piece.T0 + (piece.T1 - piece.T0) * k / 4;
                const Point p{e.A[0] + t * (e.B[0] - e.A[0]), e.A[1] + t * (e.B[1] - e.A[1])};
                int w = -1;
                const double d = toSources(p, w);
                most = std::max(most, d);
                if (d < least)
                    least = d, which = w, from = p;
            }
            if (which < 0 || !(kFace * least < m_domain.HFar))
                continue;
            if (most > 1.5 * least && (piece.T1 - piece.T0) * length > kFace * least && piece.Depth < 40) {
                const double mid = (piece.T0 + piece.T1) / 2;
                todo.push_back({piece.T0, mid, piece.Depth + 1});
                todo.push_back({mid, piece.T1, piece.Depth + 1});
                continue;
            }
            const Point a{e.A[0] + piece.T0 * (e.B[0] - e.A[0]), e.A[1] + piece.T0 * (e.B[1] - e.A[1])};
            const Point b{e.A[0] + piece.T1 * (e.B[0] - e.A[0]), e.A[1] + piece.T1 * (e.B[1] - e.A[1])};
            m_features.push_back({a, b, kFace * least, kSlope,
                                  owner(geometryName[e.Geometry], Place(from),
                                        "its outline is " + Num(least) + unit + " from " +
                                            label(in.SourceNames, std::size_t(which), "source"))});
        }
    }

    // The iron's corners, refined below the size the rest gives there. A corner on the axis with
    // one edge along it and the other square to it is no corner of the solid of revolution.
    std::vector<Feature> corners;
    for (std::size_t k = 0; k < in.Iron.size(); ++k) {
        const Outline& o = in.Iron[k];
        for (std::size_t i = 0; i < o.size(); ++i) {
            const Point& p = o[i];
            const Point& prev = o[(i + o.size() - 1) % o.size()];
            const Point& next = o[(i + 1) % o.size()];
            const double ar = prev[0] - p[0], az = prev[1] - p[1], br = next[0] - p[0], bz = next[1] - p[1];
            const double la = std::hypot(ar, az), lb = std::hypot(br, bz);
            if (!(la > 0 && lb > 0))
                continue;
            const double sine = (ar * bz - az * br) / (la * lb), cosine = (ar * br + az * bz) / (la * lb);
            if (std::abs(sine) < 0.26 && cosine < 0)
                continue;  // within 15 degrees of straight on: a divided curve, no singular corner
            if (p[0] <= 1e-12 * extent) {
                const bool alongA = std::abs(ar) <= 1e-12 * la, alongB = std::abs(br) <= 1e-12 * lb;
                if ((alongA && std::abs(bz) <= 1e-9 * lb) || (alongB && std::abs(az) <= 1e-9 * la))
                    continue;
            }
            const double here = Raw(p[0], p[1]);
            corners.push_back({p, p, kCornerRatio * here, kCornerSlope,
                               owner(geometryName[k], Place(p), "the field is singular at its corner")});
        }
    }
    m_features.insert(m_features.end(), corners.begin(), corners.end());
}

void MeshSizing::Build()
{
    std::vector<int> all(m_features.size());
    for (std::size_t i = 0; i < all.size(); ++i)
        all[i] = int(i);
    const double R = m_domain.R;
    m_nodes.assign(2, Node{});
    Split(0, 0, m_domain.Zc - R, R, all, 0);
    if (!m_over)
        Split(1, 0, m_domain.Zc, R, all, 0);
}

int MeshSizing::Split(int node, double r0, double z0, double side, const std::vector<int>& candidates, int depth)
{
    const double cr = r0 + side / 2, cz = z0 + side / 2, half = side * M_SQRT1_2;
    const double R = m_domain.R;
    // A cell wholly outside the disc holds no triangle.
    const double dr = std::max(0.0, std::abs(cr) - side / 2), dz = std::max(0.0, std::abs(cz - m_domain.Zc) - side / 2);
    if (std::hypot(dr, dz) > R) {
        m_nodes[node].Size = m_hFar;
        return node;
    }
    double bestHigh = m_hFar;
    std::vector<double> centre(candidates.size());
    for (std::size_t k = 0; k < candidates.size(); ++k) {
        const Feature& f = m_features[candidates[k]];
        centre[k] = FeatureSize(f, cr, cz);
        bestHigh = std::min(bestHigh, centre[k] + f.Slope * half);
    }
    std::vector<int> kept;
    double low = m_hFar, here = m_hFar;
    int owner = -1;
    for (std::size_t k = 0; k < candidates.size(); ++k) {
        const Feature& f = m_features[candidates[k]];
        const double lo = std::max(f.S, centre[k] - f.Slope * half);
        if (lo > bestHigh)
            continue;
        kept.push_back(candidates[k]);
        low = std::min(low, lo);
        if (centre[k] < here)
            here = centre[k], owner = f.Owner;
    }
    if (side > low && depth < 200) {
        const int first = int(m_nodes.size());
        m_nodes[node].Child = first;
        m_nodes.resize(m_nodes.size() + 4);
        const double s = side / 2;
        for (int q = 0; q < 4 && !m_over; ++q)
            Split(first + q, r0 + (q & 1) * s, z0 + (q >> 1) * s, s, kept, depth + 1);
        return node;
    }
    m_nodes[node].Size = here;
    if (std::hypot(cr, cz - m_domain.Zc) <= R) {
        const double n = side * side * kTrianglesPerArea / (here * here);
        m_estimate += n;
        if (owner >= 0)
            m_ownerCount[owner] += n;
        if (m_estimate > m_bound)
            m_over = true;
    }
    return node;
}

double MeshSizing::At(double r, double z) const
{
    const double R = m_domain.R;
    int node = z < m_domain.Zc ? 0 : 1;
    double r0 = 0, z0 = node == 0 ? m_domain.Zc - R : m_domain.Zc, side = R;
    r = std::clamp(r, 0.0, R);
    z = std::clamp(z, m_domain.Zc - R, m_domain.Zc + R);
    while (m_nodes[node].Child >= 0) {
        side /= 2;
        const int qr = r >= r0 + side, qz = z >= z0 + side;
        r0 += qr * side;
        z0 += qz * side;
        node = m_nodes[node].Child + qr + 2 * qz;
    }
    return m_nodes[node].Size;
}

void MeshSizing::Refuse() const
{
    std::size_t worst = 0;
    for (std::size_t k = 1; k < m_ownerCount.size(); ++k)
        if (m_ownerCount[k] > m_ownerCount[worst])
            worst = k;
    throw InputError(m_owners.empty() ? "iron: the mesh would need more than " + std::to_string(m_bound) + " triangles"
                                      : m_owners[worst]);
}
