#pragma once
// The triangle mesh of the iron problem, made by Gmsh. The meridian half-plane is cut at a
// half-circle of radius R about (0, Zc) holding every iron part; the space outside it is mapped
// by the Kelvin inversion rho -> R^2 / rho onto a second half-disc of the same radius about
// (0, ZcCopy), meshed alike, whose arc nodes lie where the inner disc's do (the solver joins
// them). The mesh is conforming along the iron outlines, finest near the iron's corners and its
// edges and in the boxes of the sources that drive it.

#include "model/data/IronOutline.h"
#include "model/data/Cancelled.h"

#include <array>
#include <atomic>
#include <stdexcept>
#include <vector>

struct IronMeshInput {
    std::vector<Outline> Iron;                     // checked outlines
    std::vector<std::array<double, 4>> Sources;    // r0, r1, z0, z1 of each magnet and coil
    double Refine = 1;                             // divides every element size
    double Radius = 1.5;                           // the arc's radius over the parts' extent
};

struct IronMesh {
    std::vector<std::array<double, 2>> Nodes;      // (r, z)
    std::vector<std::array<int, 3>> Triangles;     // counter-clockwise
    std::vector<int> Region;                       // per triangle: iron part index, -1 air, -2 the outer copy
    double R = 0, Zc = 0, ZcCopy = 0;
    double FineSize = 0;                           // element size near the iron
};

// Thrown when the cancel flag stops the meshing.
// Gmsh meshes in a child process, so that a set cancel flag (may be null; looked at every few
// milliseconds) stops even a long meshing at once, with Cancelled. Throws InputError when
// Gmsh cannot mesh the outlines or its plugin cannot be loaded (GmshMesher.h).
IronMesh MeshIron(const IronMeshInput& input, const std::atomic<bool>* cancel = nullptr);
