#pragma once
// The triangle mesh of the iron problem, made by Gmsh. The meridian half-plane is cut at a
// half-circle of radius R about (0, Zc) holding every iron part; the space outside it is mapped
// by the Kelvin inversion rho -> R^2 / rho onto a second half-disc of the same radius about
// (0, ZcCopy), meshed alike, whose arc nodes lie where the inner disc's do (the solver joins
// them). The mesh is conforming along the iron outlines and graded by MeshSizing.h: finest at
// the sources' corners near the iron, in thin places and gaps and at the iron's corners. Magnets whose recoil permeability is solved
// are regions of their own, conforming like the iron (a sphere's outline a true arc).

#include "model/data/IronOutline.h"
#include "model/data/Cancelled.h"

#include <array>
#include <atomic>
#include <stdexcept>
#include <string>
#include <vector>

// A magnet's cross-section as a region of the mesh: a polygon, or a circle centred on the axis.
struct MeshRegion {
    Outline Polygon;
    bool Circle = false;
    double CentreZ = 0, Radius = 0;
};

struct IronMeshInput {
    std::vector<Outline> Iron;                     // checked outlines
    std::vector<MeshRegion> Magnets;               // disjoint from the iron and each other
    std::vector<std::array<double, 4>> Sources;    // r0, r1, z0, z1 of each magnet and coil
    double Refine = 1;                             // divides every element size
    double Radius = 1.5;                           // the arc's radius over the parts' extent
    // For the refusal of a mesh too large: the parts' labels ("iron \"cup\"", "magnet \"disc\"")
    // in the order of Iron, Magnets and Sources (numbered when missing), and the length unit.
    std::vector<std::string> IronNames, MagnetNames, SourceNames;
    std::string UnitLabel;
    std::size_t MaxTriangles = 3000000;            // the estimate's bound, before Gmsh is asked
};

struct IronMesh {
    std::vector<std::array<double, 2>> Nodes;      // (r, z)
    std::vector<std::array<int, 3>> Triangles;     // counter-clockwise
    std::vector<int> Region;                       // per triangle: iron part index, -1 air, -2 the outer copy
    std::vector<int> Magnet;                       // per triangle: the magnet region's index, else -1
    double R = 0, Zc = 0, ZcCopy = 0;
    double EstimatedTriangles = 0;                 // of the inner disc, from the sizes
};

// Gmsh meshes in a child process, so that a set cancel flag (may be null; looked at every few
// milliseconds) stops even a long meshing at once, with Cancelled. Throws InputError when
// Gmsh cannot mesh the outlines (or there is neither iron nor a magnet region), the sizes
// (MeshSizing.h) would need more than MaxTriangles triangles, or its plugin cannot be loaded
// (GmshMesher.h).
IronMesh MeshIron(const IronMeshInput& input, const std::atomic<bool>* cancel = nullptr);
