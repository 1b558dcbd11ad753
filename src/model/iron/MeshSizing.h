#pragma once
// The element size of the iron's mesh as a function of the place, graded from what the field
// varies with: every size is S + Slope * distance from a feature, the smallest over the features:
// - each driving source (its box, at an eighth of its own size), and each of its corners off the
//   axis, as fine as the corner's gap to the iron (the reaction to a corner's current varies on
//   that scale; a corner on the iron is floored at a hundredth of the source);
// - the outlines, at a 20th of their distance to the nearest source corner (where B normal and
//   H tangential must meet across them);
// - the local thickness of each iron part and the gaps between the mesh's outlines (half of it,
//   measured across the outline);
// - the iron's corners, where the field is singular: refined towards each corner (a sixth of
//   the distance) down to a 32nd of the size the other features give there.
// So a small gap costs triangles near the gap only, and a large part far from the sources costs
// little. The sizes are tabulated once on a quadtree (leaves no larger than their size), which
// also estimates the number of triangles before Gmsh is asked to make them: a size that would
// need more than the bound is refused, naming the part and the place that needs it.

#include "model/iron/IronMesh.h"

#include <array>
#include <string>
#include <vector>

struct MeshDomain {
    double Zc = 0, R = 1, Extent = 1;
    double Refine = 1;
    double HFar = 1;  // the largest element (before refinement)
};

class MeshSizing {
public:
    // Throws InputError, naming the part and the place, when the mesh would need more than
    // input.MaxTriangles triangles.
    MeshSizing(const IronMeshInput& input, const MeshDomain& domain);

    // The element size at (r, z) of the inner disc (refinement applied).
    double At(double r, double z) const;
    // The size from the features alone, without the table.
    double Raw(double r, double z) const;
    // The estimated number of triangles of the inner disc.
    double EstimatedTriangles() const { return m_estimate; }

private:
    struct Feature {
        std::array<double, 2> A, B;  // a segment, or a point when A == B
        double S = 0, Slope = 0;
        int Owner = -1;              // what it stands for in the refusal
    };
    struct Node {
        double Size = 0;
        int Child = -1;              // the first of four, or -1 for a leaf
    };
    void AddFeatures(const IronMeshInput& input);
    double FeatureSize(const Feature& f, double r, double z) const;
    void Build();
    int Split(int node, double r0, double z0, double side, const std::vector<int>& candidates, int depth);
    [[noreturn]] void Refuse() const;

    MeshDomain m_domain;
    std::vector<Feature> m_features;
    std::vector<std::string> m_owners;  // "iron \"cup\": ...: it is 0.01 mm thick there"
    std::vector<double> m_ownerCount;
    std::vector<Node> m_nodes;           // two roots: z below and above Zc
    double m_slope = 0;                  // the largest slope, for the cells' lower bounds
    double m_hFar = 1;
    double m_estimate = 0;
    double m_bound = 0;
    bool m_over = false;
};
