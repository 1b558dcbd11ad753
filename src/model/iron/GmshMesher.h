#pragma once
// The Gmsh half of the iron's mesher, built as a plugin of its own (libmorvantm-mesher.so) that
// alone links Gmsh: a program loads it with the first mesh it makes, so that programs and runs
// without iron never load Gmsh's large library. The plugin is loaded in the parent and meshes
// in the forked child (ChildWork.h), as the mesher always has.

#include "model/iron/IronMesh.h"

#include <string>

#include <functional>

// The sizes MeshIron derives from the input, which the mesh is made with: the inner disc's
// element size at (r, z) (MeshSizing.h), and the outer copy's from its distance to the parts.
struct GmshMeshSizes {
    double Zc = 0, ZcCopy = 0, R = 0;
    double Extent = 0, Refine = 1;
    double HArc = 0, HFar = 0;
    std::function<double(double r, double z)> Inner;
};

// The plugin's entry: meshes with a fresh Gmsh and packs the nodes (r, z pairs) then the
// triangles' node indices into `packed`. Gmsh's errors are thrown.
extern "C" void MorvantMeshInGmsh(const IronMeshInput& input, const GmshMeshSizes& sizes, std::string& packed);
using MeshInGmshFunction = void (*)(const IronMeshInput&, const GmshMeshSizes&, std::string&);

// The plugin's entry, loaded on the first call (every later call returns it at once). Looked
// for at $MORVANTM_MESHER when set, else beside the installed programs (lib/morvantm, found
// from the running program and from the library that holds this code), else in the build
// tree. Throws InputError naming the plugin when it cannot be loaded.
MeshInGmshFunction LoadGmshMesher();

// The solids of a design: each part's r-z section (a closed polygon, x = r, y = z) revolved
// about the axis by `Angle` radians, one named solid per part, written to `Path` (STEP for
// ".step", STL for ".stl", surface triangles about `MeshSize` long and finer where curved).
struct SolidSection {
    std::string Name;
    std::vector<std::array<double, 2>> Outline;
};
struct SolidsInput {
    std::vector<SolidSection> Parts;
    double Angle = 0;
    double MeshSize = 0;
    std::string Path;
};
extern "C" void MorvantWriteSolids(const SolidsInput& input);
using WriteSolidsFunction = void (*)(const SolidsInput&);
// The plugin's solids entry, loaded as LoadGmshMesher loads the mesher.
WriteSolidsFunction LoadSolidsWriter();
